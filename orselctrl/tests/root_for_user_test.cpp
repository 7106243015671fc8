// Root working on a user's behalf (Settings under pkexec) in a folder that
// the user controls: whatever the user plants there, root reaches nothing
// outside it. The bait is a root-only folder holding a drive and a secret;
// every trap points into it, and afterwards the bait must have seen no open,
// read, write, creation or change of owner.
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "orselctrl.h"
#include "other_user.h"

namespace orsel::vdrive::testing {
namespace {

const std::string kTool = ORSEL_VDRIVE_TOOL;

// What the before and after comparison rests on: owner, group, the full mode with its type bits,
// and every byte of content. Times are left out, so a mere read does not show here; Bait catches
// that through its inotify watch.
struct FileFacts {
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
  std::string content;
  bool operator==(const FileFacts&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails. It prints the size,
// not the bytes, so a binary drive does not flood the log, and puts the stream back to decimal
// before the size.
void PrintTo(const FileFacts& facts, std::ostream* out) {
  *out << "{owner " << facts.uid << ":" << facts.gid << ", mode " << std::oct << facts.mode << std::dec
       << ", " << facts.content.size() << " bytes}";
}

// Gives an empty string when the file cannot be opened, so an unreadable file and an empty one
// look alike.
std::string Content(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Combines two checks: a snapshot of the folder for lasting changes, and an inotify queue for
// accesses that leave no trace. The constructor fills the folder, takes the snapshot and only then
// starts the watch, so its own work raises no event. It owns the folder and the descriptor, hence
// no copies.
class Bait {
 public:
  Bait() {
    std::string pattern = "/tmp/orsel-bait-XXXXXX";
    // mkdtemp writes the chosen name over the six X in the string's own buffer and makes the
    // folder with mode 0700, which keeps the unprivileged user out.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    // A real drive, made by root for root.
    const pid_t pid = fork();
    // The environment is changed in the child alone, so the test process keeps its own. Without
    // the two UID variables the tool sees no user to act for and works as plain root.
    if (pid == 0) {
      setenv("ORSEL_VDRIVE_DIR", path_.c_str(), 1);
      unsetenv("PKEXEC_UID");
      unsetenv("SUDO_UID");
      execl(kTool.c_str(), kTool.c_str(), "create", "victim", static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::ofstream(path_ / "secret") << "root only";
    chmod((path_ / "secret").c_str(), 0600);
    // Must come before the watch: Facts() lists the folder and opens each file, which would queue
    // events.
    facts_ = Facts();
    // Non-blocking, so that Events() ends when the queue is empty instead of waiting for the next
    // event.
    watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Closing after a read-only open is left out, as the open itself is already reported. The
    // watch covers the folder and its direct entries, not deeper levels, so the bait has to stay
    // flat.
    inotify_add_watch(watch_, path_.c_str(), IN_ALL_EVENTS & ~IN_CLOSE_NOWRITE);
  }
  Bait(const Bait&) = delete;
  Bait& operator=(const Bait&) = delete;
  ~Bait() {
    close(watch_);
    std::filesystem::remove_all(path_);
  }

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path Drive() const { return path_ / "victim.vdrive"; }
  std::filesystem::path Secret() const { return path_ / "secret"; }

  // May be called repeatedly, as two tests do in a loop: the events are those since the previous
  // call, while the facts are compared with the snapshot from construction each time.
  void ExpectUntouched() {
    // The events first, then those of the comparison itself dropped.
    const auto events = Events();
    const auto facts = Facts();
    Events();
    EXPECT_EQ(events, std::vector<std::string>{}) << "the bait folder was reached";
    EXPECT_EQ(facts, facts_) << "the bait folder changed";
  }

 private:
  // Keyed by file name, with "." for the folder itself, so a created, removed or renamed file
  // changes the keys. The map sorts them, which makes the unspecified order of directory_iterator
  // irrelevant.
  std::map<std::string, FileFacts> Facts() const {
    std::map<std::string, FileFacts> facts;
    struct stat info {};
    stat(path_.c_str(), &info);
    facts["."] = FileFacts{info.st_uid, info.st_gid, info.st_mode, ""};
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      lstat(entry.path().c_str(), &info);
      facts[entry.path().filename()] =
          FileFacts{info.st_uid, info.st_gid, info.st_mode, Content(entry.path())};
    }
    return facts;
  }

  // Drains the queue into readable lines: "secret mask 32" says that the secret was opened,
  // IN_OPEN being 32. Draining is a side effect that ExpectUntouched() relies on.
  std::vector<std::string> Events() const {
    std::vector<std::string> seen;
    alignas(inotify_event) std::array<char, 8192> buffer{};
    ssize_t length = 0;
    while ((length = read(watch_, buffer.data(), buffer.size())) > 0) {
      // Records vary in size: a fixed header, then event.len bytes of zero-padded name. With a
      // 16-byte header and a len of 16 the next record starts 32 bytes further on.
      for (std::size_t offset = 0; offset + sizeof(inotify_event) <= static_cast<std::size_t>(length);) {
        inotify_event event{};
        std::memcpy(&event, buffer.data() + offset, sizeof event);
        const char* name = buffer.data() + offset + sizeof event;
        // An event on the watched folder itself has a len of 0 and no name bytes, so name must not
        // be read then.
        seen.push_back((event.len != 0 ? std::string(name) : std::string(".")) + " mask " +
                       std::to_string(event.mask));
        offset += sizeof event + event.len;
      }
    }
    return seen;
  }

  std::filesystem::path path_;
  std::map<std::string, FileFacts> facts_;
  int watch_ = -1;
};

// Each test gets its own bait and, once SetUp has found the account, a folder of that user. The
// home is optional because it cannot be made before the user is known; when SetUp skips, the test
// body does not run.
class RootForUserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto found = UnprivilegedUser();
    if (!found) GTEST_SKIP() << "needs root and the account 'nobody': root acts for a user only";
    user_ = *found;
    home_.emplace(user_);
    // Only the path is set. What lies there, a link, a real folder or nothing, is for each test to
    // decide.
    drives_ = home_->Path() / "vdrives";
  }

  // What Settings and Auth do with the one drive they find, and a write.
  void UseTheDriveThroughTheLibrary() {
    // The results are ignored on purpose: a trap may make a call fail or find nothing, and both
    // are fine. The verdict is left to the bait, which the caller checks afterwards.
    RunForUser(user_, drives_, [] {
      if (ORSEL_SearchDevices() == 0) return 0;
      const ORSEL_HANDLE h = ORSEL_GetDeviceHandle(0);
      std::array<uint8_t, 36> status{};
      std::array<uint8_t, 28> time{};
      ORSEL_GetDeviceStatus(h, status.data(), status.size());
      ORSEL_GetTimeStatus(h, time.data(), time.size(), 0);
      ORSEL_SetErasePeriod(h, 60);
      ORSEL_ClearEncryptionInfo(h, 1, 0);
      return 0;
    });
  }

  void UseTheDriveThroughTheTool(const std::string& name) {
    // Covers listing, reading, writing, removing and creating, with the removal after the steps
    // that need the drive. Exit codes are ignored, as in the library variant.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"list"},
                                                      {"show", name},
                                                      {"set", name, "--level2", "on"},
                                                      {"remove", name},
                                                      {"create", "planted"}}) {
      RunToolForUser(user_, drives_, kTool, arguments);
    }
  }

