// The single-copy lock of Settings between real processes: which copies keep
// each other away (those on one drive folder, whoever started them), that
// the lock goes with its process, that nothing put in the lock file's place
// switches it off, and that another user has nothing to take or flood.
#include "single_copy/instance_lock.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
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

std::string ContentOf(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& file, const std::string& text, mode_t mode) {
  { std::ofstream(file) << text; }
  chmod(file.c_str(), mode);
}

// Homes and drive folders of their own, in a folder every user may search.
class InstanceLockTest : public ::testing::Test {
 protected:
  InstanceLockTest() {
    char pattern[] = "/tmp/orsel-lock-test-XXXXXX";
    root_ = mkdtemp(pattern);
    chmod(root_.c_str(), 0755);
    for (const char* dir : {"home-a", "home-b", "drives", "other-drives", "drives/new", "drives/new-by-link"})
      fs::create_directory(root_ / dir);
    for (const char* home : {"home-a", "home-b"})
      fs::create_directories(root_ / home / ".local/state/orsel/vdrives");
    fs::create_directory_symlink(root_ / "drives", root_ / "link");
    fs::create_directory_symlink(root_ / "home-a", root_ / "home-link");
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
      // The links the library follows lead the lock to the same folder.
      {"one folder through a link", As({homeA, drives}), As({homeB, "ORSEL_VDRIVE_DIR=" + At("link/")}),
       "another copy"},
      {"one folder through a link in a folder on the way",
       As({homeA, "ORSEL_VDRIVE_DIR=" + At("link/new-by-link")}),
       As({homeB, "ORSEL_VDRIVE_DIR=" + At("drives/new-by-link")}), "another copy"},
      {"one folder, once by a relative path", As({homeA, drives}),
       As({homeB, "ORSEL_VDRIVE_DIR=" + fs::relative(At("drives"), fs::current_path()).string()}),
       "another copy"},
      {"the default folder of a home behind a link", As({homeA}), As({"HOME=" + At("home-link")}),
       "another copy"},
      {"one folder spelled two ways", As({homeA, "ORSEL_VDRIVE_DIR=" + At("drives/new")}),
       As({homeB, "ORSEL_VDRIVE_DIR=" + At("home-b/../drives/./new/")}), "another copy"},
      {"two folders, one home", As({homeA, drives}), As({homeA, "ORSEL_VDRIVE_DIR=" + At("other-drives")}),
       "held"},
      {"the default folders of two homes", As({homeA}), As({homeB}), "held"},
      {"the default folder of a home, named by the state home", As({homeA}),
       As({homeB, "XDG_STATE_HOME=" + At("home-a/.local/state")}), "another copy"},
  };
  for (const PairCase& c : cases) ExpectPair(c);

  // What is left is each drive folder's lock file, for its owner alone.
  for (const char* folder : {"drives", "drives/new", "other-drives", "home-a/.local/state/orsel/vdrives",
                             "home-b/.local/state/orsel/vdrives"}) {
    SCOPED_TRACE(folder);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(At(folder) + "/.settings-lock")));
    EXPECT_EQ(fs::status(At(folder) + "/.settings-lock").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(std::distance(fs::directory_iterator(At(folder)), fs::directory_iterator()),
              std::string(folder) == "drives" ? 3 : 1);  // drives/ also holds new/ and new-by-link/
  }
}

// What may stand in the lock file's place, and how the first copy takes it.
struct Planted {
  const char* what;
  std::function<void(const fs::path& lockFile, const fs::path& elsewhere)> plant;
};

