#include "cli/secret_input.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>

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

// The terminal as it was, for the signal handlers.
volatile sig_atomic_t echoOffFd = -1;
termios savedTerminal{};
constexpr std::array kRestoringSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
std::array<struct sigaction, kRestoringSignals.size()> previousActions{};

constexpr tcflag_t kEchoFlags = ECHO | ECHOE | ECHOK | ECHONL;

void RestoreAndRaise(int signal) {
  const int fd = echoOffFd;
  if (fd >= 0) tcsetattr(fd, TCSANOW, &savedTerminal);
  echoOffFd = -1;
  // NOLINTNEXTLINE(cert-err33-c): in a signal handler on the way out; a failure has no one to tell
  ::signal(signal, SIG_DFL);
  // NOLINTNEXTLINE(cert-err33-c): as above
  raise(signal);
}

// The terminal as it was while stopped; once continued, echo off again
// (from the terminal as the shell hands it back) and the read starts over.
void StopRestored(int) {
  const int savedErrno = errno;
  const int fd = echoOffFd;
  if (fd >= 0) tcsetattr(fd, TCSANOW, &savedTerminal);
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &tstp, nullptr);
  // NOLINTNEXTLINE(cert-err33-c): a stop that fails leaves the read to go on, as after a continue
  raise(SIGTSTP);
  // Continued.
  pthread_sigmask(SIG_BLOCK, &tstp, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  if (fd >= 0) {
    termios quiet{};
    if (tcgetattr(fd, &quiet) == 0) {
      savedTerminal = quiet;
      quiet.c_lflag &= ~kEchoFlags;
      tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    continuedAfterStop = 1;
  }
  errno = savedErrno;
}

}  // namespace

SecretLine ReadSecretLine(int fd, orsel::SecretText& secret) {
  secret.Wipe();
  Utf8ToSecret decoder(secret);
  unsigned char byte = 0;
  bool any = false;
  bool lastWasCr = false;
  bool ok = true;
  ByteRead read = ByteRead::kEnd;
  // Once the line cannot be a password, reading stops: an endless line
  // would otherwise keep it going.
  while (ok && (read = ReadByte(fd, byte)) == ByteRead::kByte) {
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

SecretLine AskThroughAgent(const char* prompt, std::optional<uint32_t> timeoutSeconds,
                           orsel::SecretText& secret) {
  secret.Wipe();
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
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(answer[1]);
  SecretLine read = SecretLine::kEnd;
  if (spawned == 0) read = ReadSecretLine(answer[0], secret);
  close(answer[0]);
  int status = 0;
  if (spawned == 0) {
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    secret.Wipe();
    return read == SecretLine::kTooLong || read == SecretLine::kNotText ? read : SecretLine::kEnd;
  }
  return read;
}

EchoOff::EchoOff(int fd) : fd_(fd) {
  termios current{};
  if (tcgetattr(fd, &current) != 0) return;
  savedTerminal = current;
  echoOffFd = fd;
  for (std::size_t i = 0; i < kRestoringSignals.size(); ++i) {
    struct sigaction action {};
    action.sa_handler = kRestoringSignals[i] == SIGTSTP ? StopRestored : RestoreAndRaise;
    sigemptyset(&action.sa_mask);
    sigaction(kRestoringSignals[i], &action, &previousActions[i]);
    // What was ignored stays ignored (nohup, a shell without job control).
    if (previousActions[i].sa_handler == SIG_IGN)
      sigaction(kRestoringSignals[i], &previousActions[i], nullptr);
  }
  continuedAfterStop = 0;
  current.c_lflag &= ~kEchoFlags;
  active_ = tcsetattr(fd, TCSANOW, &current) == 0;
}

EchoOff::~EchoOff() {
  if (echoOffFd < 0 && !active_) return;
  // Typed ahead and never read: it would reach the shell, echoed.
  if (active_) tcsetattr(fd_, TCSAFLUSH, &savedTerminal);
  echoOffFd = -1;
  continuedAfterStop = 0;
  for (std::size_t i = 0; i < kRestoringSignals.size(); ++i)
    sigaction(kRestoringSignals[i], &previousActions[i], nullptr);
}

}  // namespace cli
