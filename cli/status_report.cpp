/*
 * Turns drive data that has already been read into a report: a status or a list, as translated
 * lines for people or as JSON with fixed words for scripts. Nothing here talks to a drive; the
 * builders take filled structs and return one finished string. Text and JSON share the helpers of
 * the unnamed namespace, so both give the same lock state number. SizesAddUp has to pass before a
 * table's sizes are printed, because Bytes multiplies unchecked. The JSON is put together by hand,
 * so each builder places its own commas and brackets.
 */
#include "cli/status_report.h"

#include <cstdio>
#include <optional>

#include "auth/rules/remaining_time.h"
#include "base/time_units.h"
#include "cli/texts.h"
#include "device/device_clock.h"
#include "settings/rules/area_list.h"

namespace cli {

namespace {

// The phrase for people; LockStateName gives the word for scripts. Both switches group the states
// alike, so a new state needs a case in both. A value that matches no case ends at the unknown
// text.
orsel::SourceText LockStateMeaning(orsel::LockState state) {
  switch (state) {
    case orsel::LockState::kUnsecured:
    case orsel::LockState::kKeyPending:
      return texts::kLockStateNoAuthentication;
    case orsel::LockState::kLevel2Locked:
      return texts::kLockStateLevel2Locked;
    case orsel::LockState::kLocked:
      return texts::kLockStateLocked;
    case orsel::LockState::kUnlocked:
      return texts::kLockStateUnlocked;
    case orsel::LockState::kLost:
      return texts::kLockStateLost;
    case orsel::LockState::kOtherLocked6:
    case orsel::LockState::kOtherLocked7:
      break;
  }
  return texts::kLockStateUnknown;
}

std::string Line(orsel::SourceText label, const std::string& value) {
  return Translate(label) + value + "\n";
}

// Exact to the second, whatever wrote the period: the dialog's controls round
// it to what they can hold, a report must not. The remaining time's units,
// those that are zero left out.
std::string ErasePeriodText(uint32_t seconds) {
  // Zero has to be caught first: every unit below would be left out and the text would be empty.
  if (seconds == 0) return Translate(texts::kEraseOff);
  const uint32_t days = seconds / orsel::kSecondsPerDay;
  // % and / bind alike, from left to right, so this is the rest of the day divided by an hour.
  // 100000 seconds give 1 day, 13600 / 3600 = 3 hours, 2800 / 60 = 46 minutes and 40 seconds.
  const uint32_t hours = seconds % orsel::kSecondsPerDay / orsel::kSecondsPerHour;
  const uint32_t minutes = seconds % orsel::kSecondsPerHour / orsel::kSecondsPerMinute;
  const uint32_t rest = seconds % orsel::kSecondsPerMinute;
  std::vector<std::string> parts;
  if (days != 0) parts.push_back(orsel::TrCount(texts::kDays, days));
  if (hours != 0) parts.push_back(orsel::TrCount(texts::kHours, hours));
  if (minutes != 0) parts.push_back(orsel::TrCount(texts::kMinutes, minutes));
  if (rest != 0) parts.push_back(orsel::TrCount(texts::kSeconds, rest));
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : " ") + part;
  return text;
}

// The drive clock in local time with its offset, as ISO 8601; none when the
// dialogs could not show it either.
std::optional<std::string> IsoDriveClock(const orsel::TimeStatus& time, std::time_t now) {
  // Asked before the fields are used, with the same function StatusText uses, so a clock shown
  // there as a failure is null in the JSON.
  if (time.ClockInvalid() || orsel::FormatDeviceClock(time, now).failure) return std::nullopt;
  std::tm utc{};
  utc.tm_year = time.Year() - 1900;
  utc.tm_mon = time.Month() - 1;
  utc.tm_mday = time.Day();
  utc.tm_hour = time.Hour();
  utc.tm_min = time.Minute();
  utc.tm_sec = time.Second();
  // timegm takes the fields as UTC. mktime would take them as local time, and the instant would be
  // off by the zone's offset.
  const std::time_t instant = timegm(&utc);
  std::tm local{};
  char text[40];
  // localtime_r gives null for a year it cannot hold, strftime 0 for a text that does not fit.
  // With a four-digit year the text takes 24 characters and the NUL.
  if (localtime_r(&instant, &local) == nullptr ||
      std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local) == 0)
    return std::nullopt;
  std::string iso(text);
  iso.insert(iso.size() - 2, ":");  // +0900 -> +09:00
  return iso;
}

