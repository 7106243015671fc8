#include "cli/commands.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "auth/rules/authentication.h"
#include "auth/rules/lock_state_gate.h"
#include "cli/remind.h"
#include "cli/status_report.h"
#include "cli/texts.h"
#include "cli/watch.h"
#include "device/device_clock.h"
#include "device/device_error.h"
#include "device/device_link.h"
#include "device/drive_discovery.h"
#include "settings/rules/apply_settings.h"
#include "settings/rules/area_layout.h"
#include "settings/rules/area_list.h"
#include "settings/rules/clock_setting.h"
#include "settings/rules/erase_period_form.h"
#include "settings/rules/lock_state_rules.h"
#include "settings/rules/password_rules.h"
#include "settings/rules/settings_form.h"
#include "settings/rules/settings_start.h"
#include "single_copy/instance_lock.h"

namespace cli {

namespace {

void Say(Console& console, orsel::SourceText text) {
  console.Message(Translate(text));
}

int ExitOf(orsel::Ending ending) {
  switch (ending) {
    case orsel::Ending::kDone:
      return kExitDone;
    case orsel::Ending::kWrongPassword:
      return kExitWrongPassword;
    case orsel::Ending::kUnanswered:
      return kExitUsage;
    case orsel::Ending::kDeclined:
    case orsel::Ending::kRefused:
    case orsel::Ending::kDriveLost:
    case orsel::Ending::kFailed:
      break;
  }
  return kExitRefused;
}

// The notice as the dialog's box would show it, then the pause it holds the
// next attempt back by.
int Conclude(Console& console, const orsel::SequenceOutcome& outcome) {
  if (outcome.notice) console.Message(outcome.notice->text);
  if (outcome.pauseAfterNotice.count() > 0) console.Pause(outcome.pauseAfterNotice);
  return ExitOf(outcome.ending);
}

// A failed read, reported as the dialogs report it.
template <class Value>
std::optional<Value> Succeeded(Console& console, const orsel::Result<Value>& result) {
  if (result) return *result;
  console.Message(orsel::DeviceErrorText(result.Error()));
  return std::nullopt;
}

// The drive both programs look for first: exactly one, with its status.
struct Drive {
  orsel::DeviceLink link{0};
  orsel::DeviceStatus status{};
};

std::variant<Drive, int> Opened(Console& console, ORSEL_HANDLE handle) {
  if (handle == 0) {
    Say(console, orsel::DiscoveryMessage(orsel::DiscoveryOutcome::kNoHandle));
    return kExitRefused;
  }
  Drive drive{orsel::DeviceLink(handle)};
  const std::optional<orsel::DeviceStatus> status = Succeeded(console, drive.link.ReadDeviceStatus());
  if (!status) return kExitRefused;
  drive.status = *status;
  return drive;
}

// Without an index, exactly one drive, as the dialogs look for it; with one,
// that drive of the library's listing, as the dialogs' --drive picks it.
std::variant<Drive, int> FindDrive(Console& console, std::optional<uint32_t> index) {
  const orsel::DiscoveryResult found = orsel::DiscoverDrive(index);
  if (const std::optional<orsel::Notice> notice = orsel::DiscoveryNotice(found)) {
    console.Message(notice->text);
  }
  switch (found.outcome) {
    case orsel::DiscoveryOutcome::kFound:
      return Drive{orsel::DeviceLink(found.handle), found.status};
    case orsel::DiscoveryOutcome::kStatusReadFailed:
    case orsel::DiscoveryOutcome::kNoHandle:
      return kExitRefused;
    case orsel::DiscoveryOutcome::kNoDrive:
    case orsel::DiscoveryOutcome::kNoSuchDrive:
      break;
    case orsel::DiscoveryOutcome::kMoreThanOneDrive:
      Say(console, texts::kChooseDrive);
      break;
  }
  return kExitNoDrive;
}

// Reads a password; a failure is reported and answered with its exit status.
std::optional<int> ReadPassword(Console& console, orsel::SourceText prompt, orsel::SecretText& password) {
  switch (console.ReadPassword(Translate(prompt).c_str(), password)) {
    case SecretLine::kRead:
      if (!password.IsEmpty()) return std::nullopt;
      [[fallthrough]];
    case SecretLine::kEnd:
    case SecretLine::kStopped:
    case SecretLine::kTimedOut:
      Say(console, texts::kNoPassword);
      break;
    case SecretLine::kTooLong:
      Say(console, texts::kPasswordTooLong);
      break;
    case SecretLine::kNotText:
      Say(console, texts::kPasswordNotText);
      break;
  }
  return kExitUsage;
}

// A value out of its range is a usage error, told as the parser tells one.
int RefuseValue(Console& console, orsel::SourceText text) {
  Say(console, text);
  Say(console, texts::kSeeHelp);
  return kExitUsage;
}

std::optional<int> CheckRetryLimit(Console& console, uint32_t limit) {
  if (limit <= 0xFF && settings::IsRetryLimitAccepted(static_cast<uint8_t>(limit))) return std::nullopt;
  return RefuseValue(console, texts::kLimitOutOfRange);
}

settings::EraseForm EraseFormOf(const PeriodArgument& period) {
  const auto count = static_cast<int32_t>(period.count);
  return settings::EraseForm{.boxTicked = period.unit != PeriodUnit::kOff,
                             .eraseDays = period.unit == PeriodUnit::kDays ? count : 0,
                             .eraseMinutes = period.unit == PeriodUnit::kMinutes ? count : 0};
}

std::optional<int> CheckPeriod(Console& console, const PeriodArgument& period) {
  if (settings::PeriodValid(EraseFormOf(period))) return std::nullopt;
  return RefuseValue(console, texts::kBadPeriod);
}

// Fills `listed` from the drive at its index; what failed, else nothing.
std::string ReadListed(ListedDrive& listed) {
  const ORSEL_HANDLE handle = ORSEL_GetDeviceHandle(listed.index);
  if (handle == 0) return Translate(orsel::DiscoveryMessage(orsel::DiscoveryOutcome::kNoHandle));
  const orsel::DeviceLink link(handle);
  const orsel::Result<orsel::DeviceStatus> status = link.ReadDeviceStatus();
  if (!status) return orsel::DeviceErrorText(status.Error());
  const orsel::Result<orsel::AreaTable> areas = link.ReadAreaTable();
  if (!areas) return orsel::DeviceErrorText(areas.Error());
  if (!SizesAddUp(*areas)) return Translate(texts::kDamagedAreaTable);
  listed.status = *status;
  listed.areas = *areas;
  return {};
}

// Every drive the library finds, by the index --drive takes; one that
// cannot be read is listed with why.
int List(const Request& request, Console& console) {
  const uint32_t count = ORSEL_SearchDevices();
  std::vector<ListedDrive> drives;
  int status = kExitDone;
  for (uint32_t index = 0; index < count; ++index) {
    ListedDrive& listed = drives.emplace_back();
    listed.index = index;
    listed.error = OneLine(ReadListed(listed));
    if (!listed.error.empty()) status = kExitRefused;
  }
  console.Data(request.json ? ListJson(drives) : ListText(drives));
  return status;
}

int Status(const Request& request, Console& console) {
  std::variant<Drive, int> found = FindDrive(console, request.drive);
  if (const int* failed = std::get_if<int>(&found)) return *failed;
  const Drive& drive = std::get<Drive>(found);
  const std::optional<orsel::AreaTable> areas = Succeeded(console, drive.link.ReadAreaTable());
  if (!areas) return kExitRefused;
  if (!SizesAddUp(*areas)) {
    Say(console, texts::kDamagedAreaTable);
    return kExitRefused;
  }
  const std::optional<orsel::TimeStatus> time = Succeeded(console, drive.link.ReadTimeStatus());
  if (!time) return kExitRefused;
  const DriveState state{drive.status, *areas, *time};
  console.Data(request.json ? StatusJson(state, console.Now()) : StatusText(state, console.Now()));
  return kExitDone;
}

int Unlock(const Request& request, Console& console) {
  std::variant<Drive, int> found = FindDrive(console, request.drive);
  if (const int* failed = std::get_if<int>(&found)) return *failed;
  const Drive& drive = std::get<Drive>(found);
  // At boot an unlocked drive is what was wanted: nothing to ask.
  if (request.askPassword && drive.status.LockState() == orsel::LockState::kUnlocked) {
    Say(console, texts::kAlreadyUnlocked);
    return kExitDone;
  }
  if (const std::optional<orsel::SourceText> refusal = auth::LockStateRefusal(drive.status.LockState())) {
    Say(console, *refusal);
    return kExitRefused;
  }
  int attempts = console.PasswordsInteractive() ? kUnlockAttempts : 1;
  if (request.askPassword) attempts = static_cast<int>(request.tries.value_or(kUnlockAttempts));
  int status = kExitWrongPassword;
  for (int attempt = 1; attempt <= attempts && status == kExitWrongPassword; ++attempt) {
    if (attempt > 1) Say(console, texts::kEveryAttemptCounts);
    orsel::SecretText password;
    if (request.askPassword) {
      const SecretLine read =
          console.AskPassword(Translate(texts::kAskPasswordPrompt).c_str(), request.timeoutSeconds, password);
      if (read != SecretLine::kRead || password.IsEmpty()) {
        Say(console, read == SecretLine::kTooLong    ? texts::kPasswordTooLong
                     : read == SecretLine::kNotText  ? texts::kPasswordNotText
                     : read == SecretLine::kTimedOut ? texts::kAskPasswordTimedOut
                                                     : texts::kAskPasswordFailed);
        return kExitUsage;
      }
    } else if (const std::optional<int> failed = ReadPassword(console, texts::kPasswordPrompt, password)) {
      return *failed;
    }
    status = Conclude(console, auth::Authenticate(drive.link, password));
  }
  return status;
}

// Reads the time status only: no access, so the reminder never puts the
// erasure off. Every drive by default, each with its own state; no drive
// attached is no reason to say anything.
int Remind(const Request& request, Console& console) {
  const uint32_t count = ORSEL_SearchDevices();
  if (request.drive && *request.drive >= count) {
    console.Message(Translate(texts::kNoSuchDrive) + ": " + std::to_string(*request.drive));
    return kExitNoDrive;
  }
  if (count == 0) return kExitNoDrive;
  const uint32_t first = request.drive.value_or(0);
  const uint32_t end = request.drive ? first + 1 : count;
  SessionDesktop desktop(kNotificationWait);
  int status = kExitDone;
  for (uint32_t index = first; index < end; ++index) {
    std::variant<Drive, int> found = Opened(console, ORSEL_GetDeviceHandle(index));
    if (const int* failed = std::get_if<int>(&found)) {
      status = *failed;
      continue;
    }
    const Drive& drive = std::get<Drive>(found);
    const std::optional<orsel::TimeStatus> time = Succeeded(console, drive.link.ReadTimeStatus());
    if (!time) {
      status = kExitRefused;
      continue;
    }
    const int reminded = RemindAbout(
        {.index = index, .attached = count}, drive.status.LockState(), *time,
        request.before.value_or(LeadTime{}), console, desktop,
        // NOLINTNEXTLINE(concurrency-mt-unsafe): orsel runs one thread and never changes its environment
        ReminderStatePath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"), index));
    if (reminded != kExitDone) status = reminded;
  }
  return status;
}

// The start-up of Settings, its notices printed. A command that needs what
// start-up could not read (a half-initialised drive) decides from its reach.
std::variant<settings::SettingsStart, int> StartAsSettings(
    const Request& request, Console& console, std::optional<single_copy::InstanceLock>& instanceLock) {
  instanceLock = single_copy::LockOutOtherCopies();
  if (!instanceLock) {
    // The dialog ends without a word; a terminal says why.
    Say(console, texts::kAnotherCopyRuns);
    return kExitRefused;
  }
  // The drive as every command finds it (--drive, the hint for several).
  std::variant<Drive, int> found = FindDrive(console, request.drive);
  if (const int* failed = std::get_if<int>(&found)) return *failed;
  const Drive& drive = std::get<Drive>(found);
  settings::SettingsStart start =
      settings::StartSettingsOn({.outcome = orsel::DiscoveryOutcome::kFound,
                                 .handle = drive.link.Handle(),
                                 .status = drive.status,
                                 .error = {},
                                 .index = request.drive.value_or(0)},
                                [&console](const orsel::Notice& notice) { console.Message(notice.text); });
  switch (start.reach) {
    case settings::StartReach::kOpen:
      return start;
    case settings::StartReach::kNoDrive:
    case settings::StartReach::kGateClosed:
    case settings::StartReach::kHalfInitialised:
      // The dialog would still set the clock or reset the areas without its
      // tables; from a terminal no command runs on a drive half read.
      break;
  }
  return kExitRefused;
}

orsel::DeviceLink DriveOf(const settings::SettingsStart& start) {
  return orsel::DeviceLink(start.form.Handle());
}

// With no clock tick, the clock's validity is the one start-up read.
bool ClockInvalid(const settings::SettingsStart& start) {
  return start.time && start.time->ClockInvalid();
}

// The erase box shows the drive's own period.
bool EraseBoxTicked(const settings::SettingsStart& start) {
  return start.shownPeriod.has_value();
}

int Setup(const Request& request, Console& console, settings::SettingsStart& start) {
  settings::SettingsForm& form = start.form;
  if (!form.InitialMode()) {
    Say(console, texts::kAlreadyConfigured);
    return kExitRefused;
  }
  // The command is the answer to the planning question; it is shown for the sizes.
  orsel::AreaTable table = form.Areas();
  const bool planned = settings::PlanTwoAreas(table, [&console](const orsel::Notice& question) {
    console.Message(question.text);
    return orsel::Answer::kYes;
  });
  if (planned) form.AreasPlanned(table);
  form.TakeListedAreas(true);
  if (!start.form.PasswordAndEraseAvailable()) {
    Say(console, texts::kNoProtectedArea);
    return kExitRefused;
  }
  orsel::SecretText password;
  orsel::SecretText confirmation;
  if (const std::optional<int> failed = ReadPassword(console, texts::kNewPasswordPrompt, password))
    return *failed;
  if (const std::optional<int> failed = ReadPassword(console, texts::kConfirmPasswordPrompt, confirmation))
    return *failed;
  const auto limit = static_cast<uint8_t>(*request.retryLimit);
  if (!settings::CanSetPassword(password.View(), confirmation.View(), limit)) {
    Say(console, texts::kPasswordsDiffer);
    return kExitUsage;
  }
  form.PasswordChosen(std::move(password), limit);
  const settings::EraseForm erase = EraseFormOf(*request.period);
  const bool allowed = settings::OkAllowedInInitialMode(form.Planned(), form.HasProtectedArea(),
                                                        form.PasswordChanged(), settings::PeriodValid(erase));
  if (!allowed) return kExitUsage;
  const uint32_t period = settings::InitialErasePeriod(erase, true, form.DrivePeriod());
  const orsel::SequenceOutcome outcome =
      settings::ApplyInitialSetup(DriveOf(start), {.plannedTable = form.Areas(),
                                                   .password = form.Password(),
                                                   .retryLimit = form.RetryLimit(),
                                                   .erasePeriodSeconds = period});
  const int status = Conclude(console, outcome);
  // Past the areas the drive keeps what went in, and setup refuses a configured drive.
  if (outcome.ending == orsel::Ending::kFailed && outcome.failedCall != orsel::Operation::kSetAreaInfos)
    Say(console, texts::kSetupLeftPartWay);
  return status;
}

// Change mode: a configured drive whose erase controls are available.
std::optional<int> RefuseUnlessChangeable(Console& console, const settings::SettingsStart& start) {
  if (start.form.InitialMode() || !start.form.PasswordAndEraseAvailable()) {
    Say(console, texts::kNoProtectedArea);
    return kExitRefused;
  }
  return std::nullopt;
}

int ChangePassword(const Request& request, Console& console, settings::SettingsStart& start) {
  if (const std::optional<int> refused = RefuseUnlessChangeable(console, start)) return *refused;
  settings::SettingsForm& form = start.form;
  if (form.Level2PasswordSet()) {
    Say(console, settings::kLevel2PasswordRefusalText);
    return kExitRefused;
  }
  orsel::SecretText current;
  orsel::SecretText password;
  orsel::SecretText confirmation;
  for (auto [prompt, secret] :
       {std::pair{texts::kCurrentPasswordPrompt, &current}, std::pair{texts::kNewPasswordPrompt, &password},
        std::pair{texts::kConfirmPasswordPrompt, &confirmation}}) {
    if (const std::optional<int> failed = ReadPassword(console, prompt, *secret)) return *failed;
  }
  const auto limit = static_cast<uint8_t>(*request.retryLimit);
  if (!settings::CanChangePassword(current.View(), password.View(), confirmation.View(), limit)) {
    Say(console, texts::kPasswordsDiffer);
    return kExitUsage;
  }
  form.PasswordChangeChosen(std::move(current), std::move(password), limit);
  // The erase controls untouched: the drive's period goes back as it was read.
  const settings::PasswordChange change{form.CurrentPassword(), form.Password(), form.RetryLimit()};
  return Conclude(console, settings::ApplyChanges(DriveOf(start), change,
                                                  form.ChangedErasePeriod(EraseBoxTicked(start))));
}

int SetErasePeriod(const Request& request, Console& console, settings::SettingsStart& start) {
  if (const std::optional<int> refused = RefuseUnlessChangeable(console, start)) return *refused;
  const settings::EraseForm erase = EraseFormOf(*request.period);
  const std::optional<uint32_t> period = settings::ChangedErasePeriod(erase, true, start.form.DrivePeriod());
  return Conclude(console, settings::ApplyChanges(DriveOf(start), std::nullopt, period));
}

int Reset(const Request& request, Console& console, settings::SettingsStart& start) {
  const orsel::AskUser ask = [&](const orsel::Notice& question) {
    if (request.yes) return orsel::Answer::kYes;
    const std::optional<bool> answer = console.Confirm(question.text);
    if (!answer) {
      Say(console, texts::kNoConfirmation);
      return orsel::Answer::kCannotAsk;
    }
    return *answer ? orsel::Answer::kYes : orsel::Answer::kNo;
  };
  const orsel::SequenceOutcome outcome =
      settings::ResetAreas(DriveOf(start), start.form.DeviceHasProtectedArea(), ask);
  const int status = Conclude(console, outcome);
  // The one refusal of a reset: a drive with a password that is not unlocked.
  if (outcome.ending == orsel::Ending::kRefused) Say(console, texts::kResetNeedsUnlock);
  return status;
}

int AsSettings(const Request& request, Console& console) {
  std::optional<single_copy::InstanceLock> instanceLock;
  std::variant<settings::SettingsStart, int> started = StartAsSettings(request, console, instanceLock);
  if (const int* failed = std::get_if<int>(&started)) return *failed;
  settings::SettingsStart& start = std::get<settings::SettingsStart>(started);
  switch (request.command) {
    case Command::kSetup:
      return Setup(request, console, start);
    case Command::kChangePassword:
      return ChangePassword(request, console, start);
    case Command::kSetErasePeriod:
      return SetErasePeriod(request, console, start);
    case Command::kSetClock:
      return Conclude(console, settings::SetDriveClock(DriveOf(start), console.Now(), ClockInvalid(start)));
    case Command::kReset:
      return Reset(request, console, start);
    default:
      break;
  }
  return kExitUsage;
}

}  // namespace

int RunCommand(const Request& request, Console& console) {
  // The values' ranges first: nothing is asked of the drive for a request
  // that cannot be carried out.
  if (request.retryLimit) {
    if (const std::optional<int> failed = CheckRetryLimit(console, *request.retryLimit)) return *failed;
  }
  if (request.period) {
    if (const std::optional<int> failed = CheckPeriod(console, *request.period)) return *failed;
  }
  if (request.tries && (*request.tries < 1 || *request.tries > kMaxTries))
    return RefuseValue(console, texts::kBadTries);
  if (request.timeoutSeconds && *request.timeoutSeconds > kMaxTimeoutSeconds)
    return RefuseValue(console, texts::kBadTimeout);
  switch (request.command) {
    case Command::kStatus:
      return Status(request, console);
    case Command::kUnlock:
      return Unlock(request, console);
    case Command::kList:
      return List(request, console);
    case Command::kRemind:
      return Remind(request, console);
    case Command::kWatch:
      return Watch(request, console);
    case Command::kNone:
      return kExitUsage;
    default:
      return AsSettings(request, console);
  }
}

std::string HelpText(Command command) {
  switch (command) {
    case Command::kNone:
      break;
    case Command::kList:
      return Translate(texts::kListHelp);
    case Command::kStatus:
      return Translate(texts::kStatusHelp);
    case Command::kUnlock:
      return Translate(texts::kUnlockHelp);
    case Command::kSetup:
      return Translate(texts::kSetupHelp);
    case Command::kChangePassword:
      return Translate(texts::kChangePasswordHelp);
    case Command::kSetErasePeriod:
      return Translate(texts::kSetErasePeriodHelp);
    case Command::kSetClock:
      return Translate(texts::kSetClockHelp);
    case Command::kReset:
      return Translate(texts::kResetHelp);
    case Command::kRemind:
      return Translate(texts::kRemindHelp);
    case Command::kWatch:
      return Translate(texts::kWatchHelp);
  }
  return Translate(texts::kProgramHelp);
}

}  // namespace cli
