#include "cli/commands.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "auth/rules/authentication.h"
#include "auth/rules/lock_state_gate.h"
#include "base/result.h"
#include "cli/fleet.h"
#include "cli/raw_report.h"
#include "cli/status_report.h"
#include "cli/texts.h"
#include "device/device_clock.h"
#include "device/device_error.h"
#include "device/device_link.h"
#include "device/drive_discovery.h"
#include "device/one_line.h"
#include "notifier/remind.h"
#include "notifier/watch.h"
#include "settings/rules/area_layout.h"
#include "settings/rules/area_list.h"
#include "settings/rules/lock_state_rules.h"
#include "settings/rules/password_rules.h"
#include "settings/rules/settings_actions.h"
#include "settings/rules/settings_form.h"
#include "settings/rules/settings_start.h"
#include "settings/rules/single_copy_refusal.h"
#include "single_copy/instance_lock.h"

namespace cli {

namespace {

// What the lock found wrong with the folder, in the refusal's terms.
settings::FolderFault FolderFaultOf(single_copy::InstanceLockFault fault) {
  switch (fault) {
    case single_copy::InstanceLockFault::kFolderOpenToOthers:
      return settings::FolderFault::kOpenToOthers;
    case single_copy::InstanceLockFault::kModesNotKept:
      return settings::FolderFault::kModesNotKept;
    case single_copy::InstanceLockFault::kNone:
      break;
  }
  return settings::FolderFault::kNone;
}

// A value, or the exit status the command ends with; with orsel::Done, go
// on or end.
template <class Value>
using OrExit = orsel::Result<Value, orsel::ExitStatus>;

void Say(Console& console, orsel::SourceText text) {
  console.Message(Translate(text));
}

orsel::ExitStatus ExitOf(orsel::Ending ending) {
  switch (ending) {
    case orsel::Ending::kDone:
      return orsel::ExitStatus::kDone;
    case orsel::Ending::kWrongPassword:
      return orsel::ExitStatus::kWrongPassword;
    case orsel::Ending::kUnanswered:
      return orsel::ExitStatus::kUsage;
    case orsel::Ending::kDeclined:
    case orsel::Ending::kRefused:
    case orsel::Ending::kDriveLost:
    case orsel::Ending::kFailed:
      break;
  }
  return orsel::ExitStatus::kRefused;
}

// The notice as the dialog's box would show it, then the pause it holds the
// next attempt back by.
orsel::ExitStatus Conclude(Console& console, const orsel::SequenceOutcome& outcome) {
  if (outcome.notice) console.Message(outcome.notice->text);
  if (outcome.pauseAfterNotice.count() > 0) console.Pause(outcome.pauseAfterNotice);
  return ExitOf(outcome.ending);
}

// A failed read, reported as the dialogs report it, refuses the command.
template <class Value>
OrExit<Value> Succeeded(Console& console, const orsel::Result<Value>& result) {
  if (result) return *result;
  console.Message(orsel::DeviceErrorText(result.Error()));
  return orsel::ExitStatus::kRefused;
}

// The drive both programs look for first: exactly one, with its status.
struct Drive {
  orsel::DeviceLink link{0};
  orsel::DeviceStatus status{};
};

// After the dialogs' text for several drives, how orsel picks one.
void HintChoosingADrive(Console& console, orsel::DiscoveryOutcome outcome) {
  if (outcome == orsel::DiscoveryOutcome::kMoreThanOneDrive) Say(console, texts::kChooseDrive);
}
// Without an index, exactly one drive, as the dialogs look for it; with one,
// that drive of the library's listing, as the dialogs' --drive picks it.
orsel::DiscoveryResult Discover(Console& console, std::optional<uint32_t> index) {
  const orsel::DiscoveryResult found = orsel::DiscoverDrive(index);
  if (const std::optional<orsel::Notice> notice = orsel::DiscoveryNotice(found)) {
    console.Message(notice->text);
  }
  HintChoosingADrive(console, found.outcome);
  return found;
}

// The exit status of a drive not found, or found and its status not read.
orsel::ExitStatus NotFound(orsel::DiscoveryOutcome outcome) {
  switch (outcome) {
    case orsel::DiscoveryOutcome::kFound:
    case orsel::DiscoveryOutcome::kStatusReadFailed:
    case orsel::DiscoveryOutcome::kNoHandle:
      return orsel::ExitStatus::kRefused;
    case orsel::DiscoveryOutcome::kNoDrive:
    case orsel::DiscoveryOutcome::kNoSuchDrive:
    case orsel::DiscoveryOutcome::kMoreThanOneDrive:
      break;
  }
  return orsel::ExitStatus::kNoDrive;
}

OrExit<Drive> FindDrive(Console& console, std::optional<uint32_t> index) {
  const orsel::DiscoveryResult found = Discover(console, index);
  if (found.outcome == orsel::DiscoveryOutcome::kFound)
    return Drive{orsel::DeviceLink(found.handle), found.status};
  return NotFound(found.outcome);
}

// Reads a password; a failure is reported and answered with its exit status.
OrExit<orsel::Done> ReadPassword(Console& console, orsel::SourceText prompt, orsel::SecretText& password) {
  switch (console.ReadPassword(Translate(prompt).c_str(), password)) {
    case SecretLine::kRead:
      if (!password.IsEmpty()) return orsel::Done{};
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
  return orsel::ExitStatus::kUsage;
}

// A value out of its range is a usage error, told as the parser tells one.
orsel::ExitStatus RefuseValue(Console& console, orsel::SourceText text) {
  Say(console, text);
  Say(console, texts::kSeeHelp);
  return orsel::ExitStatus::kUsage;
}

OrExit<orsel::Done> CheckRetryLimit(Console& console, uint32_t limit) {
  if (limit <= 0xFF && settings::IsRetryLimitAccepted(static_cast<uint8_t>(limit))) return orsel::Done{};
  return RefuseValue(console, texts::kLimitOutOfRange);
}

// The period of the command line as the form takes it from a front end
// without clicks.
std::optional<settings::ChosenPeriod> ChosenOf(const PeriodArgument& period) {
  if (period.unit == PeriodUnit::kOff) return std::nullopt;
  return settings::ChosenPeriod{
      .unit = period.unit == PeriodUnit::kDays ? settings::EraseUnit::kDays : settings::EraseUnit::kMinutes,
      .count = period.count};
}

// Asked of a form of its own, before any drive is.
OrExit<orsel::Done> CheckPeriod(Console& console, const PeriodArgument& period) {
  settings::SettingsForm form;
  form.ChooseErasePeriod(ChosenOf(period));
  if (form.PeriodValid()) return orsel::Done{};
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
orsel::ExitStatus List(const Request& request, Console& console) {
  const uint32_t count = ORSEL_SearchDevices();
  std::vector<ListedDrive> drives;
  orsel::ExitStatus status = orsel::ExitStatus::kDone;
  for (uint32_t index = 0; index < count; ++index) {
    ListedDrive& listed = drives.emplace_back();
    listed.index = index;
    listed.error = orsel::OneLine(ReadListed(listed));
    if (!listed.error.empty()) status = orsel::ExitStatus::kRefused;
  }
  console.Data(request.json ? ListJson(drives) : ListText(drives));
  return status;
}

// A record as it came, or the error record of its read, said as orsel status
// says it.
template <class Record>
std::string RawRead(Console& console, const orsel::Result<Record>& read, std::string (*dump)(const Record&),
                    std::string_view call, orsel::ExitStatus& status) {
  if (read) return dump(*read);
  console.Message(orsel::DeviceErrorText(read.Error()));
  status = orsel::ExitStatus::kRefused;
  return RawErrorInfo(read.Error(), call);
}

// Every record is read, also after another failed: a bug report wants all
// there is. The exit status is orsel status's on the same drive.
orsel::ExitStatus RawStatus(const Request& request, Console& console) {
  const orsel::DiscoveryResult found = Discover(console, request.drive);
  if (found.outcome != orsel::DiscoveryOutcome::kFound &&
      found.outcome != orsel::DiscoveryOutcome::kStatusReadFailed)
    return NotFound(found.outcome);
  orsel::ExitStatus status = found.outcome == orsel::DiscoveryOutcome::kFound ? orsel::ExitStatus::kDone
                                                                              : orsel::ExitStatus::kRefused;
  std::string raw = status == orsel::ExitStatus::kDone ? RawDeviceStatus(found.status)
                                                       : RawErrorInfo(found.error, "ORSEL_GetDeviceStatus");
  const orsel::DeviceLink link(found.handle);
  const orsel::Result<orsel::AreaTable> areas = link.ReadAreaTable();
  raw += "\n" + RawRead(console, areas, &RawAreaTable, "ORSEL_GetAreaInfos", status);
  if (areas && !SizesAddUp(*areas)) {
    Say(console, texts::kDamagedAreaTable);
    status = orsel::ExitStatus::kRefused;
  }
  raw += "\n" + RawRead(console, link.ReadTimeStatus(), &RawTimeStatus, "ORSEL_GetTimeStatus", status);
  console.Data(raw);
  return status;
}

orsel::ExitStatus Status(const Request& request, Console& console) {
  if (request.raw) return RawStatus(request, console);
  const OrExit<Drive> found = FindDrive(console, request.drive);
  if (!found) return found.Error();
  const Drive& drive = *found;
  const OrExit<orsel::AreaTable> areas = Succeeded(console, drive.link.ReadAreaTable());
  if (!areas) return areas.Error();
  if (!SizesAddUp(*areas)) {
    Say(console, texts::kDamagedAreaTable);
    return orsel::ExitStatus::kRefused;
  }
  const OrExit<orsel::TimeStatus> time = Succeeded(console, drive.link.ReadTimeStatus());
  if (!time) return time.Error();
  const DriveState state{drive.status, *areas, *time};
  console.Data(request.json ? StatusJson(state, console.Now()) : StatusText(state, console.Now()));
  return orsel::ExitStatus::kDone;
}

orsel::ExitStatus Unlock(const Request& request, Console& console) {
  const OrExit<Drive> found = FindDrive(console, request.drive);
  if (!found) return found.Error();
  const Drive& drive = *found;
  // At boot an unlocked drive is what was wanted: nothing to ask.
  if (request.askPassword && drive.status.LockState() == orsel::LockState::kUnlocked) {
    Say(console, texts::kAlreadyUnlocked);
    return orsel::ExitStatus::kDone;
  }
  if (const std::optional<orsel::SourceText> refusal = auth::LockStateRefusal(drive.status.LockState())) {
    Say(console, *refusal);
    return orsel::ExitStatus::kRefused;
  }
  int attempts = console.PasswordsInteractive() ? kUnlockAttempts : 1;
  if (request.askPassword) attempts = static_cast<int>(request.tries.value_or(kUnlockAttempts));
  orsel::ExitStatus status = orsel::ExitStatus::kWrongPassword;
  for (int attempt = 1; attempt <= attempts && status == orsel::ExitStatus::kWrongPassword; ++attempt) {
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
        return orsel::ExitStatus::kUsage;
      }
    } else if (const OrExit<orsel::Done> read = ReadPassword(console, texts::kPasswordPrompt, password);
               !read) {
      return read.Error();
    }
    status = Conclude(console, auth::Authenticate(drive.link, password));
  }
  return status;
}

orsel::ExitStatus Remind(const Request& request, Console& console) {
  const LeadTime lead = request.before.value_or(LeadTime{});
  return notifier::Remind({.drive = request.drive, .leadSeconds = lead.Seconds()}, console);
}

orsel::ExitStatus Watch(const Request& request, Console& console) {
  const std::chrono::milliseconds interval{
      request.intervalMilliseconds.value_or(kDefaultIntervalMilliseconds)};
  return notifier::Watch({.interval = interval}, console);
}

// The start-up of Settings, its notices printed. On a drive start-up could
// only half read, a command runs where the dialog's buttons still do.
OrExit<settings::SettingsStart> StartAsSettings(const Request& request, Console& console,
                                                std::optional<single_copy::InstanceLock>& instanceLock) {
  instanceLock = single_copy::LockOutOtherCopies();
  if (!instanceLock) {
    // The dialog ends without a word; a terminal says why.
    Say(console, texts::kAnotherCopyRuns);
    return orsel::ExitStatus::kRefused;
  }
  if (instanceLock->State() == single_copy::InstanceLockState::kNotHeld) {
    // Without the lock a second copy could write the drive beside this one.
    console.Message(settings::SingleCopyRefusal(instanceLock->Folder(), instanceLock->Error(),
                                                FolderFaultOf(instanceLock->Fault())));
    return orsel::ExitStatus::kRefused;
  }
  settings::SettingsStart start = settings::StartSettings(
      request.drive, [&console](const orsel::Notice& notice) { console.Message(notice.text); });
  switch (start.reach) {
    case settings::StartReach::kOpen:
      return start;
    case settings::StartReach::kNoDrive:
      HintChoosingADrive(console, start.discovery);
      return NotFound(start.discovery);
    case settings::StartReach::kGateClosed:
      break;
    case settings::StartReach::kHalfInitialised:
      // Without its tables the dialog still sets the clock and resets the
      // areas, which is how such a drive is recovered; the rest waits for them.
      if (request.command == Command::kSetClock || request.command == Command::kReset) return start;
      break;
  }
  return orsel::ExitStatus::kRefused;
}

orsel::DeviceLink DriveOf(const settings::SettingsStart& start) {
  return orsel::DeviceLink(start.form.Handle());
}

orsel::ExitStatus Setup(const Request& request, Console& console, settings::SettingsStart& start) {
  settings::SettingsForm& form = start.form;
  if (!form.InitialMode()) {
    Say(console, texts::kAlreadyConfigured);
    return orsel::ExitStatus::kRefused;
  }
  // The command is the answer to the planning question; it is shown for the sizes.
  const settings::AreasPlanning planning =
      settings::PlanAreas(form, DriveOf(start), [&console](const orsel::Notice& question) {
        console.Message(question.text);
        return orsel::Answer::kYes;
      });
  if (planning.periodUnread) console.Message(orsel::DeviceErrorText(*planning.periodUnread));
  if (!form.PasswordAndEraseAvailable()) {
    Say(console, texts::kNoProtectedArea);
    return orsel::ExitStatus::kRefused;
  }
  orsel::SecretText password;
  orsel::SecretText confirmation;
  if (const OrExit<orsel::Done> read = ReadPassword(console, texts::kNewPasswordPrompt, password); !read)
    return read.Error();
  if (const OrExit<orsel::Done> read = ReadPassword(console, texts::kConfirmPasswordPrompt, confirmation);
      !read)
    return read.Error();
  const auto limit = static_cast<uint8_t>(*request.retryLimit);
  if (!settings::CanSetPassword(password.View(), confirmation.View(), limit)) {
    Say(console, texts::kPasswordsDiffer);
    return orsel::ExitStatus::kUsage;
  }
  form.PasswordChosen(std::move(password), limit);
  form.ChooseErasePeriod(ChosenOf(*request.period));
  if (!form.OkAllowed()) return orsel::ExitStatus::kUsage;
  const orsel::SequenceOutcome outcome = settings::Ok(form, DriveOf(start));
  const orsel::ExitStatus status = Conclude(console, outcome);
  // Past the areas the drive keeps what went in, and setup refuses a configured drive.
  if (outcome.ending == orsel::Ending::kFailed && outcome.failedCall != orsel::Operation::kSetAreaInfos)
    Say(console, texts::kSetupLeftPartWay);
  return status;
}

// Change mode: a configured drive whose erase controls are available.
OrExit<orsel::Done> RefuseUnlessChangeable(Console& console, const settings::SettingsStart& start) {
  if (start.form.InitialMode() || !start.form.PasswordAndEraseAvailable()) {
    Say(console, texts::kNoProtectedArea);
    return orsel::ExitStatus::kRefused;
  }
  return orsel::Done{};
}

orsel::ExitStatus ChangePassword(const Request& request, Console& console, settings::SettingsStart& start) {
  if (const OrExit<orsel::Done> changeable = RefuseUnlessChangeable(console, start); !changeable)
    return changeable.Error();
  settings::SettingsForm& form = start.form;
  if (form.Level2PasswordSet()) {
    Say(console, settings::kLevel2PasswordRefusalText);
    return orsel::ExitStatus::kRefused;
  }
  // The erase controls untouched: the drive's period goes back as it was
  // read, and the dialog's OK waits while they show one they do not take.
  // No password is asked for a change that cannot be made.
  if (!form.PeriodValid()) {
    Say(console, texts::kDrivePeriodNotShown);
    return orsel::ExitStatus::kRefused;
  }
  orsel::SecretText current;
  orsel::SecretText password;
  orsel::SecretText confirmation;
  for (auto [prompt, secret] :
       {std::pair{texts::kCurrentPasswordPrompt, &current}, std::pair{texts::kNewPasswordPrompt, &password},
        std::pair{texts::kConfirmPasswordPrompt, &confirmation}}) {
    if (const OrExit<orsel::Done> read = ReadPassword(console, prompt, *secret); !read) return read.Error();
  }
  const auto limit = static_cast<uint8_t>(*request.retryLimit);
  if (!settings::CanChangePassword(current.View(), password.View(), confirmation.View(), limit)) {
    Say(console, texts::kPasswordsDiffer);
    return orsel::ExitStatus::kUsage;
  }
  form.PasswordChangeChosen(std::move(current), std::move(password), limit);
  if (!form.OkAllowed()) {
    Say(console, texts::kDrivePeriodNotShown);
    return orsel::ExitStatus::kRefused;
  }
  return Conclude(console, settings::Ok(form, DriveOf(start)));
}

orsel::ExitStatus SetErasePeriod(const Request& request, Console& console, settings::SettingsStart& start) {
  if (const OrExit<orsel::Done> changeable = RefuseUnlessChangeable(console, start); !changeable)
    return changeable.Error();
  settings::SettingsForm& form = start.form;
  form.ChooseErasePeriod(ChosenOf(*request.period));
  if (!form.OkAllowed()) return orsel::ExitStatus::kUsage;
  return Conclude(console, settings::Ok(form, DriveOf(start)));
}

orsel::ExitStatus Reset(const Request& request, Console& console, settings::SettingsStart& start) {
  const orsel::AskUser ask = [&](const orsel::Notice& question) {
    if (request.yes) return orsel::Answer::kYes;
    const std::optional<bool> answer = console.Confirm(question.text);
    if (!answer) {
      Say(console, texts::kNoConfirmation);
      return orsel::Answer::kCannotAsk;
    }
    return *answer ? orsel::Answer::kYes : orsel::Answer::kNo;
  };
  const orsel::SequenceOutcome outcome = settings::Reset(start.form, DriveOf(start), ask);
  const orsel::ExitStatus status = Conclude(console, outcome);
  // The one refusal of a reset: a drive with a password that is not unlocked.
  if (outcome.ending == orsel::Ending::kRefused) Say(console, texts::kResetNeedsUnlock);
  return status;
}

orsel::ExitStatus SetClock(Console& console, settings::SettingsStart& start) {
  // No clock ticks here: the clock start-up read stands for what a tick saw.
  start.form.ClockTickSaw(start.time && start.time->ClockInvalid());
  return Conclude(console, settings::SetClock(start.form, DriveOf(start), console.Now()));
}

orsel::ExitStatus AsSettings(const Request& request, Console& console) {
  std::optional<single_copy::InstanceLock> instanceLock;
  OrExit<settings::SettingsStart> started = StartAsSettings(request, console, instanceLock);
  if (!started) return started.Error();
  settings::SettingsStart& start = *started;
  switch (request.command) {
    case Command::kSetup:
      return Setup(request, console, start);
    case Command::kChangePassword:
      return ChangePassword(request, console, start);
    case Command::kSetErasePeriod:
      return SetErasePeriod(request, console, start);
    case Command::kSetClock:
      return SetClock(console, start);
    case Command::kReset:
      return Reset(request, console, start);
    default:
      break;
  }
  return orsel::ExitStatus::kUsage;
}

}  // namespace

// A library call failed: where the cause is a drive folder the library
// refuses for being open to others, its bare error number would not say so.
orsel::ExitStatus NamingARefusedFolder(orsel::ExitStatus status, Console& console) {
  if (status != orsel::ExitStatus::kRefused) return status;
  if (const std::optional<single_copy::RefusedFolder> folder = single_copy::RefusedDriveFolder())
    console.Message(settings::SingleCopyRefusal(folder->path.string(), EPERM, FolderFaultOf(folder->fault)));
  return status;
}

orsel::ExitStatus RunCommand(const Request& request, Console& console) {
  // The check answers even a value out of range by its own convention.
  if (request.command == Command::kCheck) return Check(request, console);
  // The values' ranges first: nothing is asked of the drive for a request
  // that cannot be carried out.
  if (request.retryLimit) {
    if (const OrExit<orsel::Done> checked = CheckRetryLimit(console, *request.retryLimit); !checked)
      return checked.Error();
  }
  if (request.period) {
    if (const OrExit<orsel::Done> checked = CheckPeriod(console, *request.period); !checked)
      return checked.Error();
  }
  if (request.tries && (*request.tries < 1 || *request.tries > kMaxTries))
    return RefuseValue(console, texts::kBadTries);
  if (request.timeoutSeconds && *request.timeoutSeconds > kMaxTimeoutSeconds)
    return RefuseValue(console, texts::kBadTimeout);
  switch (request.command) {
    case Command::kStatus:
      return NamingARefusedFolder(Status(request, console), console);
    case Command::kUnlock:
      return NamingARefusedFolder(Unlock(request, console), console);
    case Command::kList:
      return NamingARefusedFolder(List(request, console), console);
    case Command::kRemind:
      return Remind(request, console);
    case Command::kWatch:
      return Watch(request, console);
    case Command::kMetrics:
      return Metrics(request, console);
    case Command::kNone:
      return orsel::ExitStatus::kUsage;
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
    case Command::kMetrics:
      return Translate(texts::kMetricsHelp);
    case Command::kCheck:
      return Translate(texts::kCheckHelp);
  }
  return Translate(texts::kProgramHelp);
}

}  // namespace cli