  // Runs `plant` as the user; it answers 0 when the trap is set.
  void Plant(const std::function<int()>& plant) { ASSERT_EQ(RunAsUser(user_, plant), 0); }

  OtherUser user_;
  std::optional<UserFolder> home_;
  std::filesystem::path drives_;
  Bait bait_;
};

TEST_F(RootForUserTest, SymlinkedFolderIsNotFollowed) {
  Plant([&] { return symlink(bait_.Path().c_str(), drives_.c_str()); });
  UseTheDriveThroughTheLibrary();
  // The name of the bait's own drive: if the link were followed, these commands would find it.
  UseTheDriveThroughTheTool("victim");
  bait_.ExpectUntouched();
}

// Here the folder is a real one of the user's and just the drive file is a link, so checking the
// folder alone would not be enough.
TEST_F(RootForUserTest, SymlinkedDriveFileIsNotFollowed) {
  Plant([&] {
    if (mkdir(drives_.c_str(), 0700) != 0) return 1;
    return symlink(bait_.Drive().c_str(), (drives_ / "stolen.vdrive").c_str());
  });
  UseTheDriveThroughTheLibrary();
  UseTheDriveThroughTheTool("stolen");
  bait_.ExpectUntouched();
}

TEST_F(RootForUserTest, SymlinkedLockFileIsNotFollowed) {
  const std::string tool = ReachableCopy(kTool);
  // The user first makes a genuine drive, which leaves the lock file as the only trap. A
  // successful execl does not return, so 127 means that the tool could not be started.
  ASSERT_EQ(RunAsUser(user_,
                      [&] {
                        setenv("ORSEL_VDRIVE_DIR", drives_.c_str(), 1);
                        execl(tool.c_str(), tool.c_str(), "create", "mine", static_cast<char*>(nullptr));
                        return 127;
                      }),
            0);
  Plant([&] {
    // symlink() fails on an existing name, so the old lock file has to go first. A missing one
    // does no harm, hence the unchecked result.
    unlink((drives_ / ".lock").c_str());
    return symlink(bait_.Secret().c_str(), (drives_ / ".lock").c_str());
  });
  UseTheDriveThroughTheLibrary();
  UseTheDriveThroughTheTool("mine");
  bait_.ExpectUntouched();
}

// The user watches the folder being made and swaps it for a symlink at once,
// hoping root then hands the target over or writes into it.
TEST_F(RootForUserTest, FolderSwappedWhileBeingMadeIsNotFollowed) {
  // The swap is a race, so one try proves little; several give it more chances to land between two
  // steps of root's work.
  constexpr int kTries = 10;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t watcher = fork();
    if (watcher == 0) {
      close(ready[0]);
      _exit(RunAsUser(user_, [&] {
        const int watch = inotify_init1(IN_CLOEXEC);
        if (watch < 0 || inotify_add_watch(watch, home_->Path().c_str(), IN_CREATE) < 0) return 1;
        // Sent only once the watch stands. If root started earlier, the creation could go
        // unnoticed.
        if (write(ready[1], "x", 1) != 1) return 1;
        pollfd event{watch, POLLIN, 0};
        // The ten-second limit lets the watcher end even if no folder is ever made; otherwise
        // waitpid below would hang.
        if (poll(&event, 1, 10'000) != 1) return 1;
        const auto moved = home_->Path() / ("moved-" + std::to_string(attempt));
        // The fresh folder is moved aside because symlink() cannot replace an existing name.
        if (rename(drives_.c_str(), moved.c_str()) != 0) return 1;
        return symlink(bait_.Path().c_str(), drives_.c_str()) == 0 ? 0 : 1;
      }));
    }
    // With the parent's write end closed, a watcher that dies early gives end of file, so the read
    // below fails instead of blocking.
    close(ready[1]);
    char signal = 0;
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    close(ready[0]);
    RunToolForUser(user_, drives_, kTool, {"create", "fresh"});
    UseTheDriveThroughTheLibrary();
    int status = 0;
    // The watcher must be gone before the home is cleared, or it could plant its link in the next
    // attempt's folder.
    waitpid(watcher, &status, 0);
    // remove_all deletes a symlink itself and not its target, so the bait survives the cleaning.
    std::filesystem::remove_all(home_->Path());
    ASSERT_EQ(mkdir(home_->Path().c_str(), 0700), 0);
    // Root has just made the folder anew; without the change of owner the user could not rename or
    // link in it at the next attempt.
    ASSERT_EQ(chown(home_->Path().c_str(), user_.uid, user_.gid), 0);
    SCOPED_TRACE(attempt);
    bait_.ExpectUntouched();
    if (HasFailure()) break;
  }
}

// What root makes on the user's behalf, it makes with the user's rights: it
// is the user's from the start, with no change of owner afterwards.
TEST_F(RootForUserTest, WhatRootMakesForTheUserIsTheUsers) {
  const auto state = home_->Path() / "state";
  const auto folder = state / "vdrives";
  // The test makes neither level of the path itself, so the tool has to create both the parent and
  // the drive folder.
  ASSERT_EQ(RunToolForUser(user_, folder, kTool, {"create", "drive"}), 0);
  ASSERT_EQ(RunForUser(user_, folder,
                       [] {
                         // A write through the library follows, so the checks below also cover a
                         // drive file that was saved again.
                         const ORSEL_HANDLE h = ORSEL_SearchDevices() == 1 ? ORSEL_GetDeviceHandle(0) : 0;
                         return h != 0 && ORSEL_SetErasePeriod(h, 60) != 0 ? 0 : 1;
                       }),
            0);
  struct Expected {
    std::filesystem::path path;
    mode_t mode;
  };
  for (const auto& [path, mode] : {Expected{state, S_IFDIR | 0700}, Expected{folder, S_IFDIR | 0700},
                                   Expected{folder / "drive.vdrive", S_IFREG | 0600}}) {
    struct stat info {};
    // lstat and the type bits in the expected mode together rule out a link standing in for the
    // folder or file.
    ASSERT_EQ(lstat(path.c_str(), &info), 0) << path;
    EXPECT_EQ(info.st_uid, user_.uid) << path;
    EXPECT_EQ(info.st_gid, user_.gid) << path;
    EXPECT_EQ(info.st_mode, mode) << path;
  }
}

// Where the user may not go, root acting for the user may not either; nor
// for an id that has no account, whose rights root cannot know.
TEST_F(RootForUserTest, RootOnlyFolderIsRefused) {
  constexpr uid_t kNoAccount = 3'999'999;
  std::vector<OtherUser> actingFor = {user_};
  // Should the id belong to a real account on this machine, that case is left out.
  if (getpwuid(kNoAccount) == nullptr) actingFor.push_back(OtherUser{kNoAccount, kNoAccount});
  for (const auto& other : actingFor) {
    SCOPED_TRACE(other.uid);
    // The refused folder still counts as one device, so that a caller has a handle to ask for the
    // reason. The status call then fails, and the first four bytes of the error info hold EACCES.
    // Results 1 to 3 tell which of these steps went wrong.
    EXPECT_EQ(RunForUser(other, bait_.Path(),
                         [] {
                           if (ORSEL_SearchDevices() != 1) return 1;
                           const ORSEL_HANDLE h = ORSEL_GetDeviceHandle(0);
                           std::array<uint8_t, 36> status{};
                           std::array<uint8_t, 8> error{};
                           if (h == 0 || ORSEL_GetDeviceStatus(h, status.data(), status.size()) != 0)
                             return 2;
                           ORSEL_GetErrorInfo(h, error.data());
                           uint32_t code = 0;
                           std::memcpy(&code, error.data(), sizeof code);
                           return code == EACCES ? 0 : 3;
                         }),
              0);
    bait_.ExpectUntouched();
  }
}

}  // namespace
}  // namespace orsel::vdrive::testing
