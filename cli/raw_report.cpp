/*
 * Renders library records as text where the hex comes straight from the bytes and the words beside
 * it from the record's accessors, so a disagreement between the two shows. Each public function
 * builds a dump over one record, claims its fields in the order they lie in memory, and finishes
 * it. The dump's offset ties the calls together: a field given the wrong length shifts those after
 * it. The helpers that name a code return a suffix with its own leading space, or an empty string,
 * so callers append them unconditionally.
 */
#include "cli/raw_report.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <utility>

#include "cli/status_report.h"

namespace cli {

namespace {

constexpr std::size_t kBytesPerLine = 16;
// Two digits a byte and a space between bytes: 16 * 3 - 1 = 47 columns.
constexpr std::size_t kHexWidth = kBytesPerLine * 3 - 1;
constexpr uint64_t kSectorsPerMegabyte = 2048;

// `digits` is the least width, not a limit: Hex(0x21, 4) is "0021", while a longer value keeps its
// digits. It must stay below 12 to fit the buffer.
std::string Hex(unsigned value, int digits) {
  char text[12];
  // NOLINTNEXTLINE(cert-err33-c): the buffer holds the longest text this format can give
  std::snprintf(text, sizeof text, "%0*x", digits, value);
  return text;
}

std::string Byte(uint8_t value) {
  return "0x" + Hex(value, 2);
}

// A record walked field by field from its first byte, so that no byte can be
// skipped or shown twice; what no field claims is shown as reserved.
class RecordDump {
 public:
  // The dump keeps only a view of the bytes, so the record must outlive it.
  RecordDump(std::string_view name, std::span<const uint8_t> bytes, std::string_view after = {})
      : bytes_(bytes) {
    text_ = std::string(name) + " (" + std::to_string(bytes.size()) + " bytes)" + std::string(after) + "\n";
  }

  // The next `length` bytes and what the programs read in them.
  void Field(std::size_t length, std::string_view meaning) {
    // Keeps the walk inside the record: a field that runs past the end is cut, and one that starts
    // at the end prints no line.
    length = std::min(length, bytes_.size() - offset_);
    // A field of 33 bytes at offset 0 gives lines of 16, 16 and 1 bytes, at 0000, 0010 and 0020.
    for (std::size_t line = 0; line < length; line += kBytesPerLine) {
      const std::size_t start = offset_ + line;
      std::string hex;
      for (std::size_t i = start; i < offset_ + std::min(length, line + kBytesPerLine); ++i)
        hex += (hex.empty() ? "" : " ") + Hex(bytes_[i], 2);
      text_ += Hex(static_cast<unsigned>(start), 4) + "  " + hex;
      // Padding lines the meanings up: one byte is 2 characters, so 47 - 2 + 2 = 47 spaces follow.
      // A line's hex has at most 47 characters, so the unsigned subtraction cannot wrap.
      if (line == 0) text_ += std::string(kHexWidth - hex.size() + 2, ' ') + std::string(meaning);
      text_ += "\n";
    }
    offset_ += length;
  }
  void Reserved(std::size_t length) { Field(length, "reserved"); }

  // Only for a dump that is done with, since the text is moved out of it. A record longer than the
  // fields claimed still shows its tail.
  std::string Finish() && {
    if (offset_ < bytes_.size()) Reserved(bytes_.size() - offset_);
    return std::move(text_);
  }