std::vector<Planted> PlantedThings() {
  return {
      {"nothing", [](const fs::path&, const fs::path&) {}},
      {"a file of ours with anything in it",
       [](const fs::path& lock, const fs::path&) { Write(lock, "\x01 not a token \xff", 0600); }},
      {"an empty file", [](const fs::path& lock, const fs::path&) { Write(lock, "", 0600); }},
      {"a file others may open",
       [](const fs::path& lock, const fs::path&) { Write(lock, "anything", 0644); }},
      {"a symlink to a file of ours",
       [](const fs::path& lock, const fs::path& elsewhere) {
         Write(elsewhere, "elsewhere", 0600);
         fs::create_symlink(elsewhere, lock);
       }},
      {"a dangling symlink",
       [](const fs::path& lock, const fs::path& elsewhere) { fs::create_symlink(elsewhere, lock); }},
      {"a FIFO", [](const fs::path& lock, const fs::path&) { mkfifo(lock.c_str(), 0600); }},
  };
}

// Whatever stands there, a copy holds a lock file of its own kind, never
// what a link points to, and a second copy keeps away; a folder there is not
// ours to remove, and no copy runs until it is gone.
TEST_F(InstanceLockTest, WhatStandsInTheLockFilesPlaceNeverSwitchesTheLockOff) {
  struct Case {
    Planted planted;
    const char* firstState;
  };
  std::vector<Case> cases;
  for (const Planted& planted : PlantedThings()) cases.push_back({planted, "held"});
  cases.push_back({{"a folder",
                    [](const fs::path& lock, const fs::path&) {
                      fs::create_directory(lock);
                      Write(lock / "kept", "kept", 0600);
                    }},
                   "another copy"});
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.planted.what);
    const fs::path folder = At("case-" + std::to_string(++round));
    const fs::path lockFile = folder / ".settings-lock";
    const fs::path elsewhere = At("home-a/elsewhere-" + std::to_string(round));
    fs::create_directory(folder);
    c.planted.plant(lockFile, elsewhere);
    const bool hadTarget = fs::exists(elsewhere);

    LockHolderProcess first({"ORSEL_VDRIVE_DIR=" + folder.string()});
    EXPECT_EQ(first.State(), c.firstState);
    LockHolderProcess second({"ORSEL_VDRIVE_DIR=" + folder.string()});
    EXPECT_EQ(second.State(), "another copy");

    EXPECT_EQ(fs::exists(elsewhere), hadTarget) << "nothing made through a link";
    if (hadTarget) {
      EXPECT_EQ(ContentOf(elsewhere), "elsewhere");
    }
    if (std::string(c.firstState) == "held") {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lockFile)));
      EXPECT_EQ(fs::status(lockFile).permissions(), fs::perms::owner_read | fs::perms::owner_write);
      // Besides it, at most the library's operation lock, taken for the replacement.
      for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == ".settings-lock" || name == ".drive-lock") << name;
      }
    } else {
      EXPECT_EQ(ContentOf(lockFile / "kept"), "kept");
    }
  }
}

// Copies started together on one folder, whatever stood in the lock file's
// place: one holds the lock, every other one keeps away.
TEST_F(InstanceLockTest, OfCopiesStartingAtOnceExactlyOneRuns) {
  constexpr int kRounds = 200;
  constexpr int kCopies = 8;
  const std::vector<Planted> plants = PlantedThings();
  for (int round = 0; round < kRounds; ++round) {
    const Planted& planted = plants[static_cast<std::size_t>(round) % plants.size()];
    SCOPED_TRACE(std::string("round ") + std::to_string(round) + ", " + planted.what);
    const fs::path folder = At("race-" + std::to_string(round));
    fs::create_directory(folder);
    planted.plant(folder / ".settings-lock", At("home-a/race-" + std::to_string(round)));

    int start[2];
    int results[2];
    int end[2];
    ASSERT_EQ(pipe(start), 0);
    ASSERT_EQ(pipe(results), 0);
    ASSERT_EQ(pipe(end), 0);
    std::vector<pid_t> copies;
    for (int copy = 0; copy < kCopies; ++copy) {
      const pid_t pid = fork();
      if (pid == 0) {
        close(start[1]);
        close(end[1]);
        char ignored;
        while (read(start[0], &ignored, 1) > 0) {
        }
        const InstanceLock lock(InstanceLockKey{folder, std::nullopt});
        const char state = "HAN"[static_cast<int>(lock.State())];
        if (write(results[1], &state, 1) != 1) _exit(1);
        while (read(end[0], &ignored, 1) > 0) {
        }
        _exit(0);
      }
      copies.push_back(pid);
    }
    close(start[0]);
    close(results[1]);
    close(end[0]);
    close(start[1]);  // all go
    std::string states;
    char state;
    while (states.size() < static_cast<std::size_t>(kCopies) && read(results[0], &state, 1) == 1)
      states += state;
    close(end[1]);
    close(results[0]);
    for (const pid_t pid : copies) waitpid(pid, nullptr, 0);
    std::sort(states.begin(), states.end());
    ASSERT_EQ(states, "AAAAAAAH") << "H: held, A: another copy, N: not held";
  }
}

