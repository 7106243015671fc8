// Root acting for a user: the user's file-system ids and groups on this thread
// during the folder work, root's own again after it, whatever the work answered.
#include "folder_identity.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace orsel::vdrive {
namespace {

// The comparison goes member by member and the group list is compared in order, so both sides must
// hold it sorted.
struct Credentials {
  uid_t fsuid = 0;
  gid_t fsgid = 0;
  std::vector<gid_t> groups;
  bool operator==(const Credentials&) const = default;
};

Credentials Current() {
  Credentials now;
  // Linux has no call that just reads these ids. Setting the invalid id -1 changes nothing and
  // returns the current one.
  now.fsuid = static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1)));
  now.fsgid = static_cast<gid_t>(setfsgid(static_cast<gid_t>(-1)));
  // Asked with size 0, getgroups only returns the count. The second call fills the list.
  now.groups.resize(static_cast<std::size_t>(getgroups(0, nullptr)));
  now.groups.resize(
      static_cast<std::size_t>(getgroups(static_cast<int>(now.groups.size()), now.groups.data())));
  std::sort(now.groups.begin(), now.groups.end());
  return now;
}

TEST(FolderIdentityTest, UserRightsDuringTheWorkOwnRightsAfter) {
  if (geteuid() != 0) GTEST_SKIP() << "only root acts for a user";
  const ActingUser user{65534, 65533, {65533, 65532}, "/nonexistent"};
  const Credentials before = Current();
  // If the ids were equal already, the test could not tell a switch from none.
  ASSERT_NE(before.fsuid, user.uid);
  // The identity must be restored on both paths, and the error must come through unchanged in
  // kind: present only when the work fails.
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "work that fails" : "work that succeeds");
    Credentials during;
    const MaybeError error = FolderIdentity(user).Run([&]() -> MaybeError {
      during = Current();
      if (fails) return DriveError::Errno(EIO);
      return std::nullopt;
    });
    EXPECT_EQ(error.has_value(), fails);
    EXPECT_EQ(during, (Credentials{user.uid, user.gid, {65532, 65533}}));
    EXPECT_EQ(Current(), before);
  }
}

TEST(FolderIdentityTest, OwnRightsForNoUser) {
  const Credentials before = Current();
  Credentials during;
  // Without a user nothing is switched, so this test needs no root.
  EXPECT_FALSE(FolderIdentity().Run([&]() -> MaybeError {
    during = Current();
    return std::nullopt;
  }));
  EXPECT_EQ(during, before);
}

}  // namespace
}  // namespace orsel::vdrive
