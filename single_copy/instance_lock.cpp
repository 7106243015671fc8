#include "single_copy/instance_lock.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace single_copy {
namespace {

std::optional<uid_t> ParseUid(const char* text) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  const char* end = text + std::strlen(text);
  unsigned long value = 0;
  const auto [last, ec] = std::from_chars(text, end, value);
  if (ec != std::errc() || last != end || value >= static_cast<uid_t>(-1)) return std::nullopt;
  return static_cast<uid_t>(value);
}

// Root started by pkexec or sudo works on the drives of the user who asked,
// as the library does.
std::optional<uid_t> UserActedFor() {
  if (geteuid() != 0) return std::nullopt;
  // NOLINTNEXTLINE(concurrency-mt-unsafe): read at start-up, before any thread, never changed
  std::optional<uid_t> uid = ParseUid(std::getenv("PKEXEC_UID"));
  // NOLINTNEXTLINE(concurrency-mt-unsafe): as above
  if (!uid) uid = ParseUid(std::getenv("SUDO_UID"));
  if (!uid || *uid == 0) return std::nullopt;
  return uid;
}

std::optional<passwd> Account(uid_t uid, std::vector<char>& buffer) {
  buffer.resize(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
    return std::nullopt;
  return entry;
}

std::optional<std::string> AccountHome(uid_t uid) {
  std::vector<char> buffer;
  const std::optional<passwd> entry = Account(uid, buffer);
  if (!entry || entry->pw_dir == nullptr || entry->pw_dir[0] != '/') return std::nullopt;
  return std::string(entry->pw_dir);
}

std::optional<std::string> AbsoluteVariable(const char* name) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): as above
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::string(value);
}

// The drive folder as the library resolves it; empty for a user without an
// account, whose drives the library refuses anyway.
std::filesystem::path DriveFolder(std::optional<uid_t> actedFor) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): as above
  if (const char* dir = std::getenv("ORSEL_VDRIVE_DIR"); dir != nullptr && *dir != '\0') return dir;
  const std::filesystem::path drives = std::filesystem::path("orsel") / "vdrives";
  if (actedFor) {
    const std::optional<std::string> home = AccountHome(*actedFor);
    return home ? std::filesystem::path(*home) / ".local" / "state" / drives : std::filesystem::path();
  }
  if (auto state = AbsoluteVariable("XDG_STATE_HOME")) return std::filesystem::path(*state) / drives;
  std::optional<std::string> home = AbsoluteVariable("HOME");
  if (!home) home = AccountHome(getuid());
  return std::filesystem::path(home.value_or("/")) / ".local" / "state" / drives;
}

constexpr char kLockFile[] = ".settings-lock";
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// No blocking on a FIFO, no terminal taken over, no link followed.
constexpr int kLockFileFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;
// Each further turn answers a change another copy made in between.
constexpr int kTakeAttempts = 16;

// The drive folder, opened from / one step at a time, no symlink followed;
// missing folders are made, mode 0700 whatever the umask.
int OpenDriveFolder(const std::filesystem::path& folder) {
  if (!folder.is_absolute()) return -1;
  int current = open("/", kFolderFlags);
  for (const auto& part : folder.relative_path()) {
    if (current < 0) return -1;
    const std::string name = part.string();
    if (name.empty() || name == ".") continue;
    int next = openat(current, name.c_str(), kFolderFlags);
    if (next < 0 && errno == ENOENT && mkdirat(current, name.c_str(), 0700) == 0) {
      if (fchmodat(current, name.c_str(), 0700, AT_SYMLINK_NOFOLLOW) == 0) {
        next = openat(current, name.c_str(), kFolderFlags);
      }
    }
    close(current);
    current = next;
  }
  return current;
}

struct Taken {
  InstanceLockState state = InstanceLockState::kNotHeld;
  int file = -1;  // holds the lock when the state says so
};