// What happens to a running copy's lock file from outside lets no second
// copy in: its mode widened (chmod -R go+r by a backup tool, or go+rw on the
// file alone) is mended on the file itself, which is never replaced; its name
// removed, alone or made anew, leaves the folder marked as in use.
TEST_F(InstanceLockTest, NothingDoneToAHeldLockFileLetsASecondCopyIn) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& folder, const fs::path& lockFile)> change;
    const char* secondState;
    bool sameFile;  // the holder's file still stands at the name
  };
  const Case cases[] = {
      {"chmod -R go+r on the folder",
       [](const fs::path& folder, const fs::path& lockFile) {
         chmod(folder.c_str(), 0744);
         chmod(lockFile.c_str(), 0644);
       },
       "another copy", true},
      {"go+rw on the lock file",
       [](const fs::path&, const fs::path& lockFile) { chmod(lockFile.c_str(), 0666); }, "another copy",
       true},
      {"the lock file removed", [](const fs::path&, const fs::path& lockFile) { fs::remove(lockFile); },
       "not held", false},
      {"the lock file removed and made anew",
       [](const fs::path&, const fs::path& lockFile) {
         fs::remove(lockFile);
         Write(lockFile, "", 0600);
       },
       "not held", false},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = At("held-" + std::to_string(++round));
    const fs::path lockFile = folder / ".settings-lock";
    fs::create_directory(folder);
    chmod(folder.c_str(), 0700);
    const std::vector<std::string> environment = {"ORSEL_VDRIVE_DIR=" + folder.string()};
    LockHolderProcess holder(environment);
    ASSERT_EQ(holder.State(), "held");
    struct stat held {};
    ASSERT_EQ(stat(lockFile.c_str(), &held), 0);

    c.change(folder, lockFile);
    for (int copy = 0; copy < 2; ++copy) EXPECT_EQ(LockHolderProcess(environment).State(), c.secondState);

    struct stat now {};
    ASSERT_EQ(stat(lockFile.c_str(), &now), 0);
    EXPECT_EQ(now.st_ino == held.st_ino, c.sameFile);
    EXPECT_EQ(now.st_mode & 07777, 0600u);
    // The refusal after a removal says why.
    if (!c.sameFile) {
      const InstanceLock refused(InstanceLockKey{folder, std::nullopt});
      EXPECT_EQ(refused.Error(), EBUSY);
    }
    holder.Stop();
    EXPECT_EQ(LockHolderProcess(environment).State(), "held") << "nothing left behind once the copy ends";
  }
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

