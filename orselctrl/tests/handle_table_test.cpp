// Handles: one per listed drive while it stays listed, released when a
// search no longer lists it, and a number never given twice.
#include "handle_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace orsel::vdrive {
namespace {

TEST(HandleTableTest, ADriveKeepsItsHandleWhileSearchesListIt) {
  HandleTable table;
  const DriveId first{"/drives", "a"}, second{"/drives", "b"}, third{"/other", "a"};
  EXPECT_FALSE(table.Searched());
  EXPECT_EQ(table.TakeListing({first, second}), 2u);
  EXPECT_TRUE(table.Searched());
  EXPECT_EQ(table.Listed(1), second);
  EXPECT_EQ(table.Listed(2), std::nullopt);
  const uint32_t a = table.HandleFor(first);
  const uint32_t b = table.HandleFor(second);
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(table.HandleFor(first), a);
  EXPECT_EQ(table.Drive(b), second);
  EXPECT_EQ(table.Drive(0), std::nullopt);
  EXPECT_EQ(table.KindOf(0), HandleTable::Kind::kUnknown);
  EXPECT_EQ(table.KindOf(99), HandleTable::Kind::kUnknown);

  // Listed again, in another order and with a newcomer: the same handles.
  table.TakeListing({third, second, first});
  EXPECT_EQ(table.HandleFor(first), a);
  EXPECT_EQ(table.HandleFor(second), b);
  EXPECT_EQ(table.Listed(0), third);

  EXPECT_EQ(table.LastFailure(a), DriveError{});
  table.RecordFailure(a, DriveError::Errno(EIO));
  table.RecordFailure(99, DriveError::Errno(EIO));
  EXPECT_EQ(table.LastFailure(a), DriveError::Errno(EIO));
  EXPECT_EQ(table.LastFailure(b), DriveError{});
  EXPECT_EQ(table.LastFailure(99), std::nullopt);
}

// A drive gone at a search loses its handle for good: the number is
// released, and the drive that appears again by that name gets a new one.
TEST(HandleTableTest, ADriveNoLongerListedIsReleasedAndItsNumberNeverReturns) {
  HandleTable table;
  const DriveId first{"/drives", "a"}, second{"/drives", "b"};
  table.TakeListing({first, second});
  const uint32_t a = table.HandleFor(first);
  const uint32_t b = table.HandleFor(second);
  table.TakeListing({second});
  EXPECT_EQ(table.KindOf(a), HandleTable::Kind::kReleased);
  EXPECT_EQ(table.Drive(a), std::nullopt);
  EXPECT_EQ(table.LastFailure(a), std::nullopt);
  EXPECT_EQ(table.KindOf(b), HandleTable::Kind::kLive);

  table.TakeListing({first, second});
  const uint32_t again = table.HandleFor(first);
  EXPECT_NE(again, 0u);
  EXPECT_NE(again, a);
  EXPECT_NE(again, b);
  EXPECT_EQ(table.Drive(a), std::nullopt) << "the old number reaches nothing";
  EXPECT_EQ(table.Drive(again), first);
}

// Far more drives than any table of old came and went: each still gets a
// handle, none a number given before.
TEST(HandleTableTest, DrivesComingAndGoingAlwaysGetNewHandles) {
  HandleTable table;
  std::set<uint32_t> given;
  for (int round = 0; round < 3000; ++round) {
    const DriveId drive{"/drives", "d" + std::to_string(round)};
    table.TakeListing({drive});
    const uint32_t handle = table.HandleFor(drive);
    ASSERT_NE(handle, 0u) << "round " << round;
    ASSERT_TRUE(given.insert(handle).second) << "number " << handle << " given twice";
  }
}

}  // namespace
}  // namespace orsel::vdrive