std::string JsonString(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass as control
    // characters below.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20) {
      char escaped[8];
      // NOLINTNEXTLINE(cert-err33-c): the buffer holds the longest text this format can give
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

const char* Bool(bool value) {
  return value ? "true" : "false";
}

// Only for sizes SizesAddUp let through, which fit.
std::string Bytes(uint64_t sectors) {
  // The largest total SizesAddUp lets through, 2^43 - 1 sectors, stays just under 2^52 bytes,
  // which JSON readers that keep numbers as doubles still hold exactly.
  return std::to_string(sectors * 512);
}

std::string LockStateJson(orsel::LockState state) {
  return "\"lockState\":" + std::to_string(static_cast<unsigned>(state)) +
         ",\"lockStateName\":" + JsonString(LockStateName(state));
}

// The number tells apart states that share a phrase, such as kUnsecured and kKeyPending.
std::string LockStateText(orsel::LockState state) {
  return std::to_string(static_cast<unsigned>(state)) + " (" + Translate(LockStateMeaning(state)) + ")";
}

}  // namespace

// A code without a word keeps its value in two hex digits, so 10 would read 0x0a.
std::string AreaTypeWord(uint8_t type) {
  switch (type) {
    case orsel::AreaEntry::kNormalArea:
      return "normal";
    case orsel::AreaEntry::kProtectedArea:
      return "protected";
    default:
      break;
  }
  char text[8];
  // NOLINTNEXTLINE(cert-err33-c): the buffer holds the longest text this format can give
  std::snprintf(text, sizeof text, "0x%02x", unsigned{type});
  return text;
}

const char* LockStateName(orsel::LockState state) {
  switch (state) {
    case orsel::LockState::kUnsecured:
    case orsel::LockState::kKeyPending:
      return "open";
    case orsel::LockState::kLevel2Locked:
      return "level2-locked";
    case orsel::LockState::kLocked:
      return "locked";
    case orsel::LockState::kUnlocked:
      return "unlocked";
    case orsel::LockState::kLost:
      return "lost";
    case orsel::LockState::kOtherLocked6:
    case orsel::LockState::kOtherLocked7:
      break;
  }
  return "unknown";
}

bool SizesAddUp(const orsel::AreaTable& areas) {
  // The largest total whose megabytes fit the library's 32 bits; its bytes fit 64.
  constexpr uint64_t kMaxSectors = (uint64_t{1} << 43) - 1;
  const uint64_t total = areas.TotalSectors();
  // One sector more would be 2^43 / 2048 = 2^32 megabytes, which needs a 33rd bit.
  if (total > kMaxSectors) return false;
  uint64_t used = 0;
  for (std::size_t i = 0; i < areas.ListedEntryCount(); ++i) {
    const orsel::AreaEntry entry = areas.Entry(i);
    // The count of an unallocated entry is a marker, not a size, so it must stay out of the sum.
    if (entry.IsUnallocated()) continue;
    // Compares with what is left instead of adding first, so a huge count cannot wrap the sum.
    // With a total of 1000, areas of 600 and 401 are refused because only 400 are left; used stays
    // within total, so the subtraction cannot wrap either.
    if (entry.SectorCount() > total - used) return false;
    used += entry.SectorCount();
  }
  return true;
}

std::string ListText(const std::vector<ListedDrive>& drives) {
  std::string text;
  for (const ListedDrive& drive : drives) {
    if (!drive.error.empty()) {
      text += std::to_string(drive.index) + "  " + drive.error + "\n";
      continue;
    }
    text += std::to_string(drive.index) + "  " + LockStateText(drive.status.LockState()) + "  " +
            settings::TotalCapacityText(drive.areas) + "\n";
  }
  return text;
}

