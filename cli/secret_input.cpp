#include "cli/secret_input.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cli {

namespace {

// Set by the stop handler once the process has been continued.
volatile sig_atomic_t continuedAfterStop = 0;

enum class ByteRead { kByte, kEnd, kStopped };

// Its own loop, not ReadFull: a continue after Ctrl+Z interrupts the read,
// and the prompt must be shown again rather than the read resumed.
ByteRead ReadByte(int fd, unsigned char& byte) {
  for (;;) {
    if (continuedAfterStop != 0) {
      continuedAfterStop = 0;
      return ByteRead::kStopped;
    }
    const ssize_t got = read(fd, &byte, 1);
    if (got == 1) return ByteRead::kByte;
    if (got < 0 && errno == EINTR) continue;
    return ByteRead::kEnd;
  }
}

// Incremental UTF-8 decoding into UTF-16 units.
class Utf8ToSecret {
 public:
  explicit Utf8ToSecret(orsel::SecretText& secret) : secret_(secret) {}
  ~Utf8ToSecret() { explicit_bzero(&codePoint_, sizeof codePoint_); }

  // False once the text is not UTF-8 or too long.
  bool Take(unsigned char byte) {
    if (pending_ == 0) {
      if (byte == 0) return Fail(SecretLine::kNotText);
      if (byte < 0x80) return Append(byte);
      if (byte >= 0xC2 && byte <= 0xDF) return Start(byte & 0x1F, 1, 0x80);
      if (byte >= 0xE0 && byte <= 0xEF) return Start(byte & 0x0F, 2, 0x800);
      if (byte >= 0xF0 && byte <= 0xF4) return Start(byte & 0x07, 3, 0x10000);
      return Fail(SecretLine::kNotText);
    }
    if ((byte & 0xC0) != 0x80) return Fail(SecretLine::kNotText);
    codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
    if (--pending_ != 0) return true;
    if (codePoint_ < least_ || codePoint_ > 0x10FFFF || (codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF))
      return Fail(SecretLine::kNotText);
    if (codePoint_ < 0x10000) return Append(codePoint_);
    const uint32_t offset = codePoint_ - 0x10000;
    return Append(0xD800 + (offset >> 10)) && Append(0xDC00 + (offset & 0x3FF));
  }

  SecretLine End() {
    if (pending_ != 0) Fail(SecretLine::kNotText);
    return failure_;
  }

 private:
  bool Start(uint32_t bits, int pending, uint32_t least) {
    codePoint_ = bits;
    pending_ = pending;
    least_ = least;
    return true;
  }
  bool Append(uint32_t unit) {
    if (!secret_.Append(static_cast<char16_t>(unit))) return Fail(SecretLine::kTooLong);
    return true;
  }
  bool Fail(SecretLine failure) {
    failure_ = failure;
    secret_.Wipe();
    return false;
  }

