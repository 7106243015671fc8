// Validation of the area entries sent by SetAreaInfos.
#include <vector>

#include "vdrive_fixture.h"

namespace orsel::vdrive::testing {
namespace {

using AreaLayoutTest = VirtualDriveTest;

// Sends area tables to a virtual drive of 1000 sectors and reads them back. Entries packs a list
// of areas into the bytes ORSEL_SetAreaInfos takes; one test expects each layout to come back byte
// for byte, the other expects a refusal, the matching error record and an unchanged table. Both
// search for devices before asking for handle 0.
constexpr uint64_t kSectors = 1000;

struct Area {
  uint8_t type;
  uint64_t start;
  uint64_t count;
};

// An entry is 20 bytes: type at 0, start at 4 and count at 12, both 64-bit big-endian. Bytes 1 to
// 3 stay zero, and the second entry's start lies at byte 24.
std::vector<uint8_t> Entries(const std::vector<Area>& areas) {
  std::vector<uint8_t> bytes(areas.size() * 20);
  for (std::size_t i = 0; i < areas.size(); ++i) {
    bytes[i * 20] = areas[i].type;
    PutBigEndian(std::span(bytes).subspan(i * 20 + 4, 8), areas[i].start);
    PutBigEndian(std::span(bytes).subspan(i * 20 + 12, 8), areas[i].count);
  }
  return bytes;
}

// Fills both limits exactly: 25 entries, where 26 are refused below, and 25 * 40 = 1000 sectors.
std::vector<Area> TwentyFiveAreas() {
  std::vector<Area> areas;
  for (uint64_t i = 0; i < 25; ++i) areas.push_back({0x00, i * 40, 40});
  return areas;
}

TEST_F(AreaLayoutTest, ValidLayoutsAreStoredAsSent) {
  CreateDrive("drive", kSectors);
  ASSERT_EQ(ORSEL_SearchDevices(), 1u);
  const ORSEL_HANDLE h = ORSEL_GetDeviceHandle(0);
  const std::vector<std::vector<Area>> layouts = {
      {{0x00, 0, 500}, {0x40, 500, 500}},
      {{0x40, 999, 1}},
      {{0x00, 600, 400}, {0x40, 0, 600}},  // out of order, touching
      TwentyFiveAreas(),
  };
  for (const auto& layout : layouts) {
    const auto entries = Entries(layout);
    ASSERT_NE(ORSEL_SetAreaInfos(h, entries.data(), static_cast<uint32_t>(entries.size()), 0), 0);
    const auto table = AreaTable(h);
    // The length field leaves out its own two bytes: 10 more header bytes plus 40 for two areas
    // give 50.
    EXPECT_EQ((GetField<0, 2>(table)), 10 + entries.size());
    EXPECT_EQ(table[3], layout.size());
    EXPECT_TRUE(std::equal(entries.begin(), entries.end(), table.begin() + 12));
  }
}

TEST_F(AreaLayoutTest, InvalidLayoutsAreRefusedAndTheOldOneKept) {
  CreateDrive("drive", kSectors);
  ASSERT_EQ(ORSEL_SearchDevices(), 1u);
  const ORSEL_HANDLE h = ORSEL_GetDeviceHandle(0);
  const auto before = AreaTable(h);
  struct Case {
    const char* what;
    std::vector<uint8_t> entries;
    DriveError expected;
  };
  auto partial = Entries({{0x00, 0, 10}});
  partial.pop_back();
  // 500 + 501 ends one sector past the capacity. 10 + (2^64 - 6) wraps to 4 in 64 bits, so a check
  // on the plain sum would take it for a small area.
  const std::vector<Case> cases = {
      {"nothing", {}, sense::kParameterListLengthError},
      {"not whole entries", partial, sense::kParameterListLengthError},
      {"26 entries", Entries(std::vector<Area>(26, Area{0x00, 0, 1})), sense::kParameterListLengthError},
      {"beyond capacity", Entries({{0x00, 500, 501}}), sense::kInvalidFieldInParameterList},
      {"start beyond capacity", Entries({{0x00, 1001, 1}}), sense::kInvalidFieldInParameterList},
      {"wrapping around", Entries({{0x00, 10, ~uint64_t{0} - 5}}), sense::kInvalidFieldInParameterList},
      {"empty area", Entries({{0x00, 0, 0}}), sense::kInvalidFieldInParameterList},
      {"unallocated entry", Entries({{0x00, 0, ~uint64_t{0}}}), sense::kInvalidFieldInParameterList},
      {"overlapping", Entries({{0x00, 0, 500}, {0x40, 499, 501}}), sense::kInvalidFieldInParameterList},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ORSEL_SetAreaInfos(h, c.entries.data(), static_cast<uint32_t>(c.entries.size()), 0), 0);
    EXPECT_EQ(LastError(h), SenseRecord(c.expected));
    EXPECT_EQ(AreaTable(h), before);
  }
}

}  // namespace
}  // namespace orsel::vdrive::testing
