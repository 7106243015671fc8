#include "safe_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>

namespace orsel::vdrive {
namespace {

constexpr mode_t kNewFolderMode = 0700;
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int kMaxLinks = 40;  // as the kernel's own limit
// No blocking on a FIFO, no terminal taken over, no link followed.
constexpr int kLockFileFlags = O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t kLockFileMode = 0600;
constexpr int kLockAttempts = 16;
// File systems whose modes are fixed at mount time, or refused.
constexpr unsigned long kFatMagic = 0x4d44;
constexpr unsigned long kExfatMagic = 0x2011BAB0;
constexpr unsigned long kNtfsMagic = 0x5346544e;
constexpr unsigned long kCifsMagic = 0xFF534D42;
constexpr unsigned long kSmb2Magic = 0xFE534D42;
constexpr unsigned long kSmbMagic = 0x517B;
constexpr unsigned long kProcMagic = 0x9fa0;
constexpr useconds_t kFolderLockPauseMicroseconds = 2000;
constexpr int kUnknownHolderRounds = 500;

std::deque<std::string> PartsOf(const std::filesystem::path& path) {
  std::deque<std::string> parts;
  for (const auto& part : path.relative_path()) parts.push_back(part.string());
  return parts;
}

UniqueFd OpenStart(const std::filesystem::path& path) {
  return UniqueFd(open(path.is_absolute() ? "/" : ".", kFolderFlags));
}

bool WritableOnlyBy(const struct stat& folder, std::optional<uid_t> trustedOwner) {
  const bool ownerTrusted = folder.st_uid == 0 || (trustedOwner && folder.st_uid == *trustedOwner);
  return ownerTrusted && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The target of the symlink `name` in `folder` when it may be followed.
// `error` is what refusing it reports.
Result<std::string> TrustedLinkTarget(int folder, const std::string& name, std::optional<uid_t> trustedOwner,
                                      int error) {
  struct stat entry {};
  struct stat holder {};
  if (fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) return DriveError::Errno(errno);
  if (!S_ISLNK(entry.st_mode)) return DriveError::Errno(error);
  if (fstat(folder, &holder) != 0) return DriveError::Errno(errno);
  // Nobody can plant or re-point a link in /proc (/proc/self/cwd is this
  // process's own); its target is walked by these same rules.
  struct statfs system {};
  const bool inProc =
      fstatfs(folder, &system) == 0 && static_cast<unsigned long>(system.f_type) == kProcMagic;
  if (!inProc && !WritableOnlyBy(holder, trustedOwner)) return DriveError::Errno(ELOOP);
  std::string text(PATH_MAX, '\0');
  const ssize_t length = readlinkat(folder, name.c_str(), text.data(), text.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= text.size()) return DriveError::Errno(ELOOP);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// A lock file one of our copies may have opened and hold: the folder
// owner's, or the acting user's in a folder of someone else's.
bool IsOurs(const struct stat& file, const struct stat& folder, uid_t actingUid) {
  return file.st_uid == folder.st_uid || file.st_uid == actingUid;
}

MaybeError TakeLock(int fd, int operation) {
  while (flock(fd, operation) != 0) {
    if (errno != EINTR) return DriveError::Errno(errno);
  }
  return std::nullopt;
}

enum class Holders { kNone, kOurs, kUnknown, kStrangers };

// Who holds a flock on the inode `held`, as /proc/locks shows the holders
// (waiters are marked "->"): a process of this user's or root's, one whose
// owner cannot be read (gone meanwhile, or hidden from us), or strangers only.
Holders HoldersOf(const struct stat& held, uid_t actingUid) {
  std::ifstream locks("/proc/locks");
  char device[64];
  // NOLINTNEXTLINE(cert-err33-c): the buffer holds the longest text this format can give
  std::snprintf(device, sizeof device, "%02x:%02x:%llu", major(held.st_dev), minor(held.st_dev),
                static_cast<unsigned long long>(held.st_ino));
  Holders found = Holders::kNone;
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, kind, advisory, access, pid, inode;
    fields >> number >> kind;
    if (kind != "FLOCK") continue;
    fields >> advisory >> access >> pid >> inode;
    if (inode != device) continue;
    std::ifstream status("/proc/" + pid + "/status");
    bool read = false;
    bool ours = false;
    std::string entry;
    while (std::getline(status, entry)) {
      if (entry.rfind("Uid:", 0) != 0) continue;
      read = true;
      std::istringstream ids(entry.substr(4));
      uid_t id = 0;
      while (ids >> id) {
        if (id == 0 || id == actingUid) ours = true;
      }
    }
    if (ours) return Holders::kOurs;
    if (!read) found = Holders::kUnknown;
    if (read && found == Holders::kNone) found = Holders::kStrangers;
  }
  return found;
}

// The folder, which no removal can take from under a holder, keeps two
// calls apart where a lock file's name was removed and a newcomer locked a
// new file beside a holder of the old one. Anyone who may read the folder
// can lock it too: a lock only strangers hold is not waited for, as it
// keeps none of ours apart. A descriptor of its own, so that neither
// another thread's lock through a shared one nor its release is taken for
// ours.
Result<UniqueFd> LockOpenFolder(int folder, uid_t actingUid) {
  UniqueFd own(openat(folder, ".", kFolderFlags));
  if (!own.IsOpen()) return DriveError::Errno(errno);
  struct stat info {};
  if (fstat(own.Get(), &info) != 0) return DriveError::Errno(errno);
  // A holder whose owner cannot be read is one that just ended (look
  // again) or one hidden from us, which is no process of ours: after a
  // while it counts as a stranger.
  int unknownRounds = 0;
  for (;;) {
    if (flock(own.Get(), LOCK_EX | LOCK_NB) == 0) return own;
    if (errno != EWOULDBLOCK && errno != EINTR) return DriveError::Errno(errno);
    // Released between the two looks: try the lock again, never go on without it.
    const Holders holders = HoldersOf(info, actingUid);
    if (holders == Holders::kNone) continue;
    if (holders == Holders::kStrangers) return own;
    if (holders == Holders::kUnknown && ++unknownRounds > kUnknownHolderRounds) return own;
    usleep(kFolderLockPauseMicroseconds);
  }
}

}  // namespace

Result<UniqueFd> OpenFolder(const std::filesystem::path& path, bool create,
                            std::optional<uid_t> trustedOwner) {
  if (path.empty()) return DriveError::Errno(ENOENT);
  std::deque<std::string> parts = PartsOf(path);
  UniqueFd current = OpenStart(path);
  if (!current.IsOpen()) return DriveError::Errno(errno);
  int linksFollowed = 0;
  while (!parts.empty()) {
    const std::string part = std::move(parts.front());
    parts.pop_front();
    if (part.empty() || part == ".") continue;
    UniqueFd next(openat(current.Get(), part.c_str(), kFolderFlags));
    if (!next.IsOpen() && errno == ENOENT && create) {
      if (mkdirat(current.Get(), part.c_str(), kNewFolderMode) == 0) {
        // The umask may have taken the bits needed to go on, even the right to open it.
        if (fchmodat(current.Get(), part.c_str(), kNewFolderMode, AT_SYMLINK_NOFOLLOW) != 0) {
          return DriveError::Errno(errno);
        }
      } else if (errno != EEXIST) {
        return DriveError::Errno(errno);
      }
      // Opened again without following: whatever now stands there must be a folder.
      next.Reset(openat(current.Get(), part.c_str(), kFolderFlags));
    }
    if (next.IsOpen()) {
      current = std::move(next);
      continue;
    }
    const int error = errno;
    if (error != ELOOP && error != ENOTDIR) return DriveError::Errno(error);
    const auto target = TrustedLinkTarget(current.Get(), part, trustedOwner, error);
    if (!target) return target.Error();
    if (++linksFollowed > kMaxLinks) return DriveError::Errno(ELOOP);
    const std::filesystem::path targetPath = *target;
    auto targetParts = PartsOf(targetPath);
    parts.insert(parts.begin(), targetParts.begin(), targetParts.end());
    if (targetPath.is_absolute()) {
      current = OpenStart(targetPath);
      if (!current.IsOpen()) return DriveError::Errno(errno);
    }
  }
  return current;
}

MaybeError RequirePrivateFolder(int folder, uid_t actingUid) {
  struct stat info {};
  if (fstat(folder, &info) != 0) return DriveError::Errno(errno);
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 || (info.st_uid != 0 && info.st_uid != actingUid)) {
    return DriveError::Errno(EPERM);
  }
  return std::nullopt;
}

Result<OperationLock> LockFolder(int folder, uid_t actingUid) {
  struct stat folderInfo {};
  if (fstat(folder, &folderInfo) != 0) return DriveError::Errno(errno);
  // Each further turn answers a change another process made meanwhile.
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    UniqueFd file(openat(folder, kOperationLockFile, kLockFileFlags, kLockFileMode));
    struct stat info {};
    if (!file.IsOpen()) {
      const int error = errno;
      if (fstatat(folder, kOperationLockFile, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) return DriveError::Errno(errno);
        if (error == EACCES || error == EROFS) return OperationLock{};  // a folder this user may only read
        if (error == ENOENT) continue;                                  // gone between the two looks
        return DriveError::Errno(error);
      }
      if (S_ISREG(info.st_mode) && IsOurs(info, folderInfo, actingUid)) {
        // The owner's file in a folder this user may only read: nothing is written here.
        if (error == EACCES && info.st_uid != actingUid) return OperationLock{};
        // Our own file that we may not open could be held by a copy that
        // opened it before its mode changed: never replaced.
        return DriveError::Errno(error);
      }
    } else if (fstat(file.Get(), &info) != 0) {
      return DriveError::Errno(errno);
    } else if (S_ISREG(info.st_mode) && IsOurs(info, folderInfo, actingUid)) {
      // Ours, so a copy may hold it: its mode is mended, the file never replaced.
      if (auto error = MendLockFileMode(file.Get(), info)) return *error;
      if (auto error = TakeLock(file.Get(), LOCK_EX)) return *error;
      // Removed or replaced while we waited, the file still keeps out a
      // copy that waits on the new one; the folder keeps out the rest.
      auto folderLock = LockOpenFolder(folder, actingUid);
      if (!folderLock) return folderLock.Error();
      return OperationLock{std::move(file), std::move(*folderLock)};
    }
    if (S_ISDIR(info.st_mode)) return DriveError::Errno(EISDIR);
    // A link, a FIFO, a stranger's file: no copy of ours can hold it, so it
    // is removed itself, never followed.
    if (unlinkat(folder, kOperationLockFile, 0) != 0 && errno != ENOENT) {
      // Root's file in root's folder, which this user may only read.
      if (errno == EACCES || errno == EPERM || errno == EROFS) return OperationLock{};
      return DriveError::Errno(errno);
    }
  }
  return DriveError::Errno(EAGAIN);
}

