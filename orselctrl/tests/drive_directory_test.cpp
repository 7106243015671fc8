// Where drives live and which names are drives.
#include "drive_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace orsel::vdrive {
namespace {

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

class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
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
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DriveDirectoryTest, LocationFollowsTheEnvironment) {
  struct Case {
    const char* vdriveDir;
    const char* stateHome;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/drives", "/state", "/home/u", "/drives"},
      {"", "/state", "/home/u", "/state/orsel/vdrives"},
      {nullptr, "/state", "/home/u", "/state/orsel/vdrives"},
      {nullptr, "relative", "/home/u", "/home/u/.local/state/orsel/vdrives"},
      {nullptr, nullptr, "/home/u", "/home/u/.local/state/orsel/vdrives"},
  };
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

  EXPECT_EQ(directory.Create("../escape", state), DriveError::Errno(EINVAL));
  EXPECT_EQ(directory.Create("one", state), std::nullopt);
  EXPECT_EQ(directory.Create("one", state), DriveError::Errno(EEXIST));
  EXPECT_EQ(directory.DriveNames(), std::vector<std::string>{"one"});
  EXPECT_EQ(std::filesystem::status(directory.Path()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  EXPECT_EQ(directory.Remove("one"), std::nullopt);
  EXPECT_EQ(directory.Remove("one"), DriveError::Errno(ENOENT));
  EXPECT_TRUE(directory.DriveNames().empty());
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace orsel::vdrive
