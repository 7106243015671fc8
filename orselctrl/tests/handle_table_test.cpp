// Handles: one per drive for good, and a table that stops growing.
#include "handle_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace orsel::vdrive {
namespace {

TEST(HandleTableTest, OneHandlePerDriveUpToTheCapacity) {
  HandleTable table(2);
  const DriveId first{"/drives", "a"}, second{"/drives", "b"}, third{"/other", "a"};
  const uint32_t a = table.HandleFor(first);
  const uint32_t b = table.HandleFor(second);
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(table.HandleFor(third), 0u) << "a full table hands out no more handles";
  EXPECT_EQ(table.HandleFor(first), a);
  EXPECT_EQ(table.Drive(b), second);
  EXPECT_EQ(table.Drive(0), std::nullopt);
  EXPECT_EQ(table.Drive(3), std::nullopt);

  EXPECT_EQ(table.LastFailure(a), DriveError{});
  table.RecordFailure(a, DriveError::Errno(EIO));
  table.RecordFailure(99, DriveError::Errno(EIO));
  EXPECT_EQ(table.LastFailure(a), DriveError::Errno(EIO));
  EXPECT_EQ(table.LastFailure(b), DriveError{});
  EXPECT_EQ(table.LastFailure(99), std::nullopt);
}

TEST(HandleTableTest, EveryDriveOfAListingLargerThanTheCapacityGetsOne) {
  HandleTable table(2);
  std::vector<uint32_t> handles;
  for (const char* name : {"a", "b", "c", "d"}) handles.push_back(table.HandleFor({"/drives", name}, 4));
  EXPECT_EQ(handles, (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(table.HandleFor({"/drives", "e"}, 4), 0u) << "not one more than listed";
  EXPECT_EQ(table.HandleFor({"/drives", "c"}), 3u);
}

}  // namespace
}  // namespace orsel::vdrive