  orsel::SecretText& secret_;
  uint32_t codePoint_ = 0;
  uint32_t least_ = 0;
  int pending_ = 0;
  SecretLine failure_ = SecretLine::kRead;
};

// The terminal as it was, for the signal handlers; echoIsOff says whether
// it is ours to give back.
volatile sig_atomic_t echoOffFd = -1;
volatile sig_atomic_t echoIsOff = 0;
termios savedTerminal{};
std::array<struct sigaction, NSIG> previousActions{};
std::array<bool, NSIG> taken{};

constexpr tcflag_t kEchoFlags = ECHO | ECHOE | ECHOK | ECHONL;

bool StopsByDefault(int signal) {
  return signal == SIGTSTP || signal == SIGTTIN || signal == SIGTTOU;
}

// Another process group holds the terminal (orsel was sent to the
// background): what is typed there is for it, not ours to drop.
bool InBackground(int fd) {
  const pid_t foreground = tcgetpgrp(fd);
  return foreground > 0 && foreground != getpgrp();
}

// Echo off, the terminal as it is now kept to be given back. Async-signal-safe.
bool Quiet(int fd, int when) {
  echoIsOff = 0;
  termios now{};
  if (tcgetattr(fd, &now) != 0) return false;
  savedTerminal = now;
  // Before the change: a signal in between gives back what is still there.
  echoIsOff = 1;
  now.c_lflag &= ~kEchoFlags;
  return tcsetattr(fd, when, &now) == 0;
}

// TCSAFLUSH: what was typed ahead and not read would go to the shell, a
// password typed during the pause run as a command. Async-signal-safe.
void GiveBack(int fd) {
  if (fd < 0 || echoIsOff == 0) return;
  tcsetattr(fd, InBackground(fd) ? TCSANOW : TCSAFLUSH, &savedTerminal);
  echoIsOff = 0;
}

// Every signal EchoOff takes runs with all others blocked: none cuts into
// another's change of the terminal, and from the background SIGTTOU does not
// stop the change.
//
// An ending signal: the terminal given back, then the signal's own course.
// A stopping one: the terminal given back while stopped; once continued in
// the foreground, echo off again (from the terminal as the shell hands it
// back) and the read starts over. Continued in the background, the terminal
// is left alone: the next read stops orsel again.
void OnSignal(int signal) {
  const int savedErrno = errno;
  const int fd = echoOffFd;
  GiveBack(fd);
  if (!StopsByDefault(signal)) {
    echoOffFd = -1;
    // NOLINTNEXTLINE(cert-err33-c): in a signal handler on the way out; a failure has no one to tell
    ::signal(signal, SIG_DFL);
    // Delivered once the handler returns, a fault's at its own instruction.
    // NOLINTNEXTLINE(cert-err33-c): as above
    raise(signal);
    errno = savedErrno;
    return;
  }
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(signal, &stop, &ours);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  // NOLINTNEXTLINE(cert-err33-c): a stop that fails leaves the read to go on, as after a continue
  raise(signal);
  // Continued.
  pthread_sigmask(SIG_BLOCK, &only, nullptr);
  sigaction(signal, &ours, nullptr);
  if (fd >= 0 && !InBackground(fd)) {
    Quiet(fd, TCSAFLUSH);
    continuedAfterStop = 1;
  }
  errno = savedErrno;
}

// A line from any source of bytes: `next` fills a byte and says whether
// there was one.
template <typename NextByte>
SecretLine ReadLine(NextByte&& next, orsel::SecretText& secret) {
  secret.Wipe();
  Utf8ToSecret decoder(secret);
  unsigned char byte = 0;
  bool any = false;
  bool lastWasCr = false;
  bool ok = true;
  ByteRead read = ByteRead::kEnd;
  // Once the line cannot be a password, reading stops: an endless line
  // would otherwise keep it going.
  while (ok && (read = next(byte)) == ByteRead::kByte) {
    any = true;
    if (byte == '\n') break;
    if (lastWasCr) ok = decoder.Take('\r');
    lastWasCr = byte == '\r';
    if (ok && !lastWasCr) ok = decoder.Take(byte);
  }
  explicit_bzero(&byte, sizeof byte);
  if (read == ByteRead::kStopped) {
    secret.Wipe();
    return SecretLine::kStopped;
  }
  if (!any) return SecretLine::kEnd;
  return decoder.End();
}

using Clock = std::chrono::steady_clock;

// How long an agent that has answered or closed its output is given to end
// by itself, and then after each signal.
constexpr std::chrono::milliseconds kAgentGrace{1000};
// How often its end is looked for while it has neither answered nor ended.
constexpr std::chrono::milliseconds kAnswerTick{100};
constexpr std::chrono::milliseconds kExitTick{20};

int PollMilliseconds(Clock::duration left, std::chrono::milliseconds tick) {
  const auto wait = std::min(std::chrono::duration_cast<std::chrono::milliseconds>(left), tick);
  return static_cast<int>(std::max(wait, std::chrono::milliseconds{0}).count());
}

// The agent's process group while an ask runs (0: none), and orsel's
// terminal (-1: not handed over) with its own modes, for the handler below.
volatile sig_atomic_t askingGroup = 0;
volatile sig_atomic_t handedTerminal = -1;
termios modesBeforeAgent{};
std::array<struct sigaction, NSIG> actionsBeforeAsk{};
std::array<bool, NSIG> takenForAsk{};

// Reaps the agent when it has ended and says whether its whole group is
// gone. Async-signal-safe.
bool AgentGroupGone(pid_t group) {
  while (waitpid(group, nullptr, WNOHANG) < 0 && errno == EINTR) {
  }
  return kill(-group, 0) != 0;
}

// SIGTERM, then SIGKILL, each given a second to take the whole group.
// Async-signal-safe.
void EndAgentGroup(pid_t group) {
  constexpr int kTicks = static_cast<int>(kAgentGrace / kExitTick);
  for (const int ending : {SIGTERM, SIGKILL}) {
    if (kill(-group, ending) != 0) return;
    // A stopped one would not see it.
    kill(-group, SIGCONT);
    for (int tick = 0; tick < kTicks && !AgentGroupGone(group); ++tick)
      poll(nullptr, 0, static_cast<int>(kExitTick.count()));
    if (AgentGroupGone(group)) return;
  }
}

// A signal that ends orsel while it asks: the agent and all it started hold
// orsel's output (a pipe's reader waits on them) and would ask on, so they
// end first; the terminal comes back with orsel's modes; then the signal
// takes the course it had before the ask.
void OnEndingSignalWhileAsking(int signal) {
  const int savedErrno = errno;
  if (const pid_t group = askingGroup; group > 0) {
    askingGroup = 0;
    EndAgentGroup(group);
    // Every signal is blocked here, SIGTTOU too: taken back from the
    // background, but not from a shell that took it meanwhile.
    if (const int terminal = handedTerminal; terminal >= 0) {
      if (tcgetpgrp(terminal) == group) tcsetpgrp(terminal, getpgrp());
      if (tcgetpgrp(terminal) == getpgrp()) tcsetattr(terminal, TCSANOW, &modesBeforeAgent);
    }
    handedTerminal = -1;
  }
  sigaction(signal, &actionsBeforeAsk[signal], nullptr);
  // Delivered once the handler returns, a fault's at its own instruction.
  // NOLINTNEXTLINE(cert-err33-c): on the way out; a failure has no one to tell
  raise(signal);
  errno = savedErrno;
}

// While it lives, every signal that would end orsel ends the agent's group
// first. Taken with those signals blocked, so none comes between the start
// of the agent and the note of its group. Ignored ones stay ignored, and a
// handler that takes the signal's details (a sanitizer's) is left alone.
class EndingSignalsEndTheAgent {
 public:
  EndingSignalsEndTheAgent() {
    sigemptyset(&ending_);
    for (const RestoringSignal& restoring : TerminalRestoringSignals()) {
      if (restoring.stops) continue;
      const int signal = restoring.number;
      takenForAsk[signal] = false;
      if (sigaction(signal, nullptr, &actionsBeforeAsk[signal]) != 0) continue;
      if ((actionsBeforeAsk[signal].sa_flags & SA_SIGINFO) != 0 ||
          actionsBeforeAsk[signal].sa_handler == SIG_IGN)
        continue;
      sigaddset(&ending_, signal);
    }
    pthread_sigmask(SIG_BLOCK, &ending_, &before_);
    for (int signal = 1; signal < NSIG; ++signal) {
      if (sigismember(&ending_, signal) != 1) continue;
      struct sigaction action {};
      action.sa_handler = OnEndingSignalWhileAsking;
      sigfillset(&action.sa_mask);
      takenForAsk[signal] = sigaction(signal, &action, nullptr) == 0;
    }
  }
  ~EndingSignalsEndTheAgent() {
    Asking(0);
    for (int signal = 1; signal < NSIG; ++signal) {
      if (takenForAsk[signal]) sigaction(signal, &actionsBeforeAsk[signal], nullptr);
      takenForAsk[signal] = false;
    }
  }
  EndingSignalsEndTheAgent(const EndingSignalsEndTheAgent&) = delete;
  EndingSignalsEndTheAgent& operator=(const EndingSignalsEndTheAgent&) = delete;

