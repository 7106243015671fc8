// Where drives live and which names are drives.
#include "drive_directory.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

namespace orsel::vdrive {
namespace {

// Length is bounded as well as characters: the last accepted name has 64 of them, and the last
// refused one, made of digits alone, has 65 and fails for its length only.
TEST(DriveDirectoryTest, NamesArePlainFileNames) {
  for (const char* name : {"drive", "Drive-1", "a.b_c", "x",
                           "0123456789012345678901234567890123456789012345678901234567890123"}) {
    EXPECT_TRUE(IsValidDriveName(name)) << name;
  }
  for (const char* name : {"", ".", "..", "../x", "a/b", "/abs", ".hidden", "a b", "a\\b", "ä",
                           "01234567890123456789012345678901234567890123456789012345678901234"}) {
    EXPECT_FALSE(IsValidDriveName(name)) << name;
  }
}

// Sets one environment variable, or unsets it when value is null, and puts the earlier state back
// on destruction. Guards on the same variable may be nested, because locals are destroyed in
// reverse order and each restores what it found.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    // Copied before the variable changes, since setenv or unsetenv may invalidate the pointer
    // getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Not copied: the name must outlive the guard, as string literals and constants do.
  const char* name_;
  // Empty optional means the variable was unset, which is kept apart from set to an empty string.
  std::optional<std::string> old_;
};

TEST(DriveDirectoryTest, LocationFollowsTheEnvironment) {
  struct Case {
    const char* vdriveDir;
    const char* stateHome;
    const char* home;
    const char* expected;
  };
  // Each row drops one source: an empty drive variable counts as unset, and a relative state home
  // is passed over, so "relative" with "/home/u" ends at "/home/u/.local/state/orsel/vdrives".
  const Case cases[] = {
      {"/drives", "/state", "/home/u", "/drives"},
      {"", "/state", "/home/u", "/state/orsel/vdrives"},
      {nullptr, "/state", "/home/u", "/state/orsel/vdrives"},
      {nullptr, "relative", "/home/u", "/home/u/.local/state/orsel/vdrives"},
      {nullptr, nullptr, "/home/u", "/home/u/.local/state/orsel/vdrives"},
  };
  // Both cleared because a run as root through sudo or pkexec would otherwise be led to the
  // calling user's home instead of the case's HOME.
  ScopedEnvironment pkexec("PKEXEC_UID", nullptr);
  ScopedEnvironment sudo("SUDO_UID", nullptr);
  for (const auto& c : cases) {
    ScopedEnvironment dir(kDriveDirectoryVariable, c.vdriveDir);
    ScopedEnvironment state("XDG_STATE_HOME", c.stateHome);
    ScopedEnvironment home("HOME", c.home);
    EXPECT_EQ(DriveDirectory::FromEnvironment().Path(), c.expected);
  }
}

TEST(DriveDirectoryTest, CreateRefusesBadNamesAndExistingDrives) {
  char pattern[] = "/tmp/orsel-dir-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path root = pattern;
  const DriveDirectory directory(root / "nested" / "vdrives");
  const DriveState state;

  // Listing a folder that does not exist is an error, not an empty list; the first successful
  // Create makes both missing levels.
  EXPECT_EQ(ErrorOf(directory.ListDrives()), DriveError::Errno(ENOENT));
  EXPECT_EQ(directory.Create("../escape", state), DriveError::Errno(EINVAL));
  EXPECT_EQ(directory.Create("one", state), std::nullopt);
  EXPECT_EQ(directory.Create("one", state), DriveError::Errno(EEXIST));
  const auto names = directory.ListDrives();
  ASSERT_EQ(ErrorOf(names), std::nullopt);
  EXPECT_EQ(*names, std::vector<std::string>{"one"});
  // The intermediate folder is checked too, so a parent made on the way must be as private as the
  // drive folder itself.
  for (const auto& folder : {root / "nested", directory.Path()}) {
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all)
        << folder;
  }
  EXPECT_EQ(directory.Remove("one"), std::nullopt);
  EXPECT_EQ(directory.Remove("one"), DriveError::Errno(ENOENT));
  // Removing the last drive leaves the folder in place, so this listing succeeds and is empty,
  // unlike the ENOENT at the start.
  const auto none = directory.ListDrives();
  ASSERT_EQ(ErrorOf(none), std::nullopt);
  EXPECT_TRUE(none->empty());
  std::filesystem::remove_all(root);
}