// The step both front ends take: none while another copy runs; else the
// lock, which holds wherever it is moved and goes with its last owner, or
// says why it could not be had, for the copy to end.
TEST_F(InstanceLockTest, LockingOutOtherCopiesAnswersNoneWhileAnotherRuns) {
  const InstanceLockKey key{At("drives"), std::nullopt};
  const std::vector<std::string> environment = {"ORSEL_VDRIVE_DIR=" + At("drives")};
  {
    LockHolderProcess first(environment);
    ASSERT_EQ(first.State(), "held");
    EXPECT_FALSE(LockOutOtherCopies(key).has_value());
  }
  std::optional<InstanceLock> taken = LockOutOtherCopies(key);
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->State(), InstanceLockState::kHeld);
  std::optional<InstanceLock> kept = std::move(taken);
  taken.reset();
  EXPECT_EQ(LockHolderProcess(environment).State(), "another copy");
  kept.reset();
  EXPECT_EQ(LockHolderProcess(environment).State(), "held");

  fs::create_directory(At("open"));
  chmod(At("open").c_str(), 0777);
  fs::create_directory(At("not-a-folder"));
  std::ofstream(At("not-a-folder/file")) << "x";
  struct Case {
    const char* what;
    std::string folder;
    int error;
    InstanceLockFault fault;
  };
  const Case cases[] = {
      {"a folder others may write", At("open"), EPERM, InstanceLockFault::kFolderOpenToOthers},
      {"a file on the way", At("not-a-folder/file/drives"), ENOTDIR, InstanceLockFault::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<InstanceLock> unmade = LockOutOtherCopies(InstanceLockKey{c.folder, std::nullopt});
    ASSERT_TRUE(unmade.has_value());
    EXPECT_EQ(unmade->State(), InstanceLockState::kNotHeld);
    EXPECT_EQ(unmade->Error(), c.error);
    EXPECT_EQ(unmade->Fault(), c.fault);
    EXPECT_EQ(unmade->Folder(), c.folder);
  }
  EXPECT_FALSE(fs::exists(At("open/.settings-lock"))) << "nothing made in a folder others may write";

  // A mistyped folder holds no drive: nothing is made for the lock there.
  EXPECT_EQ(LockHolderProcess({"ORSEL_VDRIVE_DIR=" + At("mistyped/drives")}).State(), "no folder");
  EXPECT_FALSE(fs::exists(At("mistyped")));
}