  // The mask the agent starts with: orsel's own before the ask.
  const sigset_t& MaskBefore() const { return before_; }

  // The agent's group from now on (0: none), and the signals let through.
  void Asking(pid_t group) {
    askingGroup = group;
    if (unblocked_) return;
    unblocked_ = true;
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }

 private:
  sigset_t ending_{};
  sigset_t before_{};
  bool unblocked_ = false;
};

// The agent as a child of ours: its answer read from a pipe that never
// blocks, nothing waited on without a bound, and the child reaped.
//
// Asking on orsel's terminal, it is orsel's job as orsel is the shell's:
// stopped there (Ctrl+Z, or a read or write from the background), orsel
// takes the terminal back with its own modes and stops its group with the
// same signal, so that the shell sees the job stopped and gets the terminal.
// Continued in the foreground (fg), it hands the terminal and the agent's
// modes back and continues the agent; in the background (bg) it continues
// the agent without the terminal: one that reads it is stopped again, and
// orsel with it. The deadline runs on while stopped: it bounds the ask in
// time, as the agent's own --timeout does.
class Agent {
 public:
  // `terminal`: orsel's terminal, -1 when it has none.
  Agent(pid_t pid, int answerFd, std::optional<Clock::time_point> deadline, int terminal)
      : pid_(pid), fd_(answerFd), deadline_(deadline), terminal_(terminal) {}
  ~Agent() { End(); }
  Agent(const Agent&) = delete;
  Agent& operator=(const Agent&) = delete;

