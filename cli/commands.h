// The commands of orsel over the drive, each by the dialogs' own rules and
// sequences. What a command needs of the outside (messages, data, passwords,
// a question, the clock, a pause) goes through a Console, so that the
// commands run against a script in the tests.
#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "base/exit_status.h"
#include "base/time_units.h"
#include "cli/command_line.h"
#include "cli/secret_input.h"
#include "device/secret_text.h"
#include "notifier/reporter.h"

namespace cli {

// Messages and the clock as the session notifier reports through them.
class Console : public notifier::Reporter {
 public:
  // Data (standard output), as it stands.
  virtual void Data(std::string_view text) = 0;
  // Passwords come from a terminal: prompts are shown and a wrong one may be
  // asked again.
  virtual bool PasswordsInteractive() const = 0;
  virtual SecretLine ReadPassword(const char* prompt, orsel::SecretText& password) = 0;
  // A password asked through systemd-ask-password, its answer read straight
  // into `password`; kEnd when it gave none (cancelled, timed out, missing).
  virtual SecretLine AskPassword(const char* prompt, std::optional<uint32_t> timeoutSeconds,
                                 orsel::SecretText& password) = 0;
  // A Yes/No question on the terminal; nothing when there is none.
  virtual std::optional<bool> Confirm(std::string_view question) = 0;
  virtual void Pause(std::chrono::milliseconds duration) = 0;
};

// Runs a parsed request that is not a help request; main alone turns its
// ending into the process's number.
orsel::ExitStatus RunCommand(const Request& request, Console& console);

// The help text of the program (kNone) or a command.
std::string HelpText(Command command);

// Three tries in all on a terminal and by default with --ask-password; each
// wrong one counts on the drive.
inline constexpr int kUnlockAttempts = 3;
inline constexpr uint32_t kMaxTries = 99;
inline constexpr uint32_t kMaxTimeoutSeconds = orsel::kSecondsPerDay;

}  // namespace cli
