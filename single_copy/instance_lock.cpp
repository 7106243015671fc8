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
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "drive_folder.h"
#include "folder_identity.h"
#include "safe_folder.h"

namespace single_copy {
namespace {

std::optional<passwd> Account(uid_t uid, std::vector<char>& buffer) {
  buffer.resize(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      entry.pw_dir == nullptr)
    return std::nullopt;
  return entry;
}

constexpr char kLockFile[] = ".settings-lock";
// No blocking on a FIFO, no terminal taken over, no link followed.
constexpr int kLockFileFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;
// Each further turn answers a change another copy made in between.
constexpr int kTakeAttempts = 16;

struct Taken {
  InstanceLockState state = InstanceLockState::kNotHeld;
  int file = -1;    // holds the lock when the state says so
  int marker = -1;  // the folder's mark of a running copy, with it
  int error = EIO;  // why it is not held
  InstanceLockFault fault = InstanceLockFault::kNone;
};

Taken NotHeld(int error, InstanceLockFault fault = InstanceLockFault::kNone) {
  return {InstanceLockState::kNotHeld, -1, -1, error, fault};
}

Taken AnotherCopyRuns() {
  return {InstanceLockState::kAnotherCopyRuns};
}

// A lock file one of our copies may hold: regular, the folder owner's, or
// this user's in a folder of someone else's. Root's own file in another's
// folder is not: the owner could not open it. Never replaced, whatever its
// mode has become.
bool IsLockFile(const struct stat& file, const struct stat& folder) {
  const uid_t self = geteuid();
  return S_ISREG(file.st_mode) && (file.st_uid == folder.st_uid || (self != 0 && file.st_uid == self));
}

// The lock file's name can be removed from under a copy that holds it, and
// a newcomer then locks a new file. So a copy also marks the folder, which
// cannot be removed from under its descriptor, with a shared lock of its
// own, and looks for another's mark only after setting its own: of two that
// meet, at least one sees the other. The mark is read only by a copy that
// holds the lock file, so it is met only where a name was removed or a
// stranger who may read the folder marks it; either is a refusal that says
// so (EBUSY), never a silent end.
Taken MarkFolder(int folder, int file) {
  const int marker = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (marker < 0) {
    const int error = errno;
    close(file);
    return NotHeld(error);
  }
  struct flock mark {};
  mark.l_type = F_RDLCK;
  mark.l_whence = SEEK_SET;
  mark.l_len = 1;
  struct flock other = mark;
  other.l_type = F_WRLCK;
  int error = 0;
  if (fcntl(marker, F_OFD_SETLK, &mark) != 0 || fcntl(marker, F_OFD_GETLK, &other) != 0) {
    error = errno;
  } else if (other.l_type != F_UNLCK) {
    error = EBUSY;
  }
  if (error != 0) {
    close(marker);
    close(file);
    return NotHeld(error);
  }
  return {InstanceLockState::kHeld, file, marker, 0};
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
// under the drive folder's operation lock (the library's, held only for
// moments), looked at again there: two copies replacing at once would each
// lock a file of their own. Empty: look again.
std::optional<InstanceLockState> ReplaceWhatStands(int folder, const struct stat& folderInfo) {
  const auto operationLock = orsel::vdrive::LockFolder(folder, geteuid());
  if (!operationLock) return InstanceLockState::kAnotherCopyRuns;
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
  return state;
}

// The lock of the open drive folder, with this process's own file rights.
Taken TakeIn(int folder) {
  struct stat folderInfo {};
  if (fstat(folder, &folderInfo) != 0) return NotHeld(errno);
  for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
    const int file = openat(folder, kLockFile, kLockFileFlags);
    if (file < 0 && errno == ENOENT) {
      if (MakeLockFile(folder, folderInfo, false) || errno == EEXIST) continue;
      return NotHeld(errno);  // no file can be made here
    }
    if (file < 0 && errno == EACCES) {
      // Ours but closed to us now: a copy that opened it before may hold it.
      struct stat standing {};
      if (fstatat(folder, kLockFile, &standing, AT_SYMLINK_NOFOLLOW) == 0 && IsLockFile(standing, folderInfo))
        return NotHeld(EACCES);
    }
    // Else a symlink, a socket, a stranger's file: for ReplaceWhatStands to judge.
    if (file >= 0) {
      struct stat info {};
      if (fstat(file, &info) == 0 && IsLockFile(info, folderInfo)) {
        // A mode widened while a copy held it is mended, the file kept.
        if (const auto unmended = orsel::vdrive::MendLockFileMode(file, info)) {
          close(file);
          const int error = static_cast<int>(unmended->errorCode);
          return NotHeld(error, error == EPERM ? InstanceLockFault::kModesNotKept : InstanceLockFault::kNone);
        }
        if (flock(file, LOCK_EX | LOCK_NB) != 0) {
          const int error = errno;
          close(file);
          if (error == EWOULDBLOCK) return AnotherCopyRuns();
          return NotHeld(error);
        }
        // Still the file of that name, or another copy replaced it meanwhile.
        if (orsel::vdrive::StandsAt(folder, kLockFile, info)) return MarkFolder(folder, file);
        close(file);
        continue;
      }
      close(file);
    }
    if (const std::optional<InstanceLockState> state = ReplaceWhatStands(folder, folderInfo)) return {*state};
  }
  // Still changing under us: taken as held, never as no lock.
  return AnotherCopyRuns();
}

// The folder opened by the library's own rules (its trusted links, a
// relative path from here, a missing one not made) and refused as the
// library refuses it when others may write it; then its lock.
Taken TakeInFolder(const std::filesystem::path& path, std::optional<uid_t> trustedOwner, uid_t actingUid) {
  auto folder = orsel::vdrive::OpenFolder(path, false, trustedOwner);
  if (!folder && folder.Error().errorCode == ENOENT) return {InstanceLockState::kNoFolder};
  if (!folder) return NotHeld(static_cast<int>(folder.Error().errorCode));
  if (const auto refused = orsel::vdrive::RequirePrivateFolder(folder->Get(), actingUid)) {
    return NotHeld(static_cast<int>(refused->errorCode), refused->errorCode == EPERM
                                                             ? InstanceLockFault::kFolderOpenToOthers
                                                             : InstanceLockFault::kNone);
  }
  return TakeIn(folder->Get());
}

// What the child answers: the state, what was wrong with the folder, and
// the error, big-endian.
class TakenRecord {
 public:
  static constexpr std::size_t kSize = 6;
  TakenRecord() = default;
  explicit TakenRecord(const Taken& taken) {
    bytes_[0] = static_cast<unsigned char>(taken.state);
    bytes_[1] = static_cast<unsigned char>(taken.fault);
    const auto error = static_cast<uint32_t>(taken.error);
    for (std::size_t i = 0; i < 4; ++i) bytes_[2 + i] = static_cast<unsigned char>(error >> (8 * (3 - i)));
  }
  std::array<unsigned char, kSize>& Bytes() { return bytes_; }
  unsigned char State() const { return bytes_[0]; }
  InstanceLockFault Fault() const {
    switch (bytes_[1]) {
      case static_cast<unsigned char>(InstanceLockFault::kFolderOpenToOthers):
        return InstanceLockFault::kFolderOpenToOthers;
      case static_cast<unsigned char>(InstanceLockFault::kModesNotKept):
        return InstanceLockFault::kModesNotKept;
      default:
        return InstanceLockFault::kNone;
    }
  }
  int Error() const {
    uint32_t error = 0;
    for (std::size_t i = 0; i < 4; ++i) error = (error << 8) | bytes_[2 + i];
    return static_cast<int>(error);
  }