 private:
  std::span<const uint8_t> bytes_;
  std::size_t offset_ = 0;
  std::string text_;
};

// Rounds down: 5000 sectors read " (2 MB)", and fewer than 2048 read " (0 MB)".
std::string Megabytes(uint64_t sectors) {
  return " (" + std::to_string(sectors / kSectorsPerMegabyte) + " MB)";
}

const char* AreaTypeName(uint8_t type) {
  switch (type) {
    case orsel::AreaEntry::kNormalArea:
      return " (normal)";
    case orsel::AreaEntry::kProtectedArea:
      return " (protected)";
    default:
      break;
  }
  return "";
}

// The SCSI sense keys by their standard names.
std::string SenseKeyName(uint8_t key) {
  static constexpr std::array<const char*, 16> kNames{"NO SENSE",
                                                      "RECOVERED ERROR",
                                                      "NOT READY",
                                                      "MEDIUM ERROR",
                                                      "HARDWARE ERROR",
                                                      "ILLEGAL REQUEST",
                                                      "UNIT ATTENTION",
                                                      "DATA PROTECT",
                                                      "BLANK CHECK",
                                                      "VENDOR SPECIFIC",
                                                      "COPY ABORTED",
                                                      "ABORTED COMMAND",
                                                      "",
                                                      "VOLUME OVERFLOW",
                                                      "MISCOMPARE",
                                                      "COMPLETED"};
  // Key 0x0C has an empty slot and a key above 0x0F has none; both leave the hex value to stand
  // alone.
  if (key >= kNames.size() || *kNames.at(key) == '\0') return "";
  return std::string(" (") + kNames.at(key) + ")";
}

// The additional sense codes a drive of ours answers with.
std::string AdditionalSenseName(uint8_t asc, uint8_t ascq) {
  static constexpr std::array<std::pair<uint16_t, const char*>, 9> kNames{{
      {0x0400, "LOGICAL UNIT NOT READY, CAUSE NOT REPORTABLE"},
      {0x1A00, "PARAMETER LIST LENGTH ERROR"},
      {0x2400, "INVALID FIELD IN CDB"},
      {0x2600, "INVALID FIELD IN PARAMETER LIST"},
      {0x2C00, "COMMAND SEQUENCE ERROR"},
      {0x3A00, "MEDIUM NOT PRESENT"},
      {0x7400, "SECURITY ERROR"},
      {0x7440, "AUTHENTICATION FAILED"},
      {0x7471, "LOGICAL UNIT ACCESS NOT AUTHORIZED"},
  }};
  // The pair is looked up as one number, asc in the high byte: 0x74 and 0x40 make 0x7440, giving "
  // (74h/40h: AUTHENTICATION FAILED)".
  const auto code = static_cast<uint16_t>((asc << 8) | ascq);
  for (const auto& [known, name] : kNames) {
    if (known == code) return " (" + Hex(asc, 2) + "h/" + Hex(ascq, 2) + "h: " + name + ")";
  }
  return "";
}

std::string ErrorCodeText(uint32_t code) {
  std::string text = "errorCode = " + std::to_string(code);
  if (code == 0) return text + " (none: the sense bytes tell)";
  // The code is taken as an errno value: 13 becomes "EACCES". The bound keeps the cast to int in
  // range, and a number the C library has no name for is shown bare.
  const char* name = code <= 0x7FFF ? strerrorname_np(static_cast<int>(code)) : nullptr;
  return text + (name != nullptr ? std::string(" (") + name + ")" : "") + ", host byte order";
}

}  // namespace

std::string RawDeviceStatus(const orsel::DeviceStatus& status) {
  RecordDump dump("DeviceStatus", status.Bytes());
  // Puts the lock byte at offset 33, so its line starts with 0021.
  dump.Reserved(33);
  const orsel::LockState state = status.LockState();
  dump.Field(1, "lockByte = " + Byte(status.LockByte()) + ": lockState = " +
                    std::to_string(static_cast<unsigned>(state)) + " (" + LockStateName(state) +
                    "), level2PasswordSet = " + (status.Level2PasswordSet() ? "1" : "0"));
  return std::move(dump).Finish();
}

std::string RawAreaTable(const orsel::AreaTable& table) {
  RecordDump dump("AreaTable", table.Bytes());
  const std::size_t listed = table.ListedEntryCount();
  dump.Field(2, "dataLength = " + std::to_string(table.DataLength()) +
                    " (entries listed: " + std::to_string(listed) + ")");
  dump.Reserved(1);
  dump.Field(1, "entryCount = " + std::to_string(table.EntryCount()));
  dump.Field(8, "totalSectors = " + std::to_string(table.TotalSectors()) + Megabytes(table.TotalSectors()));
  // Goes through every slot, listed or not, to keep the offsets running; the bound also keeps
  // Entry() below kMaxEntries whatever count the table claims.
  for (std::size_t i = 0; i < orsel::AreaTable::kMaxEntries; ++i) {
    const std::string name = "entry[" + std::to_string(i) + "]";
    if (i >= listed) {
      dump.Field(orsel::AreaEntry::kSize, name + ", not listed");
      continue;
    }
    // The fields of a listed entry add up to 1 + 1 + 2 + 8 + 8 = 20 bytes and must match
    // AreaEntry::kSize, which an unlisted slot takes in one piece. With 12 bytes ahead of the
    // entries, entry[1] starts at 32, shown as 0020.
    const orsel::AreaEntry entry = table.Entry(i);
    dump.Field(1, name + " areaType = " + Byte(entry.AreaType()) + AreaTypeName(entry.AreaType()));
    dump.Field(1, name + " areaFlags = " + Byte(entry.AreaFlags()));
    dump.Field(2, name + " reserved");
    dump.Field(8, name + " startLba = " + std::to_string(entry.StartLba()));
    dump.Field(8, name + " sectorCount = " +
                      (entry.IsUnallocated()
                           ? std::string("unallocated")
                           : std::to_string(entry.SectorCount()) + Megabytes(entry.SectorCount())));
  }
  return std::move(dump).Finish();
}

std::string RawTimeStatus(const orsel::TimeStatus& time) {
  RecordDump dump("TimeStatus", time.Bytes());
  dump.Field(1, "timeFlags = " + Byte(time.TimeFlags()) + ": clockInvalid = " +
                    (time.ClockInvalid() ? "1" : "0") + ", expired = " + (time.Expired() ? "1" : "0"));
  dump.Reserved(1);
  dump.Field(2, "year = " + std::to_string(time.Year()) + " (drive clock, UTC)");
  dump.Field(1, "month = " + std::to_string(time.Month()));
  dump.Field(1, "day = " + std::to_string(time.Day()));
  dump.Field(1, "hour = " + std::to_string(time.Hour()));
  dump.Field(1, "minute = " + std::to_string(time.Minute()));
  dump.Field(1, "second = " + std::to_string(time.Second()));
  // The second is at offset 8, so these nine bytes bring elapsedSeconds to offset 18, shown as
  // 0012.
  dump.Reserved(9);
  dump.Field(4, "elapsedSeconds = " + std::to_string(time.ElapsedSeconds()));
  const uint32_t period = time.ErasePeriodSeconds();
  dump.Field(4, "erasePeriodSeconds = " + std::to_string(period) + (period == 0 ? " (off)" : ""));
  return std::move(dump).Finish();
}

std::string RawErrorInfo(const orsel::ErrorInfo& error, std::string_view call) {
  RecordDump dump("ErrorInfo", error.Bytes(), " of the failed " + std::string(call));
  dump.Field(4, ErrorCodeText(error.ErrorCode()));
  dump.Field(1, "senseKey = " + Byte(error.SenseKey()) + SenseKeyName(error.SenseKey()));
  dump.Field(1, "asc = " + Byte(error.Asc()));
  // The name stands on the ascq line because it belongs to both codes together.
  dump.Field(1, "ascq = " + Byte(error.Ascq()) + AdditionalSenseName(error.Asc(), error.Ascq()));
  return std::move(dump).Finish();
}

}  // namespace cli