  // One byte of the answer; kEnd at its end, when the agent has ended and
  // left nothing more (a grandchild may hold the pipe open for ever), or at
  // the deadline.
  ByteRead Next(unsigned char& byte) {
    for (;;) {
      const ssize_t got = read(fd_, &byte, 1);
      if (got == 1) {
        newline_ = byte == '\n';
        return ByteRead::kByte;
      }
      if (got == 0) return ByteRead::kEnd;
      if (errno == EINTR) continue;
      if (errno != EAGAIN) return ByteRead::kEnd;
      // Whatever it wrote before it ended is in the pipe, and was read.
      if (Reaped()) return ByteRead::kEnd;
      if (deadline_ && Clock::now() >= *deadline_) {
        timedOut_ = true;
        return ByteRead::kEnd;
      }
      pollfd answer{fd_, POLLIN, 0};
      poll(&answer, 1, PollMilliseconds(deadline_ ? *deadline_ - Clock::now() : kAnswerTick, kAnswerTick));
    }
  }

  bool TimedOut() const { return timedOut_; }
  bool EndedWithNewline() const { return newline_; }

  // Its own exit, waited for no longer than the grace and the deadline.
  bool ExitedWithSuccess() {
    WaitUntil(Clock::now() + kAgentGrace);
    return reaped_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
  }

  // No longer waited on: a short grace to end by itself, then its whole
  // group (what it started holds our output too, and a pipe's reader waits
  // on that) SIGTERM, then SIGKILL, and the agent reaped. The group's id stays
  // taken while any of it lives, the agent reaped or not.
  void End() {
    // Its stops are no longer orsel's: a stopped one is ended.
    asking_ = false;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!timedOut_) WaitUntil(Clock::now() + kAgentGrace);
    for (const int ending : {SIGTERM, SIGKILL}) {
      if (kill(-pid_, ending) != 0) break;
      // A stopped one would not see it.
      kill(-pid_, SIGCONT);
      const Clock::time_point until = Clock::now() + kAgentGrace;
      while (!GroupGone() && Clock::now() < until)
        poll(nullptr, 0, PollMilliseconds(until - Clock::now(), kExitTick));
      if (GroupGone()) break;
    }
    // Its id may be another group's from now on.
    askingGroup = 0;
    TakeTerminalBack(TCSANOW);
  }

