// The single-copy lock of Settings between real processes: which copies keep
// each other away (those on one drive folder, whoever started them), that
// the lock goes with its process, and that it leaves nothing in a home.
#include "single_copy/instance_lock.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "single_copy/testing/lock_holder_process.h"

namespace single_copy::testing {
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
      // No symlink is followed to the token: no lock, rather than one a link chose.
      {"one folder through a link", As({homeA, drives}), As({homeB, "ORSEL_VDRIVE_DIR=" + At("link/")}),
       "not held"},
      {"one folder not made yet, spelled two ways", As({homeA, "ORSEL_VDRIVE_DIR=" + At("drives/new")}),
       As({homeB, "ORSEL_VDRIVE_DIR=" + At("home-b/../drives/./new/")}), "another copy"},
      {"two folders, one home", As({homeA, drives}), As({homeA, "ORSEL_VDRIVE_DIR=" + At("other-drives")}),
       "held"},
      {"the default folders of two homes", As({homeA}), As({homeB}), "held"},
      {"the default folder of a home, named by the state home", As({homeA}),
       As({homeB, "XDG_STATE_HOME=" + At("home-a/.local/state")}), "another copy"},
  };
  for (const PairCase& c : cases) ExpectPair(c);

  // What is left is each drive folder's token, readable by its owner alone.
  for (const char* folder : {"drives", "drives/new", "other-drives", "home-a/.local/state/orsel/vdrives",
                             "home-b/.local/state/orsel/vdrives"}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(fs::status(At(folder) + "/.settings-lock").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(std::distance(fs::directory_iterator(At(folder)), fs::directory_iterator()),
              std::string(folder) == "drives" ? 2 : 1);  // drives/ also holds new/
  }
}

// The name is a random token kept in the folder, not anything a stranger
// could work out from the folder's path or numbers; a token file that is not
// one (planted, readable by others, a symlink) is replaced.
TEST_F(InstanceLockTest, TheNameIsTheFoldersRandomToken) {
  const std::string folder = At("drives");
  setenv("ORSEL_VDRIVE_DIR", folder.c_str(), 1);
  const auto tokenOf = [&] {
    std::ifstream in(folder + "/.settings-lock");
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const InstanceLockKey first = DriveFolderLockKey();
  ASSERT_EQ(tokenOf().size(), 32u);
  EXPECT_EQ(first.name, "orsel-settings/" + tokenOf());
  EXPECT_EQ(DriveFolderLockKey().name, first.name) << "kept";

  fs::remove_all(folder);
  fs::create_directory(folder);
  const InstanceLockKey again = DriveFolderLockKey();
  EXPECT_NE(again.name, first.name) << "the same path again";

  chmod((folder + "/.settings-lock").c_str(), 0644);
  const InstanceLockKey afterShown = DriveFolderLockKey();
  EXPECT_NE(afterShown.name, again.name) << "a token others could read";
  EXPECT_EQ(fs::status(folder + "/.settings-lock").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);

  fs::remove(folder + "/.settings-lock");
  { std::ofstream(At("home-a/planted")) << std::string(32, 'a'); }
  chmod(At("home-a/planted").c_str(), 0600);
  fs::create_symlink(At("home-a/planted"), folder + "/.settings-lock");
  const InstanceLockKey afterLink = DriveFolderLockKey();
  EXPECT_NE(afterLink.name, "orsel-settings/" + std::string(32, 'a'));
  EXPECT_FALSE(fs::is_symlink(folder + "/.settings-lock"));
  unsetenv("ORSEL_VDRIVE_DIR");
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

  const std::string shared = "ORSEL_VDRIVE_DIR=" + At("drives");
  const std::string owned = "ORSEL_VDRIVE_DIR=" + At("other-drives");
  ASSERT_EQ(chown(At("other-drives").c_str(), user, account->pw_gid), 0);
  const Copy userCopy = As({userHome, owned}, user);
  const Copy rootCopy = As({"HOME=/root", forUser, owned});
  const Copy sudoCopy = As({"HOME=/root", sudoForUser, owned});
  const PairCase cases[] = {
      {"the user, then root under pkexec", userCopy, rootCopy, "another copy"},
      {"root under pkexec, then the user", rootCopy, userCopy, "another copy"},
      {"the user, then root under sudo", userCopy, sudoCopy, "another copy"},
      {"root for the user, and root for itself", rootCopy, As({"HOME=/root", shared}), "held"},
      // The folder's owner runs Settings on it: root's copy keeps away.
      {"the owner of a named folder, then root", As({owned}, user), As({owned}), "another copy"},
  };
  for (const PairCase& c : cases) ExpectPair(c);

  // A stranger to root's folder cannot read its token, so cannot take the
  // name: no lock for the stranger, and root's copy holds its own.
  LockHolderProcess stranger({shared}, user);
  EXPECT_EQ(stranger.State(), "not held");
  LockHolderProcess root({shared});
  EXPECT_EQ(root.State(), "held");
}

// Root acting for a user looks at the drive folder with the user's rights:
// a folder the user cannot reach gives no lock, and root makes nothing there.
TEST_F(InstanceLockTest, RootForAUserReachesOnlyWhatTheUserReaches) {
  const passwd* account = getpwnam("nobody");
  if (geteuid() != 0 || account == nullptr) GTEST_SKIP() << "needs root and the account nobody";
  fs::create_directory(At("private"));
  chmod(At("private").c_str(), 0700);
  fs::create_directory(At("private/drives"));
  const std::string forUser = "PKEXEC_UID=" + std::to_string(account->pw_uid);
  for (const char* folder : {"private/drives", "private/not-yet"}) {
    SCOPED_TRACE(folder);
    LockHolderProcess rootForUser({"HOME=/root", forUser, "ORSEL_VDRIVE_DIR=" + At(folder)});
    EXPECT_EQ(rootForUser.State(), "not held");
  }
  EXPECT_TRUE(fs::is_empty(At("private/drives")));
  EXPECT_FALSE(fs::exists(At("private/not-yet")));
}

}  // namespace
}  // namespace single_copy::testing
