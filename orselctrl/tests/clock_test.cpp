// The drive clock: set in UTC, running with the system clock, invalid until set.
#include <vector>

#include "vdrive_fixture.h"

namespace orsel::vdrive::testing {
namespace {

using ClockTest = VirtualDriveTest;

// Sets the drive clock with ORSEL_SetCurrentTime and compares it with the time status record.
// Clock builds the seven bytes sent and DriveClock cuts the same seven out of the record read
// back, so the two compare directly. Bit 0x40 of the record's first byte is set while the clock is
// invalid. Time passes only as the tests move it with AdvanceNow and SetNow.
std::array<uint8_t, 7> Clock(int year, int month, int day, int hour, int minute, int second) {
  std::array<uint8_t, 7> record{};
  SetField<0, 2>(record, static_cast<uint16_t>(year));
  record[2] = static_cast<uint8_t>(month);
  record[3] = static_cast<uint8_t>(day);
  record[4] = static_cast<uint8_t>(hour);
  record[5] = static_cast<uint8_t>(minute);
  record[6] = static_cast<uint8_t>(second);
  return record;
}

std::array<uint8_t, 7> DriveClock(const TimeStatusBytes& record) {
  std::array<uint8_t, 7> clock{};
  std::copy(record.begin() + 2, record.begin() + 9, clock.begin());
  return clock;
}

TEST_F(ClockTest, SetClockReadsBackAndRuns) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  EXPECT_EQ(TimeStatus(h)[0] & 0x40, 0x40);

  // Two seconds before the year ends, so that the first step carries through every field.
  const auto set = Clock(2013, 12, 31, 23, 59, 58);
  ASSERT_NE(ORSEL_SetCurrentTime(h, set.data(), set.size()), 0);
  auto record = TimeStatus(h);
  EXPECT_EQ(record[0] & 0x40, 0);
  EXPECT_EQ(DriveClock(record), set);

  AdvanceNow(2);
  EXPECT_EQ(DriveClock(TimeStatus(h)), Clock(2014, 1, 1, 0, 0, 0));
  // 31 days lead from 1 January to 1 February, and 3661 s are 1 h 1 min 1 s.
  AdvanceNow(31 * 86400 + 3661);
  EXPECT_EQ(DriveClock(TimeStatus(h)), Clock(2014, 2, 1, 1, 1, 1));
}

TEST_F(ClockTest, DriveCreatedWithValidClockKeepsSystemTime) {
  CreateDrive("drive", kDefaultTotalSectors, /*clockValid=*/true);
  ASSERT_EQ(ORSEL_SearchDevices(), 1u);
  const ORSEL_HANDLE h = ORSEL_GetDeviceHandle(0);
  // Moved after the drive was made, so the clock has to follow the system time.
  SetNow(1'367'366'587);  // 2013-05-01 00:03:07 UTC
  const auto record = TimeStatus(h);
  EXPECT_EQ(record[0] & 0x40, 0);
  EXPECT_EQ(DriveClock(record), Clock(2013, 5, 1, 0, 3, 7));
}

TEST_F(ClockTest, LeapDayOfALeapYearIsAccepted) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  // 2000 is a leap year because 400 divides it. 1970-01-01 00:00:00 is the first second accepted;
  // the one before it is refused below.
  for (const auto& clock : {Clock(2012, 2, 29, 12, 0, 0), Clock(2000, 2, 29, 0, 0, 0),
                            Clock(1970, 1, 1, 0, 0, 0), Clock(9999, 12, 31, 23, 59, 59)}) {
    ASSERT_NE(ORSEL_SetCurrentTime(h, clock.data(), clock.size()), 0);
    EXPECT_EQ(DriveClock(TimeStatus(h)), clock);
  }
}

TEST_F(ClockTest, ImpossibleClockIsRefusedAndNothingStored) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  // 1900 is no leap year, as 100 divides it and 400 does not. Hour 24 and second 60 are refused
  // too, so a leap second cannot be set.
  const std::vector<std::array<uint8_t, 7>> bad = {
      Clock(1969, 12, 31, 23, 59, 59), Clock(2013, 0, 1, 0, 0, 0),  Clock(2013, 13, 1, 0, 0, 0),
      Clock(2013, 1, 0, 0, 0, 0),      Clock(2013, 2, 29, 0, 0, 0), Clock(1900, 2, 29, 0, 0, 0),
      Clock(2013, 4, 31, 0, 0, 0),     Clock(2013, 1, 32, 0, 0, 0), Clock(2013, 1, 1, 24, 0, 0),
      Clock(2013, 1, 1, 0, 60, 0),     Clock(2013, 1, 1, 0, 0, 60),
  };
  for (const auto& clock : bad) {
    SCOPED_TRACE(::testing::PrintToString(clock));
    EXPECT_EQ(ORSEL_SetCurrentTime(h, clock.data(), clock.size()), 0);
    EXPECT_EQ(LastError(h), SenseRecord(sense::kInvalidFieldInCdb));
    // No earlier case was accepted either, so the bit would be clear if any of them had stored a
    // clock.
    EXPECT_EQ(TimeStatus(h)[0] & 0x40, 0x40);
  }
}

}  // namespace
}  // namespace orsel::vdrive::testing