// A lock file fit to hold: regular, for nobody else to open, the folder
// owner's, or this user's in a folder of someone else's. Root's own file in
// another's folder is not: the owner could not open it.
bool IsLockFile(const struct stat& file, const struct stat& folder) {
  const uid_t self = geteuid();
  return S_ISREG(file.st_mode) && (file.st_mode & 077) == 0 &&
         (file.st_uid == folder.st_uid || (self != 0 && file.st_uid == self));
}

// A new lock file where there was none (linked, so a copy that made one
// first wins) or in place of what stands there (renamed over it, which
// follows nothing). It is whole before it has the name: mode 0600 whatever
// the umask, and made by root in another's folder, it is the owner's.
bool MakeLockFile(int folder, const struct stat& folderInfo, bool replace) {
  std::array<unsigned char, 8> random{};
  if (getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) return false;
  std::string temporary = std::string(kLockFile) + ".";
  for (const unsigned char byte : random) {
    temporary += "0123456789abcdef"[byte >> 4];
    temporary += "0123456789abcdef"[byte & 0xF];
  }
  const int file =
      openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (file < 0) return false;
  bool ready = fchmod(file, 0600) == 0;
  if (ready && geteuid() == 0 && folderInfo.st_uid != 0)
    ready = fchown(file, folderInfo.st_uid, folderInfo.st_gid) == 0;
  close(file);
  bool named = false;
  int error = EIO;
  if (ready) {
    named = replace ? renameat(folder, temporary.c_str(), folder, kLockFile) == 0
                    : linkat(folder, temporary.c_str(), folder, kLockFile, 0) == 0;
    error = errno;
  }
  unlinkat(folder, temporary.c_str(), 0);
  errno = error;
  return named;
}

// Puts a lock file in place of what is not one, when that is ours to
// replace: our own thing or a thing in our own folder, never a folder. Done
// under the drive folder's own lock (the library's, held only for moments),
// looked at again there: two copies replacing at once would each lock a file
// of their own. Empty: look again.
std::optional<InstanceLockState> ReplaceWhatStands(int folder, const struct stat& folderInfo) {
  while (flock(folder, LOCK_EX) != 0) {
    if (errno != EINTR) return InstanceLockState::kAnotherCopyRuns;
  }
  std::optional<InstanceLockState> state;
  struct stat standing {};
  const uid_t self = geteuid();
  if (fstatat(folder, kLockFile, &standing, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) state = InstanceLockState::kAnotherCopyRuns;
  } else if (!IsLockFile(standing, folderInfo)) {
    if (S_ISDIR(standing.st_mode) || (standing.st_uid != self && folderInfo.st_uid != self) ||
        !MakeLockFile(folder, folderInfo, true)) {
      state = InstanceLockState::kAnotherCopyRuns;
    }
  }
  flock(folder, LOCK_UN);
  return state;
}

// The lock of the open drive folder, with this process's own file rights.
Taken TakeIn(int folder) {
  struct stat folderInfo {};
  if (fstat(folder, &folderInfo) != 0) return {};
  for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
    const int file = openat(folder, kLockFile, kLockFileFlags);
    if (file < 0 && errno == ENOENT) {
      if (MakeLockFile(folder, folderInfo, false) || errno == EEXIST) continue;
      return {};  // no file can be made here: no lock
    }
    // Else a symlink, a socket, a file we may not read: for ReplaceWhatStands to judge.
    if (file >= 0) {
      struct stat info {};
      if (fstat(file, &info) == 0 && IsLockFile(info, folderInfo)) {
        if (flock(file, LOCK_EX | LOCK_NB) != 0) {
          const int error = errno;
          close(file);
          return {error == EWOULDBLOCK ? InstanceLockState::kAnotherCopyRuns : InstanceLockState::kNotHeld};
        }
        // Still the file of that name, or another copy replaced it meanwhile.
        struct stat named {};
        if (fstatat(folder, kLockFile, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == info.st_dev &&
            named.st_ino == info.st_ino) {
          return {InstanceLockState::kHeld, file};
        }
        close(file);
        continue;
      }
      close(file);
    }
    if (const std::optional<InstanceLockState> state = ReplaceWhatStands(folder, folderInfo)) return {*state};
  }
  // Still changing under us: taken as held, never as no lock.
  return {InstanceLockState::kAnotherCopyRuns};
}

