/*
 * Fixes how the lock byte, at offset 33 of the status record, is decoded and how a logout changes
 * it. The low three bits are the lock state and bit 6 tells whether a level 2 password is set. The
 * tests write raw bytes into the record and read them back through the accessors, so they depend
 * on the offset as well as on the masks.
 */
#include "device/device_status.h"

#include <gtest/gtest.h>

namespace orsel {
namespace {

DeviceStatus WithLockByte(uint8_t lockByte) {
  DeviceStatus status;
  status.data()[33] = lockByte;
  return status;
}

TEST(DeviceStatusTest, LockStateAndLevel2BitComeFromByte33) {
  struct Case {
    uint8_t lockByte;
    uint8_t lockState;
    bool level2PasswordSet = false;
  };
  // 0xBC is 1011 1100: the low bits 100 give state 4, bit 6 is clear, and the other set bits are
  // ignored. 0xFD is 1111 1101: the low bits 101 give state 5 and bit 6 is set.
  for (const Case& c : {Case{.lockByte = 0x00, .lockState = 0}, Case{.lockByte = 0x03, .lockState = 3},
                        Case{.lockByte = 0x47, .lockState = 7, .level2PasswordSet = true},
                        Case{.lockByte = 0xBC, .lockState = 4},
                        Case{.lockByte = 0x40, .lockState = 0, .level2PasswordSet = true},
                        Case{.lockByte = 0xFD, .lockState = 5, .level2PasswordSet = true}}) {
    SCOPED_TRACE(testing::Message() << "lockByte 0x" << std::hex << int{c.lockByte});
    const DeviceStatus status = WithLockByte(c.lockByte);
    EXPECT_EQ(status.LockByte(), c.lockByte);
    EXPECT_EQ(status.LockState(), LockState{c.lockState});
    EXPECT_EQ(status.Level2PasswordSet(), c.level2PasswordSet);
  }
}

TEST(DeviceStatusTest, NeighbouringBytesDoNotLeakIntoTheLockState) {
  DeviceStatus status;
  // With all bits set on both sides, an accessor reading the wrong offset would no longer see
  // zero.
  status.data()[32] = 0xFF;
  status.data()[34] = 0xFF;
  EXPECT_EQ(status.LockState(), LockState::kUnsecured);
  EXPECT_FALSE(status.Level2PasswordSet());
}

TEST(DeviceStatusTest, LogoutClearsBits0And2SetsBit1AndKeepsTheRest) {
  struct Case {
    uint8_t before;
    uint8_t after;
  };
  // For 0xFD, clearing bits 0 and 2 gives 0xF8 and setting bit 1 gives 0xFA. The low three bits
  // thus end as 010 whatever they were, while 0x45 becomes 0x42 and keeps its bit 6.
  for (const Case& c : {Case{0x04, 0x02}, Case{0x07, 0x02}, Case{0x00, 0x02}, Case{0x45, 0x42},
                        Case{0xFD, 0xFA}, Case{0xB9, 0xBA}}) {
    SCOPED_TRACE(testing::Message() << "lockByte 0x" << std::hex << int{c.before});
    DeviceStatus status = WithLockByte(c.before);
    // A mark outside the lock byte, which the logout must leave alone.
    status.data()[0] = 0x5A;
    status.MarkLoggedOut();
    EXPECT_EQ(status.LockByte(), c.after);
    EXPECT_EQ(status.LockState(), LockState::kLevel2Locked);
    EXPECT_EQ(status.data()[0], 0x5A);
  }
}

}  // namespace
}  // namespace orsel