 private:
  std::array<unsigned char, kSize> bytes_{};
};

bool SendTaken(int channel, const Taken& taken) {
  TakenRecord record(taken);
  iovec part{record.Bytes().data(), TakenRecord::kSize};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  alignas(cmsghdr) std::array<char, CMSG_SPACE(2 * sizeof(int))> control{};
  if (taken.file >= 0 && taken.marker >= 0) {
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(2 * sizeof(int));
    const std::array<int, 2> both{taken.file, taken.marker};
    std::memcpy(CMSG_DATA(header), both.data(), sizeof(both));
  }
  return sendmsg(channel, &message, MSG_NOSIGNAL) == static_cast<ssize_t>(TakenRecord::kSize);
}

Taken ReceiveTaken(int channel) {
  TakenRecord record;
  iovec part{record.Bytes().data(), TakenRecord::kSize};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  alignas(cmsghdr) std::array<char, CMSG_SPACE(2 * sizeof(int))> control{};
  message.msg_control = control.data();
  message.msg_controllen = control.size();
  ssize_t got = -1;
  do {
    got = recvmsg(channel, &message, MSG_CMSG_CLOEXEC | MSG_WAITALL);
  } while (got < 0 && errno == EINTR);
  const bool whole = got == static_cast<ssize_t>(TakenRecord::kSize);
  std::array<int, 2> both{-1, -1};
  const cmsghdr* header = got > 0 ? CMSG_FIRSTHDR(&message) : nullptr;
  if (header != nullptr && header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS &&
      header->cmsg_len == CMSG_LEN(2 * sizeof(int))) {
    std::memcpy(both.data(), CMSG_DATA(header), sizeof(both));
  }
  if (whole && record.State() == static_cast<unsigned char>(InstanceLockState::kHeld) && both[0] >= 0 &&
      both[1] >= 0)
    return {InstanceLockState::kHeld, both[0], both[1], 0};
  for (const int fd : both) {
    if (fd >= 0) close(fd);
  }
  if (whole && record.State() == static_cast<unsigned char>(InstanceLockState::kAnotherCopyRuns))
    return AnotherCopyRuns();
  if (whole && record.State() == static_cast<unsigned char>(InstanceLockState::kNoFolder))
    return {InstanceLockState::kNoFolder};
  if (!whole) return NotHeld(EIO);
  return NotHeld(record.Error(), record.Fault());
}

// TakeInFolder with the rights of the user root acts for (the user's ids
// and groups, as the library uses: never more than the user's own) in a
// child process, rather than switching this process's file rights back and
// forth: the child can never hand root's rights on, and whatever it made is
// the user's. Links are followed only where root alone may write, as the
// library follows them for root acting for a user. It passes back the
// descriptor; the lock lives on in it after the child ends.
Taken TakeAs(uid_t uid, const std::filesystem::path& path) {
  const orsel::vdrive::FolderIdentity identity = orsel::vdrive::FolderIdentity::FromEnvironment();
  std::optional<orsel::vdrive::ActingUser> user = identity.User();
  if (!user || user->uid != uid) {
    std::vector<char> buffer;
    const std::optional<passwd> account = Account(uid, buffer);
    if (!account) return NotHeld(EACCES);
    user = orsel::vdrive::ActingUser{uid, account->pw_gid, {account->pw_gid}, account->pw_dir};
  }
  int channel[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) return NotHeld(errno);
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    Taken taken = NotHeld(EPERM);
    if (setgroups(user->groups.size(), user->groups.data()) == 0 &&
        setresgid(user->gid, user->gid, user->gid) == 0 && setresuid(uid, uid, uid) == 0) {
      taken = TakeInFolder(path, std::nullopt, uid);
    }
    _exit(SendTaken(channel[1], taken) ? 0 : 1);
  }
  const int forkError = errno;
  close(channel[1]);
  Taken taken = child > 0 ? ReceiveTaken(channel[0]) : NotHeld(forkError);
  close(channel[0]);
  int status = 0;
  while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  struct stat info {};
  struct stat marked {};
  if (taken.file >= 0 && (fstat(taken.file, &info) != 0 || !S_ISREG(info.st_mode) ||
                          fstat(taken.marker, &marked) != 0 || !S_ISDIR(marked.st_mode))) {
    close(taken.file);
    close(taken.marker);
    taken = NotHeld(EIO);
  }
  return taken;
}

}  // namespace

