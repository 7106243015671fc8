/*
 * Pins the byte layout of TimeStatus from both sides: raw bytes in and accessor values out, then
 * setter values in and the whole buffer out. A set-then-get round trip alone would pass if a
 * setter and its accessor shared the same wrong offset or byte order.
 */
#include "device/time_status.h"

#include <gtest/gtest.h>

namespace orsel {
namespace {

TEST(TimeStatusTest, ReadsEachFieldFromItsBigEndianBytes) {
  TimeStatus status;
  // 0xEE fills the bytes that no accessor covers, so one that strays into them returns a wrong
  // value. The year is 07 DD: 7 * 256 + 221 = 2013.
  const uint8_t raw[TimeStatus::kSize] = {0x00, 0xEE, 0x07, 0xDD, 0x0C, 0x1F, 0x17, 0x3B, 0x3A, 0xEE,
                                          0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0x01, 0x02,
                                          0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFE, 0xEE, 0xEE};
  std::copy(std::begin(raw), std::end(raw), status.data());
  EXPECT_EQ(status.Year(), 2013);
  EXPECT_EQ(status.Month(), 12);
  EXPECT_EQ(status.Day(), 31);
  EXPECT_EQ(status.Hour(), 23);
  EXPECT_EQ(status.Minute(), 59);
  EXPECT_EQ(status.Second(), 58);
  EXPECT_EQ(status.ElapsedSeconds(), 0x01020304u);
  EXPECT_EQ(status.ErasePeriodSeconds(), 0xFFFFFFFEu);
  EXPECT_FALSE(status.ClockInvalid());
  EXPECT_FALSE(status.Expired());
}

TEST(TimeStatusTest, FlagsAreBits6And7OfTheFirstByte) {
  struct Case {
    uint8_t flags;
    bool clockInvalid = false;
    bool expired = false;
  };
  // The last case sets the six other bits and expects both flags false.
  for (const Case& c : {Case{.flags = 0x40, .clockInvalid = true}, Case{.flags = 0x80, .expired = true},
                        Case{.flags = 0xC0, .clockInvalid = true, .expired = true}, Case{.flags = 0x3F}}) {
    SCOPED_TRACE(int{c.flags});
    TimeStatus status;
    status.data()[0] = c.flags;
    status.data()[1] = 0xFF;  // a neighbour that means nothing
    EXPECT_EQ(status.ClockInvalid(), c.clockInvalid);
    EXPECT_EQ(status.Expired(), c.expired);
  }
}

TEST(TimeStatusTest, SettersWriteTheSameBytesTheAccessorsRead) {
  TimeStatus status;
  status.SetTimeFlags(0x80);
  status.SetClock(2013, 5, 1, 0, 3, 7);
  status.SetElapsedSeconds(300);
  status.SetErasePeriodSeconds(2592000);
  // 300 is 0x012C and 2592000 (30 days) is 0x00278D00. The zeros between the fields show that no
  // setter writes outside its own bytes.
  const std::array<uint8_t, TimeStatus::kSize> expected = {0x80, 0,    0x07, 0xDD, 5,    1,    0, 3, 7, 0,
                                                           0,    0,    0,    0,    0,    0,    0, 0, 0, 0,
                                                           0x01, 0x2C, 0x00, 0x27, 0x8D, 0x00, 0, 0};
  EXPECT_EQ(status.Bytes(), expected);
}

}  // namespace
}  // namespace orsel
