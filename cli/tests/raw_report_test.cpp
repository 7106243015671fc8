// `orsel status --raw`: every byte of a record shown as it came, each field
// beside its bytes with what the programs read in it.
#include "cli/raw_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace cli {
namespace {

// Bytes no two of which are alike, none zero: a byte shown out of place,
// zeroed or left out cannot pass for the right one.
template <class Record>
Record Patterned() {
  Record record;
  for (std::size_t i = 0; i < Record::kSize; ++i) record.data()[i] = static_cast<uint8_t>(0x80 + i * 7 + 1);
  return record;
}

// The bytes a dump shows, read back from its lines in order; each line's
// offset must be where the previous one ended.
std::vector<uint8_t> BytesShown(const std::string& dump) {
  std::vector<uint8_t> bytes;
  std::istringstream lines(dump);
  std::string line;
  std::getline(lines, line);  // the heading
  while (std::getline(lines, line)) {
    EXPECT_GE(line.size(), 6u) << line;
    if (line.size() < 6) break;
    EXPECT_EQ(std::stoul(line.substr(0, 4), nullptr, 16), bytes.size()) << line;
    for (std::size_t at = 6; at + 2 <= line.size() && line[at] != ' '; at += 3) {
      bytes.push_back(static_cast<uint8_t>(std::stoul(line.substr(at, 2), nullptr, 16)));
      if (at + 2 < line.size() && line[at + 2] == ' ' && (at + 3 >= line.size() || line[at + 3] == ' '))
        break;
    }
  }
  return bytes;
}

// The line at `offset` (four hex digits), its bytes and its meaning, the
// padding between them taken as it comes.
std::string LineAt(const std::string& dump, const std::string& offset) {
  std::istringstream lines(dump);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.starts_with(offset + "  ")) return line;
  }
  return "(no line at " + offset + ")";
}

std::string Squeezed(const std::string& line) {
  std::string text;
  for (char c : line) {
    if (c != ' ' || text.empty() || text.back() != ' ') text += c;
  }
  return text;
}

template <class Record>
std::vector<uint8_t> BytesOf(const Record& record) {
  return {record.Bytes().begin(), record.Bytes().end()};
}

struct Case {
  const char* what;
  std::string dump;
  std::vector<uint8_t> bytes;
  std::string heading;
  // "offset bytes meaning", spaces squeezed.
  std::vector<std::string> lines;
};