InstanceLockKey DriveFolderLockKey() {
  const orsel::vdrive::DriveFolderLocation location = orsel::vdrive::DriveFolderFromEnvironment();
  std::optional<uid_t> actedFor = location.identity.RefusedUid();
  if (location.identity.User()) actedFor = location.identity.User()->uid;
  return InstanceLockKey{location.path, actedFor};
}

std::optional<RefusedFolder> RefusedDriveFolder() {
  const orsel::vdrive::DriveFolderLocation location = orsel::vdrive::DriveFolderFromEnvironment();
  if (location.path.empty()) return std::nullopt;
  InstanceLockFault fault = InstanceLockFault::kNone;
  // With the rights the library uses there, so root learns nothing more.
  const auto looked = location.identity.Run([&]() -> orsel::vdrive::MaybeError {
    const auto folder = orsel::vdrive::OpenFolder(location.path, false, location.identity.TrustedOwner());
    if (!folder) return folder.Error();
    if (orsel::vdrive::ModesNotKept(folder->Get(), location.identity.ActingUid())) {
      fault = InstanceLockFault::kModesNotKept;
    } else if (const auto refused =
                   orsel::vdrive::RequirePrivateFolder(folder->Get(), location.identity.ActingUid());
               refused && refused->errorCode == EPERM) {
      fault = InstanceLockFault::kFolderOpenToOthers;
    }
    return std::nullopt;
  });
  if (looked || fault == InstanceLockFault::kNone) return std::nullopt;
  return RefusedFolder{location.path, fault};
}

InstanceLock::InstanceLock(const InstanceLockKey& key) {
  folder_ = key.folder.string();
  if (key.folder.empty()) {
    // Root asked to act for an id without an account: whose rights to use is not known.
    if (key.actedFor) folder_ = "the drive folder of user id " + std::to_string(*key.actedFor);
    error_ = EACCES;
    return;
  }
  const Taken taken =
      key.actedFor ? TakeAs(*key.actedFor, key.folder) : TakeInFolder(key.folder, geteuid(), geteuid());
  state_ = taken.state;
  file_ = taken.file;
  marker_ = taken.marker;
  error_ = taken.state == InstanceLockState::kNotHeld ? taken.error : 0;
  fault_ = taken.fault;
}

InstanceLock::~InstanceLock() {
  Release();
}

void InstanceLock::Release() {
  if (file_ >= 0) close(file_);
  if (marker_ >= 0) close(marker_);
  file_ = -1;
  marker_ = -1;
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : file_(std::exchange(other.file_, -1)),
      marker_(std::exchange(other.marker_, -1)),
      state_(other.state_),
      folder_(std::move(other.folder_)),
      error_(other.error_),
      fault_(other.fault_) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    Release();
    file_ = std::exchange(other.file_, -1);
    marker_ = std::exchange(other.marker_, -1);
    state_ = other.state_;
    folder_ = std::move(other.folder_);
    error_ = other.error_;
    fault_ = other.fault_;
  }
  return *this;
}

std::optional<InstanceLock> LockOutOtherCopies(const std::optional<InstanceLockKey>& key) {
  InstanceLock lock(key.value_or(DriveFolderLockKey()));
  if (lock.State() == InstanceLockState::kAnotherCopyRuns) return std::nullopt;
  return lock;
}

}  // namespace single_copy