  // A program reading a terminal must be in its foreground group, as a
  // shell's job is, else it is stopped; one stopped before it got there goes
  // on. Only from the foreground: from the background the terminal is not
  // orsel's to give.
  void HandTerminalOver() {
    if (terminal_ >= 0 && tcgetpgrp(terminal_) == getpgrp() && tcgetattr(terminal_, &ownModes_) == 0) {
      // What the agent had set when it was stopped, as a shell gives a job.
      if (agentModes_) tcsetattr(terminal_, TCSANOW, &*agentModes_);
      modesBeforeAgent = ownModes_;
      handedTerminal = terminal_;
      handedOver_ = tcsetpgrp(terminal_, pid_) == 0;
      if (!handedOver_) {
        handedTerminal = -1;
        tcsetattr(terminal_, TCSANOW, &ownModes_);
      }
    }
    kill(-pid_, SIGCONT);
  }

 private:
  bool GroupGone() { return Reaped() && kill(-pid_, 0) != 0; }

  // With orsel's own modes, the agent's kept for its return. From the
  // background SIGTTOU would stop orsel for asking.
  void TakeTerminalBack(int when) {
    if (!handedOver_) return;
    handedOver_ = false;
    sigset_t ttou;
    sigset_t before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &ttou, &before);
    // Not taken from a shell that took it while orsel was stopped.
    if (tcgetpgrp(terminal_) == pid_ && tcsetpgrp(terminal_, getpgrp()) == 0) {
      termios agents{};
      if (tcgetattr(terminal_, &agents) == 0) agentModes_ = agents;
      tcsetattr(terminal_, when, &ownModes_);
    }
    handedTerminal = -1;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }

  // Stopped by the terminal's signals while asking: orsel's group follows
  // it, with the terminal back in orsel's modes; what was typed for the
  // agent and unread is dropped rather than left to the shell.
  void FollowStop(int signal) {
    const bool agentHeldIt = handedOver_ && tcgetpgrp(terminal_) == pid_;
    TakeTerminalBack(TCSAFLUSH);
    // Stopped while orsel was (a shell stops orsel's group, not the agent's,
    // and takes the terminal) and now continued with it: nothing to follow.
    const bool ownsIt = terminal_ >= 0 && tcgetpgrp(terminal_) == getpgrp();
    if (agentHeldIt || !ownsIt) {
      // Dropped by the kernel for a group no shell could continue: then the
      // agent goes on at once.
      // NOLINTNEXTLINE(cert-err33-c): a stop that fails leaves the ask to go on, as after a continue
      kill(0, signal);
    }
    HandTerminalOver();
  }

  bool Reaped() {
    if (reaped_) return true;
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid_, &status, WNOHANG | WUNTRACED)) < 0 && errno == EINTR) {
    }
    if (ended == pid_ && WIFSTOPPED(status)) {
      if (asking_ && StopsByDefault(WSTOPSIG(status))) FollowStop(WSTOPSIG(status));
      // Looked at again after the caller's tick: one stopped again at once
      // (read from the background) is not spun on.
      return false;
    }
    if (ended == pid_) status_ = status;
    reaped_ = ended == pid_ || ended < 0;
    return reaped_;
  }

  void WaitUntil(Clock::time_point until, bool withinDeadline = true) {
    if (withinDeadline && deadline_) until = std::min(until, *deadline_);
    while (!Reaped() && Clock::now() < until)
      poll(nullptr, 0, PollMilliseconds(until - Clock::now(), kExitTick));
  }

  pid_t pid_;
  int fd_;
  std::optional<Clock::time_point> deadline_;
  int status_ = 0;
  bool reaped_ = false;
  int terminal_;
  bool handedOver_ = false;
  bool asking_ = true;
  termios ownModes_{};
  std::optional<termios> agentModes_;
  bool timedOut_ = false;
  bool newline_ = false;
};

}  // namespace

SecretLine ReadSecretLine(int fd, orsel::SecretText& secret) {
  return ReadLine([fd](unsigned char& byte) { return ReadByte(fd, byte); }, secret);
}

