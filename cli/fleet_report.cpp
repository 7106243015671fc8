/*
 * Turns drives that have already been read into text, either metrics in the Prometheus format or
 * the output of a monitoring check; nothing here touches a drive. MetricsText runs a table of
 * families over the drives. CheckOutput first resolves the thresholds against each drive's own
 * period, then forms a verdict per drive, and lets the worst one give the status and the first
 * line. Both paths share KeyLost, KeyPresent and Remaining, so a change to one of these changes
 * the metrics and the check together.
 */
#include "cli/fleet_report.h"

#include <algorithm>
#include <array>
#include <functional>
#include <tuple>
#include <utility>

#include "auth/rules/remaining_time.h"
#include "cli/status_report.h"

namespace cli {

namespace {

using orsel::LockState;

// Judges by the lock state alone, and any state but these two counts as holding a key. A period
// that ran out is KeyLost's matter, so callers ask both.
bool KeyPresent(LockState state) {
  return state != LockState::kUnsecured && state != LockState::kLost;
}

// Either sign is enough: an expired period counts as lost even while the lock state still says
// otherwise. Meaningful only for a readable drive, which callers make sure of first.
bool KeyLost(const FleetDrive& drive) {
  return drive.status.LockState() == LockState::kLost || drive.time.Expired();
}

std::string Flag(bool value) {
  return value ? "1" : "0";
}

// A sample's labels after drive="N" (",state=\"locked\"") and its value.
struct Sample {
  std::string labels;
  std::string value;
};
using Samples = std::vector<Sample>;

// One family: its HELP and TYPE, then the samples of each drive that has any.
struct Family {
  const char* name;
  const char* help;
  // An empty result leaves the drive out of the family, which a reader can tell from a value of 0.
  std::function<Samples(const FleetDrive&)> samples;
};

Samples One(std::string value) {
  return {{"", std::move(value)}};
}

// Begins with a comma because DriveLabels puts it straight after the drive label. Only the value
// is escaped, so the name must already be a valid label name.
std::string Label(const char* name, std::string_view value) {
  return std::string(",") + name + "=\"" + EscapeLabelValue(value) + "\"";
}

// "normal:536870912,protected:536870912": each listed area's type and bytes
// in order, "unallocated" for an area without sectors. Only for a table whose
// sizes add up, which fit.
std::string Layout(const orsel::AreaTable& areas) {
  if (areas.FirstEntryUnallocated()) return "unallocated";
  std::string layout;
  for (std::size_t i = 0; i < areas.ListedEntryCount(); ++i) {
    const orsel::AreaEntry entry = areas.Entry(i);
    if (!layout.empty()) layout += ",";
    // Sectors are counted in 512 bytes: 1048576 of them give 536870912.
    layout +=
        AreaTypeWord(entry.AreaType()) + ":" +
        (entry.IsUnallocated() ? std::string("unallocated") : std::to_string(entry.SectorCount() * 512));
  }
  return layout;
}

// The words of orsel status --json, each once, in the order of the states.
constexpr const char* kStateNames[] = {"open", "level2-locked", "locked", "unlocked", "lost", "unknown"};

std::string DriveLabels(uint32_t index, const std::string& more) {
  return "{drive=\"" + EscapeLabelValue(std::to_string(index)) + "\"" + more + "}";
}

// The help text goes in unescaped, so it must hold no line break or backslash.
std::string Header(const char* name, const char* help) {
  return std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " gauge\n";
}

// The seconds the drive counts down, as it reads them, while erasure is on.
std::optional<uint32_t> Remaining(const FleetDrive& drive) {
  // Nothing, rather than 0, when erasure is off: 0 would mean that the time has run out.
  if (!drive.readable || drive.time.ErasePeriodSeconds() == 0) return std::nullopt;
  return auth::RemainingSeconds(drive.time);
}

// Ranks the statuses for choosing the worst drive, apart from their values as exit statuses. An
// unreadable drive (1) stands behind a warning (2), so it does not hide a countdown that is known
// to be short.
int Severity(CheckStatus status) {
  switch (status) {
    case CheckStatus::kCritical:
      return 3;
    case CheckStatus::kWarning:
      return 2;
    case CheckStatus::kUnknown:
      return 1;
    case CheckStatus::kOk:
      break;
  }
  return 0;
}

// Printable ASCII only, so that the plugin's first line stays one line.
std::string Printable(std::string_view text) {
  std::string printable;
  // Works byte by byte, so a two-byte UTF-8 character becomes two question marks, and a line break
  // becomes one. Bytes from 0x80 up fail the test whether char is signed or not.
  for (char c : text) printable += (c >= 0x20 && c < 0x7f) ? c : '?';
  return printable;
}

// Seconds left while the key can still be erased: none while erasure is
// off or once the key is lost, when nothing counts down any more.
std::optional<uint32_t> Countdown(const FleetDrive& drive) {
  if (KeyLost(drive)) return std::nullopt;
  return Remaining(drive);
}

}  // namespace

// These words are label values that queries may match, so renaming one breaks them. The switch has
// no default, which lets the compiler warn of a new failure; left out, it would read as
// time_read_error.
const char* ReadFailureName(ReadFailure failure) {
  switch (failure) {
    case ReadFailure::kNoHandle:
      return "no_handle";
    case ReadFailure::kStatusRead:
      return "status_read_error";
    case ReadFailure::kAreaRead:
      return "area_read_error";
    case ReadFailure::kAreaTableDamaged:
      return "area_table_damaged";
    case ReadFailure::kTimeRead:
      break;
  }
  return "time_read_error";
}

// Escapes the three characters the text format reserves in a label value. One pass over the input,
// so a backslash added here is not escaped again.
std::string EscapeLabelValue(std::string_view value) {
  std::string escaped;
  for (char c : value) {
    if (c == '\\') {
      escaped += "\\\\";
    } else if (c == '"') {
      escaped += "\\\"";
    } else if (c == '\n') {
      escaped += "\\n";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// Goes family by family and then drive by drive, because the format wants all lines of a family
// together under its header.
std::string MetricsText(uint32_t attached, const std::vector<FleetDrive>& drives, std::time_t now) {
  const Family families[] = {
      {"orsel_drive_readable",
       "Whether the drive's status, area table and time status could be read (1) or not (0, with the "
       "reason).",
       [](const FleetDrive& d) {
         // The failure counts only for an unreadable drive: ReadDrive leaves its last step's value
         // in place even when all went well.
         if (d.readable) return One("1");
         return Samples{{Label("reason", ReadFailureName(d.failure)), "0"}};
       }},
      {"orsel_drive_info",
       "What tells the drive apart now: its capacity in bytes and its areas' types and bytes.",
       [](const FleetDrive& d) {
         // The value is always 1 and the labels carry the information, so a changed layout shows
         // up as a new series.
         return Samples{{Label("capacity_bytes", std::to_string(d.areas.TotalSectors() * 512)) +
                             Label("layout", Layout(d.areas)),
                         "1"}};
       }},
      {"orsel_drive_lock_state",
       "The drive's lock state: 0 or 1 open, 2 level-2 locked, 3 locked, 4 unlocked, 5 lost, 6 or 7 other.",
       [](const FleetDrive& d) { return One(std::to_string(static_cast<unsigned>(d.status.LockState()))); }},
      {"orsel_drive_state",
       "The drive's lock state as a state set: 1 for the state it is in, 0 for the others.",
       [](const FleetDrive& d) {
         const std::string_view current = LockStateName(d.status.LockState());
         Samples samples;
         // Each word appears once although two lock states can share one, as 0 and 1 share open; a
         // repeated word would give the same series twice. A locked drive gets six samples, 1 for
         // locked and 0 for the other five. A word LockStateName returns but this list lacks would
         // leave every sample at 0.
         for (const char* name : kStateNames)
           samples.push_back({Label("state", name), Flag(current == name)});
         return samples;
       }},
      {"orsel_drive_key_present",
       "Whether the drive holds a key that erasure can take (lock state 1-4, 6, 7).",
       [](const FleetDrive& d) { return One(Flag(KeyPresent(d.status.LockState()) && !KeyLost(d))); }},
      {"orsel_drive_lost",
       "Whether the drive has lost its key for good (lock state 5, or its period ran out).",
       [](const FleetDrive& d) { return One(Flag(KeyLost(d))); }},
      {"orsel_drive_level2_password_set", "Whether a level-2 password is set on the drive.",
       [](const FleetDrive& d) { return One(Flag(d.status.Level2PasswordSet())); }},
      {"orsel_drive_erase_period_seconds",
       "The drive's automatic-erasure period: it erases its key when not accessed for so long; 0 is off.",
       [](const FleetDrive& d) { return One(std::to_string(d.time.ErasePeriodSeconds())); }},
      {"orsel_drive_erase_remaining_seconds",
       "Seconds left before the drive erases its key unless it is accessed; absent while erasure is off or "
       "the key "
       "is lost.",
       [](const FleetDrive& d) {
         const std::optional<uint32_t> left = Countdown(d);
         // Left out rather than written as 0, which an alert would take for a key about to be
         // erased.
         return left ? One(std::to_string(*left)) : Samples{};
       }},
      // A reader that stops hearing from us still sees the deadline come
      // nearer, where a count of seconds left would stand still.
      {"orsel_drive_erase_deadline_timestamp_seconds",
       "When the drive erases its key unless it is accessed before, in seconds since the epoch; absent while "
       "erasure is off or the key is lost.",
       [now](const FleetDrive& d) {
         const std::optional<uint32_t> left = Countdown(d);
         // Widened to 64 bits before adding, so the sum cannot wrap at 32: 1000000000 with 86400
         // seconds left gives 1000086400.
         return left ? One(std::to_string(static_cast<int64_t>(now) + *left)) : Samples{};
       }},
  };
  // Stands outside the table since it belongs to no drive, and is written even when there is none.
  std::string text = Header("orsel_drives", "Orsel drives the device library reports on this machine.");
  text += "orsel_drives " + std::to_string(attached) + "\n";
  for (const Family& family : families) {
    // Written even if no drive has a sample for the family.
    text += Header(family.name, family.help);
    for (const FleetDrive& drive : drives) {
      // An unreadable drive has nothing to say but that.
      if (!drive.readable && std::string_view(family.name) != "orsel_drive_readable") continue;
      for (const Sample& sample : family.samples(drive))
        text +=
            std::string(family.name) + DriveLabels(drive.index, sample.labels) + " " + sample.value + "\n";
    }
  }
  return text;
}

const char* CheckStatusWord(CheckStatus status) {
  switch (status) {
    case CheckStatus::kOk:
      return "OK";
    case CheckStatus::kWarning:
      return "WARNING";
    case CheckStatus::kCritical:
      return "CRITICAL";
    case CheckStatus::kUnknown:
      break;
  }
  return "UNKNOWN";
}

// Rounds down to whole minutes: 90061 seconds give 1d 1h 1m, and 59 give 0m. Once there are days
// the hours are shown even when 0, as in 1d 0h 5m.
std::string ShortDuration(uint32_t seconds) {
  const uint32_t days = seconds / orsel::kSecondsPerDay;
  const uint32_t hours = seconds % orsel::kSecondsPerDay / orsel::kSecondsPerHour;
  const uint32_t minutes = seconds % orsel::kSecondsPerHour / orsel::kSecondsPerMinute;
  std::string text;
  if (days != 0) text += std::to_string(days) + "d ";
  if (days != 0 || hours != 0) text += std::to_string(hours) + "h ";
  return text + std::to_string(minutes) + "m";
}

namespace {

// Upper limits for the defaults; ThresholdsFor lowers them for short periods.
constexpr uint32_t kDefaultWarningSeconds = 7 * orsel::kSecondsPerDay;
constexpr uint32_t kDefaultCriticalSeconds = orsel::kSecondsPerDay;

std::string ThresholdText(const TimeLeftThreshold& threshold) {
  return threshold.percent ? std::to_string(threshold.amount) + "%" : ShortDuration(threshold.amount);
}

uint32_t SecondsOf(const TimeLeftThreshold& threshold, uint32_t periodSeconds) {
  if (!threshold.percent) return threshold.amount;
  // The product needs 64 bits: 75 percent of 63072000 seconds passes through 4730400000, beyond 32
  // bits, before the division brings it to 47304000. Fractions of a second are dropped.
  return static_cast<uint32_t>(uint64_t{periodSeconds} * threshold.amount / 100);
}

// The label holds spaces, so it is quoted. A drive 0 with an hour left of 30 days gives 'drive 0
// remaining'=3600s;604800:;86400:;0;2592000.
std::string Perfdata(uint32_t index, uint32_t left, const DriveThresholds& thresholds, uint32_t period) {
  // "N:" is the plugins' range for "alert below N"; the period is the most a drive can have left.
  return "'drive " + std::to_string(index) + " remaining'=" + std::to_string(left) + "s;" +
         std::to_string(thresholds.warningSeconds) + ":;" + std::to_string(thresholds.criticalSeconds) +
         ":;0;" + std::to_string(period);
}

}  // namespace

// Resolves the thresholds for one drive's period, or tells why they cannot apply to it. On success
// critical is never above warning, which VerdictOf and the perfdata rely on.
orsel::Result<DriveThresholds, std::string> ThresholdsFor(const CheckThresholds& thresholds,
                                                          uint32_t periodSeconds) {
  const std::array<std::pair<const char*, std::optional<TimeLeftThreshold>>, 2> givens{
      {{"warning", thresholds.warning}, {"critical", thresholds.critical}}};
  for (const auto& [name, given] : givens) {
    // With such a threshold the alert would hardly ever clear, as a drive has at most its whole
    // period left. Percentages are not tested, being shares of the period.
    if (given && !given->percent && given->amount >= periodSeconds)
      return orsel::Result<DriveThresholds, std::string>::Failure(
          std::string(name) + " " + ThresholdText(*given) + " is not below the erase period " +
          ShortDuration(periodSeconds));
  }
  // A period of 30 days gets 7 days and 1 day; one of 2 days gets 1 day and 12 hours, so that a
  // short period does not alert from the start.
  DriveThresholds resolved{
      .warningSeconds = std::min(kDefaultWarningSeconds, periodSeconds / 2),
      .criticalSeconds = std::min(kDefaultCriticalSeconds, periodSeconds / 4),
  };
  if (thresholds.warning) resolved.warningSeconds = SecondsOf(*thresholds.warning, periodSeconds);
  if (thresholds.critical) resolved.criticalSeconds = SecondsOf(*thresholds.critical, periodSeconds);
  if (resolved.criticalSeconds > resolved.warningSeconds) {
    // Both were given, so neither may be moved. With critical 50% and warning 7 days, a period of
    // 30 days fails (15 days against 7), while one of 10 days passes (5 against 7).
    if (thresholds.warning && thresholds.critical)
      return orsel::Result<DriveThresholds, std::string>::Failure(
          "critical " + ThresholdText(*thresholds.critical) + " is above warning " +
          ThresholdText(*thresholds.warning) + " for the erase period " + ShortDuration(periodSeconds));
    // Only one was given, so the default gives way to it. Warning at 12 hours on a 30-day period
    // pulls critical down from 1 day to 12 hours; critical at 10 days lifts warning from 7 days to
    // 10. The two are then equal and VerdictOf goes straight from OK to CRITICAL.
    if (thresholds.warning) {
      resolved.criticalSeconds = resolved.warningSeconds;
    } else {
      resolved.warningSeconds = resolved.criticalSeconds;
    }
  }
  return resolved;
}

// Finds a reversed pair without knowing any period, which works only when both use the same unit.
// Mixed units are left to ThresholdsFor, and equal amounts pass.
std::optional<std::string> ReversedThresholds(const CheckThresholds& thresholds) {
  if (!thresholds.warning || !thresholds.critical) return std::nullopt;
  const TimeLeftThreshold& warning = *thresholds.warning;
  const TimeLeftThreshold& critical = *thresholds.critical;
  if (warning.percent != critical.percent || critical.amount <= warning.amount) return std::nullopt;
  return "critical " + ThresholdText(critical) + " is above warning " + ThresholdText(warning);
}

// True exactly where VerdictOf goes on to compare with the thresholds, so the two must change
// together. Remaining is tested for being there, not for its value: a drive with 0 seconds left
// still counts down.
bool CountsDown(const FleetDrive& drive) {
  return drive.readable && !KeyLost(drive) && Remaining(drive) && KeyPresent(drive.status.LockState());
}

DriveVerdict VerdictOf(const FleetDrive& drive, const DriveThresholds& thresholds) {
  // The drive answered, and what it says is that its layout cannot be right.
  if (!drive.readable) {
    if (drive.failure == ReadFailure::kAreaTableDamaged)
      return {CheckStatus::kCritical, "area table damaged", std::nullopt};
    return {CheckStatus::kUnknown, "cannot be read", std::nullopt};
  }
  // No countdown where there is no key to erase.
  if (KeyLost(drive)) return {CheckStatus::kCritical, "key lost", std::nullopt};
  const std::optional<uint32_t> left = Remaining(drive);
  if (!left) return {CheckStatus::kOk, "erasure off", std::nullopt};
  if (!KeyPresent(drive.status.LockState())) return {CheckStatus::kOk, "no key to erase", std::nullopt};
  const std::string reason = "key erased in " + ShortDuration(*left);
  // Critical comes first, as a time below it is also below warning. The comparison is strict, like
  // the perfdata ranges: with critical at 86400, exactly 86400 left is not yet critical and 86399
  // is.
  if (*left < thresholds.criticalSeconds) return {CheckStatus::kCritical, reason, left};
  if (*left < thresholds.warningSeconds) return {CheckStatus::kWarning, reason, left};
  return {CheckStatus::kOk, reason, left};
}

// Settles the thresholds before looking at the drives, so a contradiction in them is reported even
// with no drive attached. The wanted number only words the message for an empty list; the caller
// has already chosen the drives.
CheckReport CheckOutput(const std::vector<FleetDrive>& drives, const CheckThresholds& thresholds,
                        std::optional<uint32_t> wanted) {
  if (const std::optional<std::string> reversed = ReversedThresholds(thresholds))
    return {CheckStatus::kUnknown, CheckUnknownLine(*reversed)};
  if (drives.empty()) {
    const std::string none =
        wanted ? "no drive " + std::to_string(*wanted) : std::string("no drive attached");
    return {CheckStatus::kCritical, "ORSEL CRITICAL - " + none + "\n"};
  }
  // Runs parallel to the drives by index. Drives that do not count down keep their initial entry,
  // which neither VerdictOf nor the perfdata reads.
  std::vector<DriveThresholds> limits(drives.size());
  for (std::size_t i = 0; i < drives.size(); ++i) {
    if (!CountsDown(drives[i])) continue;
    const auto resolved = ThresholdsFor(thresholds, drives[i].time.ErasePeriodSeconds());
    // One drive the thresholds do not fit ends the whole check as UNKNOWN, before any verdict is
    // formed.
    if (!resolved)
      return {CheckStatus::kUnknown,
              CheckUnknownLine("drive " + std::to_string(drives[i].index) + ": " + resolved.Error())};
    limits[i] = *resolved;
  }
  std::vector<DriveVerdict> verdicts;
  verdicts.reserve(drives.size());
  for (std::size_t i = 0; i < drives.size(); ++i) verdicts.push_back(VerdictOf(drives[i], limits[i]));
  // Worse first: severity, then less time left (none last), then the lower number.
  const auto rank = [&](std::size_t i) {
    // The smallest tuple is the worst. Drive 1, critical with 3 hours left, is (-3, 10800, false,
    // 1) and comes before drive 0, warning with 2 days left, (-2, 172800, false, 0). The third
    // field tells a real UINT32_MAX from no time at all. A lost key has no time left to show, so a
    // critical countdown is named ahead of it.
    return std::make_tuple(-Severity(verdicts[i].status), verdicts[i].remainingSeconds.value_or(UINT32_MAX),
                           !verdicts[i].remainingSeconds, drives[i].index);
  };
  std::size_t worst = 0;
  for (std::size_t i = 1; i < drives.size(); ++i) {
    if (rank(i) < rank(worst)) worst = i;
  }
  const CheckStatus status = verdicts[worst].status;
  std::string line = std::string("ORSEL ") + CheckStatusWord(status) + " - drive " +
                     std::to_string(drives[worst].index) + ": " + verdicts[worst].reason;
  if (drives.size() > 1) {
    const auto others = std::count_if(verdicts.begin(), verdicts.end(),
                                      [](const DriveVerdict& v) { return v.status != CheckStatus::kOk; });
    line += " (" + std::to_string(drives.size()) + " drives";
    // The count includes the drive already named, hence one less: of three drives with one
    // critical and one warning, the line ends in (3 drives, 1 more not OK).
    if (status != CheckStatus::kOk && others > 1) line += ", " + std::to_string(others - 1) + " more not OK";
    line += ")";
  }
  std::string perfdata;
  std::string drivesText;
  for (std::size_t i = 0; i < drives.size(); ++i) {
    drivesText += "drive " + std::to_string(drives[i].index) + ": " + CheckStatusWord(verdicts[i].status) +
                  " - " + verdicts[i].reason + "\n";
    if (!verdicts[i].remainingSeconds) continue;
    // The bar parts the text from the perfdata and comes once, before the first entry; later
    // entries are set apart by a space.
    perfdata += perfdata.empty() ? " | " : " ";
    perfdata += Perfdata(drives[i].index, *verdicts[i].remainingSeconds, limits[i],
                         drives[i].time.ErasePeriodSeconds());
  }
  // The perfdata has to stay on the first line. The lines per drive follow it in the order given,
  // not by severity.
  return {status, line + perfdata + "\n" + drivesText};
}

std::string CheckUnknownLine(std::string_view why) {
  // The line break is added after Printable, which would replace it. CheckDeadline copies such a
  // line into 64 bytes; its longest, for 86400 seconds, takes 40, so a longer prefix has to keep
  // within that.
  return "ORSEL UNKNOWN - " + Printable(why) + "\n";
}

}  // namespace cli