MaybeError MendLockFileMode(int file, struct stat& info) {
  if ((info.st_mode & 07777) == kLockFileMode) return std::nullopt;
  // Widened by a chmod, or narrowed by the umask: mended in place.
  if (fchmod(file, kLockFileMode) != 0) return DriveError::Errno(errno);
  if (fstat(file, &info) != 0) return DriveError::Errno(errno);
  // Accepted but not kept: a file system without modes, where others could open the file.
  if ((info.st_mode & 077) != 0) return DriveError::Errno(EPERM);
  return std::nullopt;
}

bool ModesNotKept(int folder, uid_t actingUid) {
  struct statfs system {};
  if (fstatfs(folder, &system) == 0) {
    switch (static_cast<unsigned long>(system.f_type)) {
      case kFatMagic:
      case kExfatMagic:
      case kNtfsMagic:
      case kCifsMagic:
      case kSmb2Magic:
      case kSmbMagic:
        return true;
      default:
        break;
    }
  }
  // Elsewhere what shows it: our lock file still open to others, as every
  // call that takes it mends its mode.
  struct stat folderInfo {};
  struct stat lockFile {};
  return fstat(folder, &folderInfo) == 0 &&
         fstatat(folder, kOperationLockFile, &lockFile, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(lockFile.st_mode) && IsOurs(lockFile, folderInfo, actingUid) &&
         (lockFile.st_mode & 077) != 0;
}

bool StandsAt(int folder, const char* name, const struct stat& held) {
  struct stat named {};
  return fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
         named.st_ino == held.st_ino;
}

}  // namespace orsel::vdrive