// The modes are set, not asked of the umask: a strict one must not leave a
// folder its owner cannot enter, or a drive its owner cannot read.
TEST(DriveDirectoryTest, ModesHoldWhateverTheUmask) {
  namespace fs = std::filesystem;
  // 0777 would strip every permission bit; 0277 would turn a 0700 folder into 0500, which its
  // owner can enter but not write to.
  for (const mode_t mask : {0777, 0277}) {
    SCOPED_TRACE(mask);
    char pattern[] = "/tmp/orsel-dir-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    const DriveDirectory directory(root / "nested" / "vdrives");
    // The umask belongs to the whole process, so results are kept and judged only after it is
    // restored; otherwise a failed expectation could leave it changed for later code.
    const mode_t old = umask(mask);
    const MaybeError created = directory.Create("one", DriveState{});
    const MaybeError updated =
        directory.Update("one", [](DriveState&) -> MaybeError { return std::nullopt; });
    umask(old);
    EXPECT_EQ(created, std::nullopt);
    EXPECT_EQ(updated, std::nullopt);
    for (const auto& folder : {root / "nested", directory.Path()}) {
      EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
    }
    EXPECT_EQ(fs::status(directory.Path() / "one.vdrive").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    fs::remove_all(root);
  }
}

// Finds the first account that is not root and has an absolute home path, or returns null. The
// entry lives in storage owned by the C library, so callers copy what they need before another
// account lookup can overwrite it.
const passwd* SomeOrdinaryUser() {
  setpwent();
  const passwd* user = nullptr;
  while ((user = getpwent()) != nullptr &&
         (user->pw_uid == 0 || user->pw_dir == nullptr || user->pw_dir[0] != '/')) {
  }
  endpwent();
  return user;
}

TEST(DriveDirectoryTest, RootStartedByAUserUsesThatUsersDrives) {
  if (geteuid() != 0) GTEST_SKIP() << "only root works on a user's behalf";
  const passwd* user = SomeOrdinaryUser();
  if (user == nullptr) GTEST_SKIP() << "no ordinary user account";
  const std::string uid = std::to_string(user->pw_uid);
  const std::filesystem::path expected = std::filesystem::path(user->pw_dir) / ".local/state/orsel/vdrives";
  ScopedEnvironment dir(kDriveDirectoryVariable, nullptr);
  // Set to root's own state folder to show that it is ignored while root acts for a user, and used
  // again once the caller is root.
  ScopedEnvironment state("XDG_STATE_HOME", "/root/state");
  ScopedEnvironment noPkexec("PKEXEC_UID", nullptr);
  ScopedEnvironment noSudo("SUDO_UID", nullptr);
  {
    ScopedEnvironment pkexec("PKEXEC_UID", uid.c_str());
    EXPECT_EQ(DriveDirectory::FromEnvironment().Path(), expected);
  }
  {
    ScopedEnvironment sudo("SUDO_UID", uid.c_str());
    EXPECT_EQ(DriveDirectory::FromEnvironment().Path(), expected);
  }
  // Uid 0 names no other user, so the lookup falls back to the environment. This guard hides the
  // outer one on the same variable and is undone first.
  ScopedEnvironment rootItself("SUDO_UID", "0");
  EXPECT_EQ(DriveDirectory::FromEnvironment().Path(), "/root/state/orsel/vdrives");
}

}  // namespace
}  // namespace orsel::vdrive