// A copy holding the lock has no socket at all, named or not: nothing for
// another user to read in /proc/net/unix, connect to, flood or bind first.
// (Its descriptors are looked at, as other programs' sockets come and go.)
TEST_F(InstanceLockTest, AHeldLockOffersNothingToConnectTo) {
  LockHolderProcess holder({"ORSEL_VDRIVE_DIR=" + At("drives")});
  ASSERT_EQ(holder.State(), "held");
  const fs::path descriptors = "/proc/" + std::to_string(holder.Pid()) + "/fd";
  ASSERT_TRUE(fs::exists(descriptors));
  for (const fs::directory_entry& entry : fs::directory_iterator(descriptors)) {
    std::error_code gone;
    const std::string target = fs::read_symlink(entry.path(), gone).string();
    EXPECT_NE(target.rfind("socket:", 0), 0u) << entry.path() << " -> " << target;
  }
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
  for (const char* folder : {"other-drives", "fresh-pkexec", "fresh-root"}) {
    fs::create_directory(At(folder));
    ASSERT_EQ(chown(At(folder).c_str(), user, account->pw_gid), 0);
  }
  const Copy userCopy = As({userHome, owned}, user);
  const Copy rootCopy = As({"HOME=/root", forUser, owned});
  const Copy sudoCopy = As({"HOME=/root", sudoForUser, owned});
  const std::string freshPkexec = "ORSEL_VDRIVE_DIR=" + At("fresh-pkexec");
  const std::string freshRoot = "ORSEL_VDRIVE_DIR=" + At("fresh-root");
  const PairCase cases[] = {
      {"the user, then root under pkexec", userCopy, rootCopy, "another copy"},
      {"root under pkexec, then the user", rootCopy, userCopy, "another copy"},
      {"the user, then root under sudo", userCopy, sudoCopy, "another copy"},
      {"root for the user, and root for itself", rootCopy, As({"HOME=/root", shared}), "held"},
      // Root's own copy on a folder of the user's: the user could plant
      // anything there, so root refuses it, as the library does.
      {"the owner of a named folder, then root", As({owned}, user), As({owned}), "not held"},
      // A link of root's on the way is followed for the user too.
      {"the user, then root for the user through root's link", userCopy,
       As({"HOME=/root", forUser, "ORSEL_VDRIVE_DIR=" + At("link-to-owned")}), "another copy"},
      // Root makes the lock file: the user can take it all the same.
      {"root under pkexec first, then the user", As({"HOME=/root", forUser, freshPkexec}),
       As({freshPkexec}, user), "another copy"},
  };
  fs::create_directory_symlink(At("other-drives"), At("link-to-owned"));
  for (const PairCase& c : cases) ExpectPair(c);
  EXPECT_EQ(LockHolderProcess({freshRoot}).State(), "not held") << "root's own copy on the user's folder";
  EXPECT_FALSE(fs::exists(At("fresh-root/.settings-lock")));

  for (const char* folder : {"other-drives", "fresh-pkexec"}) {
    SCOPED_TRACE(folder);
    struct stat info {};
    ASSERT_EQ(lstat((At(folder) + "/.settings-lock").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_uid, user) << "the user's file, not root's";
    EXPECT_EQ(info.st_mode & 07777, 0600u);
  }
}

// Root acting for a user reaches the folder through the links of its own
// process, as the library does: /proc/self/cwd is nobody's to re-point.
TEST_F(InstanceLockTest, RootForAUserFollowsItsOwnProcessLinks) {
  const passwd* account = getpwnam("nobody");
  if (geteuid() != 0 || account == nullptr) GTEST_SKIP() << "needs root and the account nobody";
  ASSERT_EQ(chown(At("other-drives").c_str(), account->pw_uid, account->pw_gid), 0);
  const fs::path here = fs::current_path();
  fs::current_path(root_);
  LockHolderProcess rootForUser({"HOME=/root", "PKEXEC_UID=" + std::to_string(account->pw_uid),
                                 "ORSEL_VDRIVE_DIR=/proc/self/cwd/other-drives"});
  fs::current_path(here);
  EXPECT_EQ(rootForUser.State(), "held");
}

// Another user can reach root's drive folder but not open its lock file:
// copies of theirs, before, during and after, neither take the lock nor keep
// root's copies from it, and root's copies still keep each other away.
TEST_F(InstanceLockTest, AnotherUserCanNeitherTakeNorBlockTheLock) {
  const passwd* account = getpwnam("nobody");
  if (geteuid() != 0 || account == nullptr) GTEST_SKIP() << "needs root and the account nobody";
  const uid_t stranger = account->pw_uid;
  const std::string drives = "ORSEL_VDRIVE_DIR=" + At("drives");
  chmod(At("drives").c_str(), 0755);

  LockHolderProcess before({drives}, stranger);
  EXPECT_NE(before.State(), "held");
  {
    LockHolderProcess first({drives});
    ASSERT_EQ(first.State(), "held");
    LockHolderProcess during({drives}, stranger);
    EXPECT_NE(during.State(), "held");
    LockHolderProcess second({drives});
    EXPECT_EQ(second.State(), "another copy");
  }
  // The owner's copies ended; the stranger's still run.
  LockHolderProcess after({drives}, stranger);
  EXPECT_NE(after.State(), "held");
  LockHolderProcess next({drives});
  EXPECT_EQ(next.State(), "held");
  LockHolderProcess nextButOne({drives});
  EXPECT_EQ(nextButOne.State(), "another copy");

  // In a folder others may write, they could rename the lock file away and
  // let a second copy in: nobody's copy runs there.
  fs::create_directory(At("open"));
  chmod(At("open").c_str(), 0777);
  const std::string open = "ORSEL_VDRIVE_DIR=" + At("open");
  LockHolderProcess owner({open});
  EXPECT_EQ(owner.State(), "not held");
  LockHolderProcess strangerThere({open}, stranger);
  EXPECT_EQ(strangerThere.State(), "not held");
  EXPECT_TRUE(fs::is_empty(At("open")));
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
