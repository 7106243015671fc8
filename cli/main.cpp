// orsel: the drive from a terminal and from scripts.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/commands.h"
#include "cli/fleet_report.h"
#include "cli/texts.h"
#include "process/no_core_files.h"
#include "process/whole_buffer.h"
#include "text/message_catalogue.h"

namespace {

void WriteAll(int fd, std::string_view text) {
  orsel::WriteFull(fd, text);
}

// Every line on standard error, prompts aside, names the program, as the
// tools beside it do; the dialogs' blank lines between parts are dropped.
std::string Prefixed(std::string_view text) {
  std::string lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    if (end > 0) lines.append("orsel: ").append(text.substr(0, end)).append("\n");
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

class ProcessConsole : public cli::Console {
 public:
  explicit ProcessConsole(int passwordFd) : passwordFd_(passwordFd), interactive_(isatty(passwordFd) == 1) {}

  void Message(std::string_view text) override { WriteAll(STDERR_FILENO, Prefixed(text)); }
  void Data(std::string_view text) override { WriteAll(STDOUT_FILENO, text); }
  bool PasswordsInteractive() const override { return interactive_; }

  cli::SecretLine ReadPassword(const char* prompt, orsel::SecretText& password) override {
    if (!interactive_) return cli::ReadSecretLine(passwordFd_, password);
    // Echo goes off before the first prompt shows and stays off until the
    // command ends, so nothing typed at a prompt or ahead of one echoes.
    if (!quiet_) quiet_.emplace(passwordFd_);
    cli::SecretLine read;
    do {
      WriteAll(STDERR_FILENO, prompt);
      read = cli::ReadSecretLine(passwordFd_, password);
      // The Enter that ended the line was not echoed either.
      WriteAll(STDERR_FILENO, "\n");
    } while (read == cli::SecretLine::kStopped);
    return read;
  }

  cli::SecretLine AskPassword(const char* prompt, std::optional<uint32_t> timeoutSeconds,
                              orsel::SecretText& password) override {
    return cli::AskThroughAgent(prompt, timeoutSeconds, password);
  }

  std::optional<bool> Confirm(std::string_view question) override {
    quiet_.reset();
    if (isatty(STDIN_FILENO) != 1) return std::nullopt;
    WriteAll(STDERR_FILENO, question);
    WriteAll(STDERR_FILENO, cli::Translate(cli::texts::kYesNo));
    std::string answer;
    char c = 0;
    while (orsel::ReadFull(STDIN_FILENO, &c, 1).bytes == 1 && c != '\n') answer += c;
    return answer == "y" || answer == "Y" || answer == "yes";
  }

  std::time_t Now() const override { return std::time(nullptr); }
  void Pause(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }

 private:
  int passwordFd_;
  bool interactive_;
  std::optional<cli::EchoOff> quiet_;
};

void UsageError(const cli::UsageError& error) {
  std::string text = cli::Translate(error.text);
  if (!error.argument.empty()) text += ": " + error.argument;
  WriteAll(STDERR_FILENO, Prefixed(text + "\n" + cli::Translate(cli::texts::kSeeHelp)));
}

}  // namespace

// An exit status becomes the process's number here and nowhere else.
static int Main(int argc, char** argv) {
  orsel::StayOutOfCoreFiles();
  orsel::UseUserCatalogue();
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const orsel::Result<cli::Request, cli::UsageError> parsed = cli::ParseCommandLine(args);
  if (!parsed) {
    // A monitor reads the first line of standard output and the status, and
    // may have standard error merged into it: the check says nothing there.
    if (cli::CommandNamed(args) == cli::Command::kCheck) {
      const cli::UsageError& error = parsed.Error();
      WriteAll(STDOUT_FILENO,
               cli::CheckUnknownLine(error.argument.empty() ? "bad command line"
                                                            : "bad argument: " + error.argument));
      return static_cast<int>(orsel::ExitStatus::kCheckUnknown);
    }
    UsageError(parsed.Error());
    return static_cast<int>(orsel::ExitStatus::kUsage);
  }
  const cli::Request& request = *parsed;
  if (request.help) {
    WriteAll(STDOUT_FILENO, cli::HelpText(request.command));
    return static_cast<int>(orsel::ExitStatus::kDone);
  }
  if (request.version) {
    WriteAll(STDOUT_FILENO, "orsel " ORSEL_VERSION "\n");
    return static_cast<int>(orsel::ExitStatus::kDone);
  }
  const int passwordFd = request.passwordFd.value_or(STDIN_FILENO);
  // A monitor may start the check with standard input closed; it reads none.
  if (request.command != cli::Command::kCheck && fcntl(passwordFd, F_GETFD) == -1) {
    UsageError({cli::texts::kBadPasswordFd, std::to_string(passwordFd)});
    return static_cast<int>(orsel::ExitStatus::kUsage);
  }
  ProcessConsole console(passwordFd);
  return static_cast<int>(cli::RunCommand(request, console));
}

// Nothing may escape main: an uncaught exception aborts, past the destructors
// that wipe the password and give the terminal its echo back.
int main(int argc, char** argv) {
  bool check = false;
  std::string failure;
  try {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    check = cli::CommandNamed(args) == cli::Command::kCheck;
    return Main(argc, argv);
  } catch (const std::exception& error) {
    failure = error.what();
  } catch (...) {
    failure = "unexpected failure";
  }
  if (check) {
    WriteAll(STDOUT_FILENO, cli::CheckUnknownLine(failure));
    return static_cast<int>(orsel::ExitStatus::kCheckUnknown);
  }
  WriteAll(STDERR_FILENO, "orsel: " + failure + "\n");
  return static_cast<int>(orsel::ExitStatus::kRefused);
}
