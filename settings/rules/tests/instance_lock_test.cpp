// The single-copy lock of Settings between real processes: which copies keep
// each other away (those on one drive folder, whoever started them), that
// the lock goes with its process, and that it leaves nothing in a home.
#include "settings/rules/instance_lock.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "settings/rules/testing/lock_holder_process.h"

namespace settings::testing {
namespace {

namespace fs = std::filesystem;

struct Copy {
  std::vector<std::string> environment;
  std::optional<uid_t> asUser;
};

Copy As(std::vector<std::string> environment, std::optional<uid_t> user = std::nullopt) {
  return Copy{std::move(environment), user};
}

struct PairCase {
  const char* what;
  Copy first;
  Copy second;
  const char* secondState;
};

// Homes and drive folders of their own, in a folder every user may search.
class InstanceLockTest : public ::testing::Test {
 protected:
  InstanceLockTest() {
    char pattern[] = "/tmp/orsel-lock-test-XXXXXX";
    root_ = mkdtemp(pattern);
    chmod(root_.c_str(), 0755);
    for (const char* dir : {"home-a", "home-b", "drives", "other-drives"}) fs::create_directory(root_ / dir);
    fs::create_directory_symlink(root_ / "drives", root_ / "link");
  }
  ~InstanceLockTest() override { fs::remove_all(root_); }

  std::string At(const std::string& relative) const { return (root_ / relative).string(); }

  void ExpectPair(const PairCase& c) {
    SCOPED_TRACE(c.what);
    LockHolderProcess first(c.first.environment, c.first.asUser);
    ASSERT_EQ(first.State(), "held");
    LockHolderProcess second(c.second.environment, c.second.asUser);
    EXPECT_EQ(second.State(), c.secondState);
  }

  fs::path root_;
};

TEST_F(InstanceLockTest, CopiesOnOneDriveFolderKeepEachOtherAwayWhateverTheirHome) {
  const std::string homeA = "HOME=" + At("home-a");
  const std::string homeB = "HOME=" + At("home-b");
  const std::string drives = "ORSEL_VDRIVE_DIR=" + At("drives");
  const PairCase cases[] = {
      {"one folder, two homes", As({homeA, drives}), As({homeB, drives}), "another copy"},
      {"one folder through a link, with a slash", As({homeA, drives}),
       As({homeB, "ORSEL_VDRIVE_DIR=" + At("link/")}), "another copy"},
      {"one folder not made yet, spelled two ways", As({homeA, "ORSEL_VDRIVE_DIR=" + At("drives/new")}),
       As({homeB, "ORSEL_VDRIVE_DIR=" + At("home-b/../drives/./new/")}), "another copy"},
      {"two folders, one home", As({homeA, drives}), As({homeA, "ORSEL_VDRIVE_DIR=" + At("other-drives")}),
       "held"},
      {"the default folders of two homes", As({homeA}), As({homeB}), "held"},
      {"the default folder of a home, named by the state home", As({homeA}),
       As({homeB, "XDG_STATE_HOME=" + At("home-a/.local/state")}), "another copy"},
  };
  for (const PairCase& c : cases) ExpectPair(c);

  // Nothing was left in either home, during or after.
  EXPECT_TRUE(fs::is_empty(At("home-a")));
  EXPECT_TRUE(fs::is_empty(At("home-b")));
}

TEST_F(InstanceLockTest, TheLockGoesWithItsProcessHoweverItEnds) {
  const std::vector<std::string> environment = {"HOME=" + At("home-a"), "ORSEL_VDRIVE_DIR=" + At("drives")};
  LockHolderProcess crashed(environment);
  ASSERT_EQ(crashed.State(), "held");
  crashed.Kill();
  LockHolderProcess ended(environment);
  EXPECT_EQ(ended.State(), "held");
  ended.Stop();
  LockHolderProcess next(environment);
  EXPECT_EQ(next.State(), "held");
}

TEST_F(InstanceLockTest, RootForAUserAndThatUserKeepEachOtherAway) {
  const passwd* account = getpwnam("nobody");
  if (geteuid() != 0 || account == nullptr) GTEST_SKIP() << "needs root and the account nobody";
  const uid_t user = account->pw_uid;
  const std::string userHome = std::string("HOME=") + account->pw_dir;
  const std::string forUser = "PKEXEC_UID=" + std::to_string(user);
  const std::string sudoForUser = "SUDO_UID=" + std::to_string(user);
  const Copy userCopy = As({userHome}, user);
  const Copy rootCopy = As({"HOME=/root", forUser});
  const Copy sudoCopy = As({"HOME=/root", sudoForUser});

  const std::string shared = At("drives");
  const std::string owned = At("other-drives");
  ASSERT_EQ(chown(owned.c_str(), user, account->pw_gid), 0);
  const PairCase cases[] = {
      {"the user, then root under pkexec", userCopy, rootCopy, "another copy"},
      {"root under pkexec, then the user", rootCopy, userCopy, "another copy"},
      {"the user, then root under sudo", userCopy, sudoCopy, "another copy"},
      {"root for the user, and root for itself", rootCopy, As({"HOME=/root"}), "held"},
      // The folder's owner runs Settings on it: root's copy keeps away.
      {"the owner of a named folder, then root", As({"ORSEL_VDRIVE_DIR=" + owned}, user),
       As({"ORSEL_VDRIVE_DIR=" + owned}), "another copy"},
      // Anyone can bind an abstract name: a user who is neither root, nor
      // the folder's owner nor the one root acts for does not keep root away.
      {"a stranger on root's folder, then root", As({"ORSEL_VDRIVE_DIR=" + shared}, user),
       As({"ORSEL_VDRIVE_DIR=" + shared}), "not held"},
  };
  for (const PairCase& c : cases) ExpectPair(c);
}

}  // namespace
}  // namespace settings::testing