std::string ListJson(const std::vector<ListedDrive>& drives) {
  std::string json = "{\"formatVersion\":" + std::to_string(kJsonFormatVersion) + ",\"drives\":[";
  for (std::size_t i = 0; i < drives.size(); ++i) {
    const ListedDrive& drive = drives[i];
    // Written before the error branch, whose continue would skip a comma placed at the end of the
    // loop.
    if (i != 0) json += ",";
    if (!drive.error.empty()) {
      json += "{\"index\":" + std::to_string(drive.index) + ",\"error\":" + JsonString(drive.error) + "}";
      continue;
    }
    json += "{\"index\":" + std::to_string(drive.index) + "," + LockStateJson(drive.status.LockState());
    json += ",\"totalMegabytes\":" + std::to_string(drive.areas.TotalMegabytes());
    json += ",\"totalBytes\":" + Bytes(drive.areas.TotalSectors()) + "}";
  }
  return json + "]}\n";
}

std::string StatusText(const DriveState& drive, std::time_t now) {
  const orsel::LockState state = drive.status.LockState();
  std::string text = Line(texts::kLockStateLabel, LockStateText(state));
  text +=
      Line(texts::kLevel2Label, Translate(drive.status.Level2PasswordSet() ? texts::kSet : texts::kNotSet));
  text += settings::TotalCapacityText(drive.areas) + "\n";
  text += settings::FreeCapacityText(drive.areas) + "\n";
  for (const settings::AreaRow& row : settings::AreaListRows(drive.areas))
    text += row.disk + "  " + row.type + "  " + row.size + "\n";
  const orsel::DeviceClockText clock = orsel::FormatDeviceClock(drive.time, now);
  text += Line(texts::kDriveClockLabel, clock.failure ? orsel::ClockFailureText(*clock.failure) : clock.text);
  text += Line(texts::kErasePeriodLabel, ErasePeriodText(drive.time.ErasePeriodSeconds()));
  if (const std::optional<std::string> remaining = auth::RemainingTimeText(drive.time))
    text += Line(texts::kRemainingLabel, *remaining);
  return text;
}

// What does not apply is null or left out: an unallocated area has no sizes, and a clock that
// cannot be shown is null.
std::string StatusJson(const DriveState& drive, std::time_t now) {
  std::string json = "{\"formatVersion\":" + std::to_string(kJsonFormatVersion) + ",";
  json += LockStateJson(drive.status.LockState());
  json += ",\"level2PasswordSet\":" + std::string(Bool(drive.status.Level2PasswordSet()));
  json += ",\"totalMegabytes\":" + std::to_string(drive.areas.TotalMegabytes());
  json += ",\"totalBytes\":" + Bytes(drive.areas.TotalSectors());
  json += ",\"freeMegabytes\":" + std::to_string(drive.areas.FreeMegabytes());
  json += ",\"freeBytes\":" + Bytes(drive.areas.FreeSectors());
  json += ",\"areas\":[";
  for (std::size_t i = 0; i < drive.areas.ListedEntryCount(); ++i) {
    const orsel::AreaEntry entry = drive.areas.Entry(i);
    if (i != 0) json += ",";
    json += "{\"type\":" + JsonString(AreaTypeWord(entry.AreaType()));
    json += entry.IsUnallocated() ? ",\"unallocated\":true}"
                                  : ",\"megabytes\":" + std::to_string(entry.SizeInMegabytes()) +
                                        ",\"bytes\":" + Bytes(entry.SectorCount()) + "}";
  }
  const std::optional<std::string> clock = IsoDriveClock(drive.time, now);
  // Closes the area list, which the loop leaves open.
  json += "],\"driveClock\":" + (clock ? JsonString(*clock) : std::string("null"));
  json += ",\"clockValid\":" + std::string(Bool(!drive.time.ClockInvalid()));
  const uint32_t period = drive.time.ErasePeriodSeconds();
  json += ",\"erasePeriodSeconds\":" + std::to_string(period);
  // A period of 0 is the erasure turned off; null keeps that apart from a countdown that has
  // reached 0.
  json += ",\"remainingSeconds\":" +
          (period == 0 ? std::string("null") : std::to_string(auth::RemainingSeconds(drive.time)));
  json += ",\"expired\":" + std::string(Bool(drive.time.Expired()));
  return json + "}\n";
}

}  // namespace cli
