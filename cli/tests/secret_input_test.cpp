// Passwords read a line at a time from a descriptor into the secret.
#include "cli/secret_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "process/no_core_files.h"

namespace cli {
namespace {

// A pipe holding `bytes`, its writing end closed.
class Input {
 public:
  explicit Input(const std::string& bytes) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    readFd_ = fds[0];
    if (write(fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      throw std::runtime_error("write");
    close(fds[1]);
  }
  ~Input() { close(readFd_); }
  int Fd() const { return readFd_; }

 private:
  int readFd_ = -1;
};

struct Line {
  SecretLine read;
  std::u16string text;
};

std::vector<Line> ReadAll(const std::string& bytes, std::size_t count) {
  Input input(bytes);
  std::vector<Line> lines;
  for (std::size_t i = 0; i < count; ++i) {
    orsel::SecretText secret(u"left over");
    const SecretLine read = ReadSecretLine(input.Fd(), secret);
    lines.push_back({read, std::u16string(secret.View())});
  }
  return lines;
}

TEST(SecretInput, ReadsOneLineEachInOrderAndLeavesTheRestInTheDescriptor) {
  const std::string longest(orsel::SecretText::kCapacity, 'x');
  const struct {
    const char* what;
    std::string bytes;
    std::vector<Line> lines;
  } cases[] = {
      {"two lines", "first\nsecond\n", {{SecretLine::kRead, u"first"}, {SecretLine::kRead, u"second"}}},
      {"last line without newline", "a\nb", {{SecretLine::kRead, u"a"}, {SecretLine::kRead, u"b"}}},
      {"CR LF", "a b \r\nc", {{SecretLine::kRead, u"a b "}, {SecretLine::kRead, u"c"}}},
      {"a CR inside stays", "a\rb\n", {{SecretLine::kRead, u"a\rb"}}},
      {"empty line, then the end", "\n", {{SecretLine::kRead, u""}, {SecretLine::kEnd, u""}}},
      {"nothing", "", {{SecretLine::kEnd, u""}}},
      {"Japanese and a character beyond the BMP",
       "パスワード\xF0\x9F\x94\x91\n",
       {{SecretLine::kRead, u"パスワード\U0001F511"}}},
      {"as long as an edit takes",
       longest + "\n",
       {{SecretLine::kRead, std::u16string(longest.begin(), longest.end())}}},
      {"one unit too long", longest + "x\n", {{SecretLine::kTooLong, u""}}},
      {"a surrogate pair does not fit in the last unit",
       longest.substr(1) + "\xF0\x9F\x94\x91\n",
       {{SecretLine::kTooLong, u""}}},
      {"invalid byte",
       "a\xFF"
       "b\n",
       {{SecretLine::kNotText, u""}}},
      {"overlong encoding", "\xC0\xAF\n", {{SecretLine::kNotText, u""}}},
      {"encoded surrogate", "\xED\xA0\x80\n", {{SecretLine::kNotText, u""}}},
      {"sequence cut by the newline", "\xE3\x83\n", {{SecretLine::kNotText, u""}}},
      {"sequence cut by the end", "\xE3\x83", {{SecretLine::kNotText, u""}}},
      {"NUL", std::string("a\0b\n", 4), {{SecretLine::kNotText, u""}}},
  };
  for (const auto& c : cases) {
    const std::vector<Line> lines = ReadAll(c.bytes, c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(lines[i].read, c.lines[i].read) << c.what << ", line " << i;
      EXPECT_EQ(lines[i].text, c.lines[i].text) << c.what << ", line " << i;
    }
  }
}

// A line that cannot be a password is read no further than the byte that
// shows it: an endless one (a device, a pipe fed for ever) cannot keep the
// reader going.
TEST(SecretInput, StopsAtTheByteThatMakesTheLineUnusable) {
  const std::string longest(orsel::SecretText::kCapacity, 'x');
  const struct {
    const char* what;
    std::string bytes;
    SecretLine read;
    std::size_t bytesRead;
  } cases[] = {
      {"too long", longest + std::string(60000, 'x'), SecretLine::kTooLong, longest.size() + 1},
      {"not UTF-8", "ab\xFF" + std::string(60000, 'x'), SecretLine::kNotText, 3},
      {"a NUL", std::string(60000, '\0'), SecretLine::kNotText, 1},
  };
  for (const auto& c : cases) {
    Input input(c.bytes);
    orsel::SecretText secret;
    EXPECT_EQ(ReadSecretLine(input.Fd(), secret), c.read) << c.what;
    EXPECT_TRUE(secret.IsEmpty()) << c.what;
    int left = 0;
    ASSERT_EQ(ioctl(input.Fd(), FIONREAD, &left), 0);
    EXPECT_EQ(static_cast<std::size_t>(left), c.bytes.size() - c.bytesRead) << c.what;
  }
  const int zero = open("/dev/zero", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(zero, 0);
  orsel::SecretText secret;
  // A reader that went on would never end: the alarm ends the test instead.
  alarm(60);
  EXPECT_EQ(ReadSecretLine(zero, secret), SecretLine::kNotText);
  alarm(0);
  close(zero);
}

// A pseudo-terminal as a user's is seen: the keyboard's side and the side
// the program and, after it, the shell read.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    keyboard_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (keyboard_ < 0 || grantpt(keyboard_) != 0 || unlockpt(keyboard_) != 0)
      throw std::runtime_error("pseudo-terminal");
    program_ = open(ptsname(keyboard_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (program_ < 0) throw std::runtime_error("pseudo-terminal");
  }
  ~PseudoTerminal() {
    close(program_);
    close(keyboard_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int ProgramSide() const { return program_; }
  void Type(std::string_view keys) const {
    ASSERT_EQ(write(keyboard_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  bool Echoes() const {
    termios now{};
    return tcgetattr(program_, &now) == 0 && (now.c_lflag & ECHO) != 0;
  }
  // Complete lines waiting to be read, once `bytes` of them have arrived
  // (the typing reaches the line discipline a moment after it is written).
  bool LinesArrive(int bytes) const {
    for (int tick = 0; tick < 1000; ++tick) {
      int waiting = 0;
      if (ioctl(program_, FIONREAD, &waiting) == 0 && waiting >= bytes) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Whether the keyboard's side shows `text` (echoed) within 10 s.
  bool Shows(std::string_view text) const {
    std::string shown;
    while (shown.find(text) == std::string::npos) {
      pollfd ready{keyboard_, POLLIN, 0};
      if (poll(&ready, 1, 10000) != 1) return false;
      char chunk[100];
      const ssize_t got = read(keyboard_, chunk, sizeof chunk);
      if (got <= 0) return false;
      shown.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
  }
  // What the next reader of the terminal gets: a line.
  std::string NextRead() const {
    pollfd ready{program_, POLLIN, 0};
    if (poll(&ready, 1, 10000) != 1) return "(nothing within 10 s)";
    char line[100];
    const ssize_t got = read(program_, line, sizeof line);
    return got > 0 ? std::string(line, static_cast<std::size_t>(got)) : "(read failed)";
  }

 private:
  int keyboard_ = -1;
  int program_ = -1;
};

struct Pipe {
  Pipe() {
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  void CloseRead() {
    if (fds[0] >= 0) close(fds[0]);
    fds[0] = -1;
  }
  void CloseWrite() {
    if (fds[1] >= 0) close(fds[1]);
    fds[1] = -1;
  }
  int fds[2];
};

// Echo goes off in a child, as orsel's does at its first prompt; a password
// for the next try and the start of another line are typed while it reads
// nothing (the pause after a wrong password); then it ends one way or
// another. After every way out the terminal echoes again, and the next
// reader (the shell) gets nothing of what was typed: no password run as a
// command, nothing left on its next prompt.
TEST(EchoOff, EveryWayOutRestoresTheTerminalAndDropsWhatWasTypedAhead) {
  enum class WayOut { kKilled, kBrokenPipe, kFault, kNormalEnd };
  const struct {
    const char* what;
    WayOut way;
    int signal;
  } cases[] = {
      {"SIGTERM", WayOut::kKilled, SIGTERM},
      {"SIGHUP", WayOut::kKilled, SIGHUP},
      {"SIGINT", WayOut::kKilled, SIGINT},
      {"SIGQUIT", WayOut::kKilled, SIGQUIT},
      {"SIGALRM", WayOut::kKilled, SIGALRM},
      {"SIGUSR1", WayOut::kKilled, SIGUSR1},
      {"SIGUSR2", WayOut::kKilled, SIGUSR2},
      {"SIGXCPU", WayOut::kKilled, SIGXCPU},
      {"SIGPWR", WayOut::kKilled, SIGPWR},
      {"SIGRTMIN", WayOut::kKilled, SIGRTMIN},
      {"SIGRTMAX", WayOut::kKilled, SIGRTMAX},
      {"a write to a pipe with no reader", WayOut::kBrokenPipe, SIGPIPE},
      {"a write to memory it may not touch", WayOut::kFault, SIGSEGV},
      {"the normal end", WayOut::kNormalEnd, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.Echoes());
    Pipe ready;
    Pipe go;
    Pipe output;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      orsel::StayOutOfCoreFiles();
      // As a shell starts a command.
      for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE}) ::signal(signal, SIG_DFL);
      // A sanitizer's handler for faults would keep it.
      if (c.signal != 0) ::signal(c.signal, SIG_DFL);
      void* const page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      output.CloseRead();
      {
        EchoOff quiet(terminal.ProgramSide());
        char byte = 'r';
        if (write(ready.fds[1], &byte, 1) != 1) _exit(10);
        if (read(go.fds[0], &byte, 1) != 1) _exit(11);
        if (c.way == WayOut::kBrokenPipe && write(output.fds[1], &byte, 1) == 1) _exit(12);
        if (c.way == WayOut::kFault && page != MAP_FAILED) *static_cast<volatile char*>(page) = byte;
      }
      _exit(0);
    }
    ready.CloseWrite();
    output.CloseRead();
    char byte = 0;
    alarm(30);
    ASSERT_EQ(read(ready.fds[0], &byte, 1), 1);
    EXPECT_FALSE(terminal.Echoes());
    terminal.Type("aheadPW\npartial");
    ASSERT_TRUE(terminal.LinesArrive(8));
    if (c.way == WayOut::kKilled) {
      ASSERT_EQ(kill(child, c.signal), 0);
    } else {
      ASSERT_EQ(write(go.fds[1], "g", 1), 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    alarm(0);
    if (c.signal != 0) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "status " << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    EXPECT_TRUE(terminal.Echoes());
    terminal.Type("after\n");
    EXPECT_EQ(terminal.NextRead(), "after\n");
  }
}

// The signals taken are exactly those whose default action, as the kernel
// carries it out, ends or stops a process; a new one added to the system
// ends a process by default, and is taken without a change here.
TEST(EchoOff, TakesEverySignalWhoseDefaultEndsOrStopsTheProcess) {
  std::vector<RestoringSignal> expected;
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    sigset_t probe;
    sigemptyset(&probe);
    // Those the C library keeps for its threads; no handler runs for these two.
    if (sigaddset(&probe, signal) != 0 || signal == SIGKILL || signal == SIGSTOP) continue;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A group of its own, whose parent is in another group of the session:
      // never orphaned, so the kernel does not drop a stop, however the test
      // itself was started (in the background of a script, say).
      setpgid(0, 0);
      orsel::StayOutOfCoreFiles();
      ::signal(signal, SIG_DFL);
      sigprocmask(SIG_UNBLOCK, &probe, nullptr);
      raise(signal);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    if (WIFSTOPPED(status)) {
      kill(child, SIGKILL);
      ASSERT_EQ(waitpid(child, &status, 0), child);
      expected.push_back({signal, true});
    } else if (WIFSIGNALED(status)) {
      expected.push_back({signal, false});
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << signal << ": status " << status;
    }
  }
  std::vector<RestoringSignal> taken = TerminalRestoringSignals();
  ASSERT_EQ(taken.size(), expected.size());
  for (std::size_t i = 0; i < taken.size(); ++i) {
    EXPECT_EQ(taken[i].number, expected[i].number) << "signal " << expected[i].number;
    EXPECT_EQ(taken[i].stops, expected[i].stops) << "signal " << expected[i].number;
  }
  // What the kernel says above, spelled out for the signals that matter most.
  const auto has = [&taken](int signal) {
    for (const RestoringSignal& s : taken)
      if (s.number == signal) return true;
    return false;
  };
  for (const int signal : {SIGHUP, SIGINT, SIGTERM, SIGALRM, SIGUSR1, SIGTTIN, SIGTSTP, SIGRTMIN, SIGRTMAX})
    EXPECT_TRUE(has(signal)) << "signal " << signal;
  for (const int signal : {SIGCHLD, SIGWINCH, SIGCONT, SIGKILL, SIGSTOP})
    EXPECT_FALSE(has(signal)) << "signal " << signal;
}

volatile sig_atomic_t handledSignal = 0;
void NoteSignal(int signal) {
  handledSignal = signal;
}

// A signal ignored when orsel starts (nohup, a shell without job control)
// stays ignored through the prompt, and one with a handler of its own keeps
// it: neither ends the process.
TEST(EchoOff, LeavesIgnoredAndHandledSignalsAsTheyWere) {
  const struct {
    const char* what;
    int signal;
    bool handled;
  } cases[] = {
      {"SIGHUP ignored", SIGHUP, false},
      {"SIGINT ignored", SIGINT, false},
      {"SIGUSR1 handled", SIGUSR1, true},
      {"SIGRTMIN handled", SIGRTMIN, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PseudoTerminal terminal;
    Pipe ready;
    Pipe go;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      orsel::StayOutOfCoreFiles();
      handledSignal = 0;
      ::signal(c.signal, c.handled ? NoteSignal : SIG_IGN);
      int code = 0;
      {
        EchoOff quiet(terminal.ProgramSide());
        char byte = 'r';
        if (write(ready.fds[1], &byte, 1) != 1) _exit(10);
        ssize_t got = 0;
        while ((got = read(go.fds[0], &byte, 1)) < 0 && errno == EINTR) {
        }
        if (got != 1) _exit(11);
        if (c.handled && handledSignal != c.signal) code = 12;
      }
      _exit(code);
    }
    ready.CloseWrite();
    char byte = 0;
    alarm(30);
    ASSERT_EQ(read(ready.fds[0], &byte, 1), 1);
    // Pending on the child once kill returns: it takes its course before
    // the child can read on.
    ASSERT_EQ(kill(child, c.signal), 0);
    ASSERT_EQ(write(go.fds[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    alarm(0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_TRUE(terminal.Echoes());
  }
}

// A stop at the prompt (Ctrl+Z, a read or a change from the background, a
// signal sent): the terminal is given back while stopped, with what was
// typed ahead dropped; once continued, echo is off again and the line ends
// as kStopped, to be asked again; the next line is read as usual.
TEST(EchoOff, StoppedAtTheReadRestoresTheTerminalAndAsksAgainWhenContinued) {
  for (const int stopping : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    SCOPED_TRACE("signal " + std::to_string(stopping));
    PseudoTerminal terminal;
    // Typed ahead, half a line: the echo shows it has reached the terminal.
    terminal.Type("partial");
    ASSERT_TRUE(terminal.Shows("partial"));
    Pipe reads;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      orsel::StayOutOfCoreFiles();
      // A group a shell could continue: the kernel drops a stop for an orphaned one.
      setpgid(0, 0);
      // Reading the terminal for ever once the test has given up on it would
      // hold the test's output open.
      alarm(60);
      ::signal(stopping, SIG_DFL);
      reads.CloseRead();
      int code = 10;
      {
        EchoOff quiet(terminal.ProgramSide());
        // One byte per line read: what it ended as.
        for (char line = 'r'; write(reads.fds[1], &line, 1) == 1;) {
          orsel::SecretText secret;
          const SecretLine read = ReadSecretLine(terminal.ProgramSide(), secret);
          if (read == SecretLine::kRead) {
            code = secret.View() == u"pw" ? 0 : 11;
            break;
          }
          line = read == SecretLine::kStopped ? 's' : 'e';
        }
      }
      _exit(code);
    }
    reads.CloseWrite();
    alarm(30);
    char line = 0;
    ASSERT_EQ(read(reads.fds[0], &line, 1), 1);
    EXPECT_FALSE(terminal.Echoes());
    ASSERT_EQ(kill(child, stopping), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    EXPECT_TRUE(WIFSTOPPED(status) && WSTOPSIG(status) == stopping) << "status " << status;
    EXPECT_TRUE(terminal.Echoes());
    // What the shell reads while orsel is stopped.
    terminal.Type("after\n");
    EXPECT_EQ(terminal.NextRead(), "after\n");
    ASSERT_EQ(kill(child, SIGCONT), 0);
    ASSERT_EQ(read(reads.fds[0], &line, 1), 1);
    EXPECT_EQ(line, 's');
    EXPECT_FALSE(terminal.Echoes());
    terminal.Type("pw\n");
    ASSERT_EQ(waitpid(child, &status, 0), child);
    alarm(0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_TRUE(terminal.Echoes());
  }
}

// A systemd-ask-password first on PATH while it lives: a shell script with
// `body`, its folder in $d.
class StandInAgent {
 public:
  explicit StandInAgent(const std::string& body) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orsel-agent-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    folder_ = pattern;
    const std::filesystem::path agent = folder_ / "systemd-ask-password";
    // Nothing of the test's own streams is held by what the agent leaves
    // running: the test's runner waits for them to close.
    std::ofstream(agent) << "#!/bin/sh\nexec </dev/null 2>/dev/null\nd='" << folder_.string() << "'\n"
                         << body;
    std::filesystem::permissions(agent, std::filesystem::perms::owner_all);
    // NOLINTNEXTLINE(concurrency-mt-unsafe): the test runs one thread
    const char* path = getenv("PATH");
    savedPath_ = path != nullptr ? path : "/usr/bin:/bin";
    setenv("PATH", (folder_.string() + ":" + savedPath_).c_str(), 1);
  }
  ~StandInAgent() {
    setenv("PATH", savedPath_.c_str(), 1);
    // What the agent left running of its own, and the agent if orsel did.
    for (const char* name : {"grandchild", "agent"}) {
      if (const pid_t pid = Recorded(name); pid > 0) kill(pid, SIGKILL);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  StandInAgent(const StandInAgent&) = delete;
  StandInAgent& operator=(const StandInAgent&) = delete;

  // Whether what the agent started and recorded in $d/grandchild has ended
  // (gone, or dead and waiting for init), within 10 s.
  bool GrandchildEnded() const {
    const pid_t pid = Recorded("grandchild");
    if (pid <= 0) return true;
    for (int tick = 0; tick < 1000; ++tick) {
      if (Ended(pid)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // The process the agent recorded in $d/NAME; 0 when none is.
  pid_t Recorded(const char* name) const {
    std::ifstream recorded(folder_ / name);
    pid_t pid = 0;
    return recorded >> pid ? pid : 0;
  }

  // Whether $d/ready is there, within 30 s.
  bool Ready() const {
    for (int tick = 0; tick < 3000; ++tick) {
      if (std::filesystem::exists(folder_ / "ready")) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // Gone, or dead and waiting for init.
  static bool Ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    // pid (comm) state: a comm with spaces is not ours.
    return !(stat >> field >> field >> field) || field == "Z";
  }

 private:
  std::filesystem::path folder_;
  std::string savedPath_;
};

// However the agent behaves, the ask ends: with its first line as the
// answer, refused, or at the timeout; and the agent is gone, reaped.
TEST(AskThroughAgent, EndsWhateverTheAgentDoesAndLeavesNoAgentBehind) {
  const std::string longest(orsel::SecretText::kCapacity, 'x');
  const struct {
    const char* what;
    std::string body;
    std::optional<uint32_t> timeout;
    SecretLine read;
    std::u16string answer;
  } cases[] = {
      {"answers and ends", "printf 'pw\\n'\n", {}, SecretLine::kRead, u"pw"},
      {"answers without a newline and ends", "printf 'pw'\n", 5, SecretLine::kRead, u"pw"},
      {"answers and lingers", "printf 'pw\\n'\nexec sleep 300\n", {}, SecretLine::kRead, u"pw"},
      {"answers, lingers and ignores SIGTERM",
       "trap '' TERM\nprintf 'pw\\n'\nwhile :; do sleep 1; done\n",
       {},
       SecretLine::kRead,
       u"pw"},
      {"cancelled", "exit 1\n", {}, SecretLine::kEnd, u""},
      {"answers without a newline and fails", "printf 'pw'\nexit 1\n", {}, SecretLine::kEnd, u""},
      {"never writes", "exec sleep 300\n", 1, SecretLine::kTimedOut, u""},
      {"ends, a grandchild holding its output",
       "sleep 300 &\necho $! >\"$d/grandchild\"\n",
       {},
       SecretLine::kEnd,
       u""},
      {"lingers, a grandchild holding its output",
       "sleep 300 &\necho $! >\"$d/grandchild\"\nexec sleep 300\n", 1, SecretLine::kTimedOut, u""},
      {"answers and ends, a grandchild holding its output",
       "sleep 300 &\necho $! >\"$d/grandchild\"\nprintf 'pw\\n'\n",
       {},
       SecretLine::kRead,
       u"pw"},
      {"writes lines for ever", "exec yes pw\n", {}, SecretLine::kRead, u"pw"},
      {"writes for ever without a newline", "exec tr '\\0' x </dev/zero\n", {}, SecretLine::kTooLong, u""},
      {"trickles for ever without a newline", "while :; do printf x; sleep 1; done\n", 2,
       SecretLine::kTimedOut, u""},
      {"an answer one unit too long",
       "printf '%s\\n' '" + longest + "x'\nexec sleep 300\n",
       {},
       SecretLine::kTooLong,
       u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StandInAgent agent(c.body);
    orsel::SecretText secret(u"left over");
    // A hang guard only: an ask that waits on the agent never returns.
    alarm(c.timeout.value_or(0) + 30);
    EXPECT_EQ(AskThroughAgent("Password:", c.timeout, secret), c.read);
    alarm(0);
    EXPECT_EQ(std::u16string(secret.View()), c.answer);
    // Its group goes with it.
    EXPECT_TRUE(agent.GrandchildEnded());
    // No child left, running or waiting to be reaped.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
  }
}

// orsel ended by a signal while its agent asks, with no time limit: the
// agent and what it started hold orsel's output (a pipeline after orsel
// waits on them), so they have ended by the time orsel has, whatever the
// agent does with SIGTERM.
TEST(AskThroughAgent, ASignalThatEndsOrselEndsTheAgentsGroupFirst) {
  const struct {
    const char* what;
    int signal;
    bool agentIgnoresTerm;
  } cases[] = {
      {"SIGTERM", SIGTERM, false},   {"SIGTERM, the agent and its child ignoring it", SIGTERM, true},
      {"SIGHUP", SIGHUP, false},     {"SIGINT", SIGINT, false},
      {"SIGQUIT", SIGQUIT, false},   {"SIGALRM", SIGALRM, false},
      {"SIGUSR1", SIGUSR1, false},   {"SIGPIPE", SIGPIPE, false},
      {"SIGXCPU", SIGXCPU, false},   {"SIGRTMIN", SIGRTMIN, false},
      {"SIGRTMAX", SIGRTMAX, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StandInAgent agent(std::string(c.agentIgnoresTerm ? "trap '' TERM\n" : "") +
                       "sleep 300 &\necho $! >\"$d/grandchild\"\necho $$ >\"$d/agent\"\n"
                       ": >\"$d/ready\"\nexec sleep 300\n");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      orsel::StayOutOfCoreFiles();
      // As a shell starts a command; no terminal to hand over.
      ::signal(c.signal, SIG_DFL);
      const int nothing = open("/dev/null", O_RDONLY);
      if (nothing < 0 || dup2(nothing, STDIN_FILENO) < 0) _exit(10);
      orsel::SecretText secret;
      AskThroughAgent("Password:", std::nullopt, secret);
      _exit(11);
    }
    alarm(60);
    ASSERT_TRUE(agent.Ready());
    ASSERT_EQ(kill(child, c.signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    alarm(0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "status " << status;
    EXPECT_TRUE(StandInAgent::Ended(agent.Recorded("agent"))) << "the agent outlived orsel";
    EXPECT_TRUE(StandInAgent::Ended(agent.Recorded("grandchild"))) << "the agent's child outlived orsel";
  }
}

}  // namespace
}  // namespace cli
