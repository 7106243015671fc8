// orsel: the drive from a terminal and from scripts.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/commands.h"
#include "cli/texts.h"
#include "device/message_catalogue.h"
#include "device/no_core_files.h"
#include "device/ui_language.h"
#include "device/whole_buffer.h"

namespace {

void WriteAll(int fd, std::string_view text) {
  orsel::WriteFull(fd, text);
}

class ProcessConsole : public cli::Console {
 public:
  explicit ProcessConsole(int passwordFd) : passwordFd_(passwordFd), interactive_(isatty(passwordFd) == 1) {}

  void Message(std::string_view text) override {
    WriteAll(STDERR_FILENO, text);
    WriteAll(STDERR_FILENO, "\n");
  }
  void Data(std::string_view text) override { WriteAll(STDOUT_FILENO, text); }
  bool PasswordsInteractive() const override { return interactive_; }

  cli::SecretLine ReadPassword(const char* prompt, orsel::SecretText& password) override {
    if (!interactive_) return cli::ReadSecretLine(passwordFd_, password);
    cli::SecretLine read;
    {
      // Echo goes off before the prompt shows, so nothing typed at it echoes.
      const cli::EchoOff quiet(passwordFd_);
      WriteAll(STDERR_FILENO, prompt);
      read = cli::ReadSecretLine(passwordFd_, password);
    }
    // The Enter that ended the line was not echoed either.
    WriteAll(STDERR_FILENO, "\n");
    return read;
  }

  std::optional<bool> Confirm(std::string_view question) override {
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
};

void UsageError(const cli::UsageError& error) {
  std::string text = std::string("orsel: ") + cli::Translate(error.text);
  if (!error.argument.empty()) text += ": " + error.argument;
  text += "\n";
  text += cli::Translate(cli::texts::kSeeHelp);
  text += "\n";
  WriteAll(STDERR_FILENO, text);
}

}  // namespace

void UseUserLanguage() {
  static std::optional<orsel::LoadedCatalogue> loaded;
  loaded = orsel::LoadUserCatalogue(orsel::CatalogueFolders(), orsel::LanguageEnvironmentOfProcess());
  if (loaded) orsel::UseTranslator(&loaded->catalogue);
}

int main(int argc, char** argv) {
  orsel::StayOutOfCoreFiles();
  UseUserLanguage();
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const std::variant<cli::Request, cli::UsageError> parsed = cli::ParseCommandLine(args);
  if (const auto* error = std::get_if<cli::UsageError>(&parsed)) {
    UsageError(*error);
    return cli::kExitUsage;
  }
  const cli::Request& request = std::get<cli::Request>(parsed);
  if (request.help) {
    WriteAll(STDOUT_FILENO, cli::HelpText(request.command));
    return cli::kExitDone;
  }
  const int passwordFd = request.passwordFd.value_or(STDIN_FILENO);
  if (fcntl(passwordFd, F_GETFD) == -1) {
    UsageError({cli::texts::kBadPasswordFd, std::to_string(passwordFd)});
    return cli::kExitUsage;
  }
  ProcessConsole console(passwordFd);
  return cli::RunCommand(request, console);
}