std::vector<Case> Cases() {
  orsel::DeviceStatus status = Patterned<orsel::DeviceStatus>();
  status.SetLockByte(0xC4);

  orsel::AreaTable table = Patterned<orsel::AreaTable>();
  table.SetDataLength(50);  // two entries listed, the rest as they came
  table.SetEntryCount(2);
  table.SetTotalSectors(4096ull * 2048);
  orsel::AreaEntry normal = Patterned<orsel::AreaEntry>();
  normal.SetAreaType(orsel::AreaEntry::kNormalArea);
  normal.SetAreaFlags(0x41);
  normal.SetStartLba(0);
  normal.SetSectorCount(2048ull * 2048);
  orsel::AreaEntry protectedArea = normal;
  protectedArea.SetAreaType(orsel::AreaEntry::kProtectedArea);
  protectedArea.SetStartLba(2048ull * 2048);
  protectedArea.SetSectorCount(orsel::AreaEntry::kUnallocated);
  table.SetEntry(0, normal);
  table.SetEntry(1, protectedArea);

  orsel::TimeStatus time = Patterned<orsel::TimeStatus>();
  time.SetTimeFlags(0xC1);
  time.SetClock(2026, 12, 16, 7, 30, 5);
  time.SetElapsedSeconds(90061);
  time.SetErasePeriodSeconds(60000);

  orsel::ErrorInfo sense = orsel::ErrorInfo::FromSense(0x05, 0x74, 0x40);
  sense.data()[7] = 0x99;  // reserved, shown all the same

  return {
      {"device status",
       RawDeviceStatus(status),
       BytesOf(status),
       "DeviceStatus (36 bytes)",
       {"0000 81 88 8f 96 9d a4 ab b2 b9 c0 c7 ce d5 dc e3 ea reserved",
        "0010 f1 f8 ff 06 0d 14 1b 22 29 30 37 3e 45 4c 53 5a", "0020 61",
        "0021 c4 lockByte = 0xc4: lockState = 4 (unlocked), level2PasswordSet = 1", "0022 6f 76 reserved"}},
      {"area table",
       RawAreaTable(table),
       BytesOf(table),
       "AreaTable (512 bytes)",
       {"0000 00 32 dataLength = 50 (entries listed: 2)", "0002 8f reserved", "0003 02 entryCount = 2",
        "0004 00 00 00 00 00 80 00 00 totalSectors = 8388608 (4096 MB)",
        "000c 00 entry[0] areaType = 0x00 (normal)", "000d 41 entry[0] areaFlags = 0x41",
        "000e 8f 96 entry[0] reserved", "0010 00 00 00 00 00 00 00 00 entry[0] startLba = 0",
        "0018 00 00 00 00 00 40 00 00 entry[0] sectorCount = 4194304 (2048 MB)",
        "0020 40 entry[1] areaType = 0x40 (protected)", "0022 8f 96 entry[1] reserved",
        "002c ff ff ff ff ff ff ff ff entry[1] sectorCount = unallocated",
        // Not listed: as it came, whatever it would decode to.
        "0034 ed f4 fb 02 09 10 17 1e 25 2c 33 3a 41 48 4f 56 entry[2], not listed", "0044 5d 64 6b 72",
        "01ec f5 fc 03 0a 11 18 1f 26 2d 34 3b 42 49 50 57 5e entry[24], not listed", "01fc 65 6c 73 7a"}},
      {"time status",
       RawTimeStatus(time),
       BytesOf(time),
       "TimeStatus (28 bytes)",
       {"0000 c1 timeFlags = 0xc1: clockInvalid = 1, expired = 1", "0001 88 reserved",
        "0002 07 ea year = 2026 (drive clock, UTC)", "0004 0c month = 12", "0008 05 second = 5",
        "0009 c0 c7 ce d5 dc e3 ea f1 f8 reserved", "0012 00 01 5f cd elapsedSeconds = 90061",
        "0016 00 00 ea 60 erasePeriodSeconds = 60000", "001a 37 3e reserved"}},
      {"sense",
       RawErrorInfo(sense, "ORSEL_Authenticate"),
       BytesOf(sense),
       "ErrorInfo (8 bytes) of the failed ORSEL_Authenticate",
       {"0000 00 00 00 00 errorCode = 0 (none: the sense bytes tell)",
        "0004 05 senseKey = 0x05 (ILLEGAL REQUEST)", "0005 74 asc = 0x74",
        "0006 40 ascq = 0x40 (74h/40h: AUTHENTICATION FAILED)", "0007 99 reserved"}},
  };
}

TEST(RawReport, EveryByteIsShownAsItCameWithTheFieldsBeside) {
  for (const Case& c : Cases()) {
    EXPECT_EQ(c.dump.substr(0, c.dump.find('\n')), c.heading) << c.what;
    EXPECT_EQ(BytesShown(c.dump), c.bytes) << c.what << ":\n" << c.dump;
    for (const std::string& line : c.lines)
      EXPECT_EQ(Squeezed(LineAt(c.dump, line.substr(0, 4))), line) << c.what << ":\n" << c.dump;
    EXPECT_EQ(c.dump.find(" \n"), std::string::npos) << c.what << ": trailing spaces";
  }
}

TEST(RawReport, TheMeaningsStandInOneColumn) {
  const std::string dump = RawTimeStatus(Patterned<orsel::TimeStatus>());
  EXPECT_EQ(LineAt(dump, "0000").find("timeFlags"), LineAt(dump, "0009").find("reserved"));
  EXPECT_EQ(LineAt(dump, "0000").find("timeFlags"), 6 + 16 * 3 - 1 + 2);
}

// The error number in the host's order, and named where the system knows it.
TEST(RawReport, AnErrorNumberIsNamedAndAnUnknownSenseOnlyShown) {
  const std::string code = RawErrorInfo(orsel::ErrorInfo::FromCode(5), "ORSEL_GetAreaInfos");
  EXPECT_EQ(Squeezed(LineAt(code, "0000")).substr(5, 12), "05 00 00 00 ");
  EXPECT_NE(LineAt(code, "0000").find("errorCode = 5 (EIO), host byte order"), std::string::npos) << code;
  const std::string unknown = RawErrorInfo(orsel::ErrorInfo::FromSense(0x0C, 0x99, 0x01), "ORSEL_Logout");
  EXPECT_EQ(Squeezed(LineAt(unknown, "0004")), "0004 0c senseKey = 0x0c");
  EXPECT_EQ(Squeezed(LineAt(unknown, "0006")), "0006 01 ascq = 0x01");
  const std::string huge = RawErrorInfo(orsel::ErrorInfo::FromCode(UINT32_MAX), "ORSEL_Logout");
  EXPECT_EQ(Squeezed(LineAt(huge, "0000")), "0000 ff ff ff ff errorCode = 4294967295, host byte order");
}

}  // namespace
}  // namespace cli