bool SendTaken(int channel, const Taken& taken) {
  auto state = static_cast<unsigned char>(taken.state);
  iovec part{&state, 1};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
  if (taken.file >= 0) {
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &taken.file, sizeof(int));
  }
  return sendmsg(channel, &message, MSG_NOSIGNAL) == 1;
}

Taken ReceiveTaken(int channel) {
  unsigned char state = 0xFF;
  iovec part{&state, 1};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
  message.msg_control = control.data();
  message.msg_controllen = control.size();
  ssize_t got = -1;
  do {
    got = recvmsg(channel, &message, MSG_CMSG_CLOEXEC);
  } while (got < 0 && errno == EINTR);
  int file = -1;
  const cmsghdr* header = got == 1 ? CMSG_FIRSTHDR(&message) : nullptr;
  if (header != nullptr && header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS &&
      header->cmsg_len == CMSG_LEN(sizeof(int))) {
    std::memcpy(&file, CMSG_DATA(header), sizeof(int));
  }
  if (got == 1 && state == static_cast<unsigned char>(InstanceLockState::kHeld) && file >= 0)
    return {InstanceLockState::kHeld, file};
  if (file >= 0) close(file);
  if (got == 1 && state == static_cast<unsigned char>(InstanceLockState::kAnotherCopyRuns))
    return {InstanceLockState::kAnotherCopyRuns};
  return {};
}

// TakeIn with the rights of the user root acts for (uid, primary group, no
// other group: never more than the user's own) in a child process, rather
// than switching this process's file rights back and forth: the child can
// never hand root's rights on, and whatever it made is the user's. It passes
// back the descriptor; the lock lives on in it after the child ends.
Taken TakeAs(uid_t uid, const std::filesystem::path& path) {
  std::vector<char> buffer;
  const std::optional<passwd> account = Account(uid, buffer);
  if (!account) return {};
  const gid_t gid = account->pw_gid;
  int channel[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    Taken taken;
    if (setgroups(1, &gid) == 0 && setresgid(gid, gid, gid) == 0 && setresuid(uid, uid, uid) == 0) {
      const int folder = OpenDriveFolder(path);
      if (folder >= 0) {
        taken = TakeIn(folder);
        close(folder);
      }
    }
    _exit(SendTaken(channel[1], taken) ? 0 : 1);
  }
  close(channel[1]);
  Taken taken = child > 0 ? ReceiveTaken(channel[0]) : Taken{};
  close(channel[0]);
  int status = 0;
  while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  struct stat info {};
  if (taken.file >= 0 && (fstat(taken.file, &info) != 0 || !S_ISREG(info.st_mode))) {
    close(taken.file);
    taken = {};
  }
  return taken;
}

}  // namespace

InstanceLockKey DriveFolderLockKey() {
  const std::optional<uid_t> actedFor = UserActedFor();
  return InstanceLockKey{DriveFolder(actedFor), actedFor};
}

InstanceLock::InstanceLock(const InstanceLockKey& key) {
  if (key.folder.empty()) return;
  Taken taken;
  if (key.actedFor) {
    taken = TakeAs(*key.actedFor, key.folder);
  } else if (const int folder = OpenDriveFolder(key.folder); folder >= 0) {
    taken = TakeIn(folder);
    close(folder);
  }
  state_ = taken.state;
  file_ = taken.file;
}

InstanceLock::~InstanceLock() {
  if (file_ >= 0) close(file_);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : file_(std::exchange(other.file_, -1)), state_(other.state_) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    if (file_ >= 0) close(file_);
    file_ = std::exchange(other.file_, -1);
    state_ = other.state_;
  }
  return *this;
}

std::optional<InstanceLock> LockOutOtherCopies(const std::optional<InstanceLockKey>& key) {
  InstanceLock lock(key.value_or(DriveFolderLockKey()));
  if (lock.State() == InstanceLockState::kAnotherCopyRuns) return std::nullopt;
  return lock;
}

}  // namespace single_copy
