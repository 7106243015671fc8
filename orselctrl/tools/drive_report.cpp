/*
 * Turns one DriveReport into a string, either padded "label: value" lines for a reader or a single
 * JSON object for a program. Both formatters read the same state and time and share the helpers in
 * the unnamed namespace, so a change to the sense or clock text shows in both. Neither writes to
 * the reported state. The text form puts values into words and drops details that do not apply,
 * while the JSON form keeps raw numbers and has the same keys for every drive.
 */
#include "drive_report.h"

#include <cstdio>
#include <sstream>

#include "civil_time.h"
#include "virtual_drive.h"

namespace orsel::vdrive {
namespace {

std::string Hex2(uint8_t value) {
  char text[3];
  // NOLINTNEXTLINE(cert-err33-c): the buffer holds the longest text this format can give
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

// Gives the same KK-AA-QQ form that `--sense` takes: key 0x05 with 0x74 and 0x40 becomes
// "05-74-40".
std::string SenseText(const DriveError& error) {
  return Hex2(error.senseKey) + "-" + Hex2(error.asc) + "-" + Hex2(error.ascq);
}

// Adds the surrounding quotes itself, so callers must not. Bytes from 0x20 up, apart from the
// quote and the backslash, pass unchanged, which keeps UTF-8 names readable.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      // NOLINTNEXTLINE(cert-err33-c): the buffer holds the longest text this format can give
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

const char* Bool(bool value) {
  return value ? "true" : "false";
}

// Serves the text report only; JSON gives the bare number. The switch has no default label, so a
// compiler can warn when an enumerator is added. The last two cases, and a value outside the
// enumeration, end at the plain "locked".
std::string LockStateMeaning(LockState lockState) {
  switch (lockState) {
    case LockState::kUnsecured:
      return "no key";
    case LockState::kKeyPending:
      return "key set, not yet in force";
    case LockState::kLevel2Locked:
      return "locked, level-2 password";
    case LockState::kLocked:
      return "locked, level-1 password";
    case LockState::kUnlocked:
      return "unlocked";
    case LockState::kLost:
      return "lost";
    case LockState::kOtherLocked6:
    case LockState::kOtherLocked7:
      break;
  }
  return "locked";
}

// The unallocated test comes first, so the type of such an entry is not looked at. A type without
// a word of its own is shown in hexadecimal with a trailing h.
std::string AreaKind(const AreaEntryRecord& area) {
  if (area.IsUnallocated()) return "unallocated";
  if (area.AreaType() == 0x00) return "normal";
  if (area.AreaType() == AreaEntryRecord::kProtectedArea) return "protected";
  return "type " + Hex2(area.AreaType()) + "h";
}

// The drive's clock is the given time plus a stored offset: now 1000 with offset -100 gives second
// 900, shown as 1970-01-01T00:15:00Z. It does not look at clockValid, so callers test that first.
std::string ClockText(const DriveState& state, int64_t now) {
  const CivilTime t = CivilTimeAt(now + state.clockOffset);
  char text[32];
  // NOLINTNEXTLINE(cert-err33-c): the buffer holds the longest text this format can give
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

// VirtualDrive takes a state it may change and the report's state is const, so the question is put
// to a copy.
uint32_t Elapsed(const DriveReport& report) {
  DriveState copy = report.state;
  return VirtualDrive(copy, report.now).ElapsedSeconds();
}

}  // namespace

std::string FormatReportText(const DriveReport& report) {
  const DriveState& s = report.state;
  std::ostringstream out;
  // Each label is padded to 19 characters so the values line up; a new one needs the same width.
  // WireValue goes through unsigned because a byte-sized integer would be streamed as a character,
  // not as digits.
  out << "drive:             " << report.name << "\n"
      << "file:              " << report.path.string() << "\n"
      << "lock state:        " << unsigned{WireValue(s.lockState)} << " (" << LockStateMeaning(s.lockState)
      << ")\n"
      << "level-2 password:  " << (s.level2PasswordSet ? "set" : "not set") << "\n"
      << "total sectors:     " << s.totalSectors << "\n";
  // Areas count from Disk1. Only the first row carries the label, later rows carry 19 spaces, and
  // a drive with no area entries gets no row at all.
  for (std::size_t i = 0; i < s.areas.size(); ++i) {
    const auto& area = s.areas[i];
    out << (i == 0 ? "areas:             " : "                   ") << "Disk" << i + 1 << " "
        << AreaKind(area);
    if (!area.IsUnallocated())
      out << ", start " << area.StartLba() << ", " << area.SectorCount() << " sectors";
    out << "\n";
  }
  out << "encryption:        " << (s.encryption ? "on" : "off") << "\n"
      << "key:               " << (s.HasKey() ? "present" : "none") << "\n"
      << "retry limit:       " << unsigned{s.retryLimit} << "\n"
      << "failed attempts:   " << s.failedAttempts << "\n"
      << "erase period:      " << s.erasePeriodSeconds << " s" << (s.erasePeriodSeconds == 0 ? " (off)" : "")
      << "\n"
      << "idle-lock period:  " << s.idleLockPeriodSeconds << " s\n"
      << "elapsed:           " << Elapsed(report) << " s\n"
      << "expired:           " << (s.expired ? "yes" : "no") << "\n"
      << "clock:             " << (s.clockValid ? ClockText(s, report.now) : "invalid") << "\n";
  for (const auto& failure : s.scriptedFailures) {
    out << "scripted failure:  " << OperationName(failure.operation) << ", ";
    // Zero skipped calls is the usual case and is left out. With after 2, remaining 1 and error 5
    // the line reads "after 2 calls, 1 more, error 5".
    if (failure.after != 0) out << "after " << failure.after << " calls, ";
    // A non-zero errorCode selects the number, and zero means the sense bytes count. ParseFail
    // refuses `--error 0` for this reason: it would be shown as sense data.
    out << failure.remaining << " more, "
        << (failure.error.errorCode != 0 ? "error " + std::to_string(failure.error.errorCode)
                                         : "sense " + SenseText(failure.error))
        << (report.scriptedFailuresLive ? "" : " (acted on by test builds only)") << "\n";
  }
  return out.str();
}

std::string FormatReportJson(const DriveReport& report) {
  const DriveState& s = report.state;
  std::ostringstream out;
  out << "{\n"
      << "  \"name\": " << JsonString(report.name) << ",\n"
      << "  \"path\": " << JsonString(report.path.string()) << ",\n"
      << "  \"lockState\": " << unsigned{WireValue(s.lockState)} << ",\n"
      << "  \"level2PasswordSet\": " << Bool(s.level2PasswordSet) << ",\n"
      << "  \"totalSectors\": " << s.totalSectors << ",\n"
      << "  \"areas\": [";
  // The separator goes before each element, not after it, so the last one leaves no trailing
  // comma, which JSON forbids.
  for (std::size_t i = 0; i < s.areas.size(); ++i) {
    const auto& area = s.areas[i];
    out << (i == 0 ? "\n" : ",\n") << "    {\"allocated\": " << Bool(!area.IsUnallocated())
        << ", \"areaType\": " << unsigned{area.AreaType()}
        << ", \"areaFlags\": " << unsigned{area.AreaFlags()} << ", \"startLba\": " << area.StartLba()
        << ", \"sectorCount\": " << area.SectorCount() << "}";
  }
  // An empty list closes on the same line as "[]"; otherwise the bracket gets its own line. A
  // clock that is not valid becomes null instead of a string, so a consumer must accept both.
  out << (s.areas.empty() ? "],\n" : "\n  ],\n") << "  \"encryption\": " << Bool(s.encryption) << ",\n"
      << "  \"keyPresent\": " << Bool(s.HasKey()) << ",\n"
      << "  \"retryLimit\": " << unsigned{s.retryLimit} << ",\n"
      << "  \"failedAttempts\": " << s.failedAttempts << ",\n"
      << "  \"erasePeriodSeconds\": " << s.erasePeriodSeconds << ",\n"
      << "  \"idleLockPeriodSeconds\": " << s.idleLockPeriodSeconds << ",\n"
      << "  \"elapsedSeconds\": " << Elapsed(report) << ",\n"
      << "  \"expired\": " << Bool(s.expired) << ",\n"
      << "  \"clockInvalid\": " << Bool(!s.clockValid) << ",\n"
      << "  \"clock\": " << (s.clockValid ? JsonString(ClockText(s, report.now)) : "null") << ",\n"
      << "  \"scriptedFailures\": [";
  // Both errorCode and sense are written for each failure, unlike in the text form. A consumer
  // should look at errorCode first and use sense only when it is zero.
  for (std::size_t i = 0; i < s.scriptedFailures.size(); ++i) {
    const auto& failure = s.scriptedFailures[i];
    out << (i == 0 ? "\n" : ",\n")
        << "    {\"operation\": " << JsonString(std::string(OperationName(failure.operation)))
        << ", \"remaining\": " << failure.remaining << ", \"errorCode\": " << failure.error.errorCode
        << ", \"sense\": " << JsonString(SenseText(failure.error)) << ", \"after\": " << failure.after << "}";
  }
  out << (s.scriptedFailures.empty() ? "]\n" : "\n  ]\n") << "}\n";
  return out.str();
}

}  // namespace orsel::vdrive