SecretLine AskThroughAgent(const char* prompt, std::optional<uint32_t> timeoutSeconds,
                           orsel::SecretText& secret) {
  secret.Wipe();
  // The whole ask, whatever the agent does.
  std::optional<Clock::time_point> deadline;
  if (timeoutSeconds && *timeoutSeconds > 0) deadline = Clock::now() + std::chrono::seconds(*timeoutSeconds);
  int answer[2];
  if (pipe2(answer, O_CLOEXEC) != 0) return SecretLine::kEnd;
  std::string program = "systemd-ask-password";
  std::string id = "--id=orsel-unlock";
  std::string timeout = "--timeout=" + std::to_string(timeoutSeconds.value_or(0));
  std::string promptArgument = prompt;
  std::array<char*, 5> argv{program.data(), id.data(), promptArgument.data(), nullptr, nullptr};
  if (timeoutSeconds) argv = {program.data(), id.data(), timeout.data(), promptArgument.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The answer comes on its standard output, nowhere else.
  posix_spawn_file_actions_adddup2(&actions, answer[1], STDOUT_FILENO);
  // A group of its own, so that ending it ends all it started.
  EndingSignalsEndTheAgent endingSignals;
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setsigmask(&attributes, &endingSignals.MaskBefore());
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(answer[1]);
  endingSignals.Asking(spawned == 0 ? child : 0);
  if (spawned != 0) {
    close(answer[0]);
    return SecretLine::kEnd;
  }
  // Asking on orsel's terminal (no agent running, a console), it must own it
  // as orsel did.
  Agent agent(child, answer[0], deadline, isatty(STDIN_FILENO) == 1 ? STDIN_FILENO : -1);
  agent.HandTerminalOver();
  if (fcntl(answer[0], F_SETFL, O_NONBLOCK) != 0) return SecretLine::kEnd;
  const SecretLine read = ReadLine([&agent](unsigned char& byte) { return agent.Next(byte); }, secret);
  if (read == SecretLine::kTooLong || read == SecretLine::kNotText) return read;
  if (agent.TimedOut()) {
    secret.Wipe();
    return SecretLine::kTimedOut;
  }
  // A line is the answer, the agent's end aside; a last line without a
  // newline counts only when the agent ends with success.
  if (read == SecretLine::kRead && (agent.EndedWithNewline() || agent.ExitedWithSuccess())) return read;
  secret.Wipe();
  return SecretLine::kEnd;
}

std::vector<RestoringSignal> TerminalRestoringSignals() {
  std::vector<RestoringSignal> signals;
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    sigset_t probe;
    sigemptyset(&probe);
    // Those the C library keeps for its threads are no program's to take.
    if (sigaddset(&probe, signal) != 0) continue;
    switch (signal) {
      case SIGKILL:
      case SIGSTOP:  // no handler runs for these
      case SIGCHLD:
      case SIGCONT:
      case SIGURG:
      case SIGWINCH:  // ignored by default, or continuing
        continue;
      default:
        signals.push_back({signal, StopsByDefault(signal)});
    }
  }
  return signals;
}

EchoOff::EchoOff(int fd) : fd_(fd) {
  termios current{};
  if (tcgetattr(fd, &current) != 0) return;
  echoIsOff = 0;
  echoOffFd = fd;
  continuedAfterStop = 0;
  for (const RestoringSignal& restoring : TerminalRestoringSignals()) {
    const int signal = restoring.number;
    taken[signal] = false;
    if (sigaction(signal, nullptr, &previousActions[signal]) != 0) continue;
    // What was ignored stays ignored (nohup, a shell without job control),
    // and a handler already there (a sanitizer's report on a fault) keeps it.
    if ((previousActions[signal].sa_flags & SA_SIGINFO) != 0 || previousActions[signal].sa_handler != SIG_DFL)
      continue;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigfillset(&action.sa_mask);
    taken[signal] = sigaction(signal, &action, nullptr) == 0;
  }
  installed_ = true;
  // From the background the change stops orsel until it is in the
  // foreground, and the handler turns echo off then.
  while (!Quiet(fd, TCSANOW) && errno == EINTR && continuedAfterStop == 0) {
  }
  continuedAfterStop = 0;
}

EchoOff::~EchoOff() {
  if (!installed_) return;
  // Typed ahead and never read: it would reach the shell, echoed.
  GiveBack(fd_);
  echoOffFd = -1;
  continuedAfterStop = 0;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (taken[signal]) sigaction(signal, &previousActions[signal], nullptr);
    taken[signal] = false;
  }
}

}  // namespace cli
