#include "cli/commands.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "auth/rules/authentication.h"
#include "auth/rules/lock_state_gate.h"
#include "cli/remind.h"
#include "cli/status_report.h"
#include "cli/texts.h"
#include "device/device_clock.h"
#include "device/device_error.h"
#include "device/device_link.h"
#include "device/drive_discovery.h"
#include "settings/rules/apply_settings.h"
#include "settings/rules/area_layout.h"
#include "settings/rules/area_list.h"
#include "settings/rules/clock_setting.h"
#include "settings/rules/erase_period_form.h"
#include "settings/rules/instance_lock.h"
#include "settings/rules/lock_state_rules.h"
#include "settings/rules/password_rules.h"
#include "settings/rules/settings_form.h"

namespace cli {

namespace {

void Say(Console& console, const char* text) {
  console.Message(Translate(text));
}

int ExitOf(orsel::Ending ending) {
  switch (ending) {
    case orsel::Ending::kDone:
      return kExitDone;
    case orsel::Ending::kWrongPassword:
      return kExitWrongPassword;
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
  if (outcome.notice) Say(console, outcome.notice->text.c_str());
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

std::variant<Drive, int> FindDrive(Console& console) {
  const orsel::DiscoveryResult found = orsel::DiscoverDrive();
  switch (found.outcome) {
    case orsel::DiscoveryOutcome::kFound:
      return Drive{orsel::DeviceLink(found.handle), found.status};
    case orsel::DiscoveryOutcome::kStatusReadFailed:
      console.Message(orsel::DeviceErrorText(found.error));
      return kExitRefused;
    case orsel::DiscoveryOutcome::kNoHandle:
      Say(console, orsel::DiscoveryMessage(found.outcome));
      return kExitRefused;
    case orsel::DiscoveryOutcome::kNoDrive:
    case orsel::DiscoveryOutcome::kMoreThanOneDrive:
      break;
  }
  Say(console, orsel::DiscoveryMessage(found.outcome));
  return kExitNoDrive;
}

// Reads a password; a failure is reported and answered with its exit status.
std::optional<int> ReadPassword(Console& console, const char* prompt, orsel::SecretText& password) {
  switch (console.ReadPassword(Translate(prompt).c_str(), password)) {
    case SecretLine::kRead:
      if (!password.IsEmpty()) return std::nullopt;
      [[fallthrough]];
    case SecretLine::kEnd:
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

std::optional<int> CheckRetryLimit(Console& console, uint32_t limit) {
  if (limit <= 0xFF && settings::IsRetryLimitAccepted(static_cast<uint8_t>(limit))) return std::nullopt;
  Say(console, texts::kLimitOutOfRange);
  return kExitUsage;
}

settings::EraseForm EraseFormOf(const PeriodArgument& period) {
  const auto count = static_cast<int32_t>(period.count);
  return settings::EraseForm{.boxTicked = period.unit != PeriodUnit::kOff,
                             .eraseDays = period.unit == PeriodUnit::kDays ? count : 0,
                             .eraseMinutes = period.unit == PeriodUnit::kMinutes ? count : 0};
}

std::optional<int> CheckPeriod(Console& console, const PeriodArgument& period) {
  if (settings::PeriodValid(EraseFormOf(period))) return std::nullopt;
  Say(console, texts::kBadPeriod);
  return kExitUsage;
}

int Status(const Request& request, Console& console) {
  std::variant<Drive, int> found = FindDrive(console);
  if (const int* failed = std::get_if<int>(&found)) return *failed;
  const Drive& drive = std::get<Drive>(found);
  const std::optional<orsel::AreaTable> areas = Succeeded(console, drive.link.ReadAreaTable());
  if (!areas) return kExitRefused;
  const std::optional<orsel::TimeStatus> time = Succeeded(console, drive.link.ReadTimeStatus());
  if (!time) return kExitRefused;
  const DriveState state{drive.status, *areas, *time};
  console.Data(request.json ? StatusJson(state, console.Now()) : StatusText(state, console.Now()));
  return kExitDone;
}

int Unlock(Console& console) {
  std::variant<Drive, int> found = FindDrive(console);
  if (const int* failed = std::get_if<int>(&found)) return *failed;
  const Drive& drive = std::get<Drive>(found);
  if (const char* refusal = auth::LockStateRefusal(drive.status.LockState())) {
    Say(console, refusal);
    return kExitRefused;
  }
  const int attempts = console.PasswordsInteractive() ? kUnlockAttempts : 1;
  int status = kExitWrongPassword;
  for (int attempt = 1; attempt <= attempts && status == kExitWrongPassword; ++attempt) {
    if (attempt > 1) Say(console, texts::kEveryAttemptCounts);
    orsel::SecretText password;
    if (const std::optional<int> failed = ReadPassword(console, texts::kPasswordPrompt, password))
      return *failed;
    status = Conclude(console, auth::Authenticate(drive.link, password));
  }
  return status;
}

// Reads the time status only: no access, so the reminder never puts the
// erasure off. No drive attached is no reason to say anything.
int Remind(const Request& request, Console& console) {
  HeldMessages lookup(console);
  std::variant<Drive, int> found = FindDrive(lookup);
  if (const int* failed = std::get_if<int>(&found)) {
    if (*failed != kExitNoDrive) lookup.Release();
    return *failed;
  }
  lookup.Release();
  const Drive& drive = std::get<Drive>(found);
  const std::optional<orsel::TimeStatus> time = Succeeded(console, drive.link.ReadTimeStatus());
  if (!time) return kExitRefused;
  SessionDesktop desktop(kNotificationWait);
  return RemindAbout(
      drive.status.LockState(), *time, request.before.value_or(LeadTime{}), console, desktop,
      // NOLINTNEXTLINE(concurrency-mt-unsafe): orsel runs one thread and never changes its environment
      ReminderStatePath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")));
}

// What Settings learns at start-up, and the refusals on the way.
struct SettingsStart {
  Drive drive;
  settings::SettingsForm form;
  bool clockInvalid = false;
  // The erase box shows the drive's own period.
  bool eraseBoxTicked = false;
};

std::variant<SettingsStart, int> StartAsSettings(Console& console,
                                                 std::optional<settings::InstanceLock>& instanceLock) {
  instanceLock.emplace(settings::DriveFolderLockKey());
  if (instanceLock->State() == settings::InstanceLockState::kAnotherCopyRuns) {
    Say(console, texts::kAnotherCopyRuns);
    return kExitRefused;
  }
  std::variant<Drive, int> found = FindDrive(console);
  if (const int* failed = std::get_if<int>(&found)) return *failed;
  SettingsStart start{.drive = std::get<Drive>(found), .form = {}};
  const settings::StartUpGate gate = settings::LockStateGate(start.drive.status.LockState());
  if (gate.message) Say(console, gate.message);
  if (gate.closes) return kExitRefused;

  const orsel::DeviceLink& link = start.drive.link;
  const std::optional<orsel::AreaTable> areas = Succeeded(console, link.ReadAreaTable());
  if (!areas) return kExitRefused;
  const std::optional<orsel::TimeStatus> time = Succeeded(console, link.ReadTimeStatus());
  if (!time) return kExitRefused;
  start.clockInvalid = time->ClockInvalid();
  if (start.clockInvalid) Say(console, orsel::kClockInvalidText);

  settings::SettingsForm& form = start.form;
  form.deviceStatus = start.drive.status;
  form.areaTable = *areas;
  form.initialMode = areas->FirstEntryUnallocated();
  form.TakeListedAreas(true);
  if (form.PasswordAndEraseAvailable()) {
    if (form.deviceHasProtectedArea) form.level2PasswordSet = start.drive.status.Level2PasswordSet();
    // The period as the erase controls show it, read afresh as they are.
    const orsel::Result<orsel::TimeStatus> period = link.ReadTimeStatus();
    if (period) {
      start.eraseBoxTicked = form.TakeDrivePeriod(period->ErasePeriodSeconds()).has_value();
    } else {
      console.Message(orsel::DeviceErrorText(period.Error()));
      form.DrivePeriodUnread();
    }
  } else {
    form.MakeEraseUnavailable();
  }
  return start;
}

int Setup(const Request& request, Console& console, SettingsStart& start) {
  settings::SettingsForm& form = start.form;
  if (!form.initialMode) {
    Say(console, texts::kAlreadyConfigured);
    return kExitRefused;
  }
  // The command is the answer to the planning question; it is shown for the sizes.
  const bool planned = settings::PlanTwoAreas(form.areaTable, [&console](const orsel::Notice& question) {
    console.Message(question.text);
    return true;
  });
  form.areasPlanned = planned;
  form.TakeListedAreas(true);
  if (!start.form.PasswordAndEraseAvailable()) {
    Say(console, texts::kNoProtectedArea);
    return kExitRefused;
  }
  orsel::SecretText confirmation;
  if (const std::optional<int> failed = ReadPassword(console, texts::kNewPasswordPrompt, form.password))
    return *failed;
  if (const std::optional<int> failed = ReadPassword(console, texts::kConfirmPasswordPrompt, confirmation))
    return *failed;
  const auto limit = static_cast<uint8_t>(*request.retryLimit);
  if (!settings::CanSetPassword(form.password.View(), confirmation.View(), limit)) {
    Say(console, texts::kPasswordsDiffer);
    return kExitUsage;
  }
  form.passwordChanged = true;
  form.retryLimit = limit;
  const settings::EraseForm erase = EraseFormOf(*request.period);
  const bool allowed = settings::OkAllowedInInitialMode(form.areasPlanned, form.hasProtectedArea,
                                                        form.passwordChanged, settings::PeriodValid(erase));
  if (!allowed) return kExitUsage;
  const uint32_t period = settings::InitialErasePeriod(erase, true, form.drivePeriod);
  return Conclude(console, settings::ApplyInitialSetup(start.drive.link, {.plannedTable = form.areaTable,
                                                                          .password = form.password,
                                                                          .retryLimit = form.retryLimit,
                                                                          .erasePeriodSeconds = period}));
}

// Change mode: a configured drive whose erase controls are available.
std::optional<int> RefuseUnlessChangeable(Console& console, const SettingsStart& start) {
  if (start.form.initialMode || !start.form.PasswordAndEraseAvailable()) {
    Say(console, texts::kNoProtectedArea);
    return kExitRefused;
  }
  return std::nullopt;
}

int ChangePassword(const Request& request, Console& console, SettingsStart& start) {
  if (const std::optional<int> refused = RefuseUnlessChangeable(console, start)) return *refused;
  settings::SettingsForm& form = start.form;
  if (form.level2PasswordSet) {
    Say(console, settings::kLevel2PasswordRefusalText);
    return kExitRefused;
  }
  orsel::SecretText confirmation;
  for (auto [prompt, secret] : {std::pair{texts::kCurrentPasswordPrompt, &form.currentPassword},
                                std::pair{texts::kNewPasswordPrompt, &form.password},
                                std::pair{texts::kConfirmPasswordPrompt, &confirmation}}) {
    if (const std::optional<int> failed = ReadPassword(console, prompt, *secret)) return *failed;
  }
  const auto limit = static_cast<uint8_t>(*request.retryLimit);
  if (!settings::CanChangePassword(form.currentPassword.View(), form.password.View(), confirmation.View(),
                                   limit)) {
    Say(console, texts::kPasswordsDiffer);
    return kExitUsage;
  }
  form.passwordChanged = true;
  form.retryLimit = limit;
  // The erase controls untouched: the drive's period goes back as it was read.
  const settings::PasswordChange change{form.currentPassword, form.password, form.retryLimit};
  return Conclude(console, settings::ApplyChanges(start.drive.link, change,
                                                  form.ChangedErasePeriod(start.eraseBoxTicked)));
}

int SetErasePeriod(const Request& request, Console& console, SettingsStart& start) {
  if (const std::optional<int> refused = RefuseUnlessChangeable(console, start)) return *refused;
  const settings::EraseForm erase = EraseFormOf(*request.period);
  const std::optional<uint32_t> period = settings::ChangedErasePeriod(erase, true, start.form.drivePeriod);
  return Conclude(console, settings::ApplyChanges(start.drive.link, std::nullopt, period));
}

int Reset(const Request& request, Console& console, SettingsStart& start) {
  bool unanswered = false;
  const orsel::AskUser ask = [&](const orsel::Notice& question) {
    if (request.yes) return true;
    const std::optional<bool> answer = console.Confirm(Translate(question.text.c_str()));
    if (!answer) {
      Say(console, texts::kNoConfirmation);
      unanswered = true;
    }
    return answer.value_or(false);
  };
  const orsel::SequenceOutcome outcome =
      settings::ResetAreas(start.drive.link, start.form.deviceHasProtectedArea, ask);
  const int status = Conclude(console, outcome);
  return unanswered ? kExitUsage : status;
}

int AsSettings(const Request& request, Console& console) {
  std::optional<settings::InstanceLock> instanceLock;
  std::variant<SettingsStart, int> started = StartAsSettings(console, instanceLock);
  if (const int* failed = std::get_if<int>(&started)) return *failed;
  SettingsStart& start = std::get<SettingsStart>(started);
  switch (request.command) {
    case Command::kSetup:
      return Setup(request, console, start);
    case Command::kChangePassword:
      return ChangePassword(request, console, start);
    case Command::kSetErasePeriod:
      return SetErasePeriod(request, console, start);
    case Command::kSetClock:
      return Conclude(console, settings::SetDriveClock(start.drive.link, console.Now(), start.clockInvalid));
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
  switch (request.command) {
    case Command::kStatus:
      return Status(request, console);
    case Command::kUnlock:
      return Unlock(console);
    case Command::kRemind:
      return Remind(request, console);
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
  }
  return Translate(texts::kProgramHelp);
}

}  // namespace cli
