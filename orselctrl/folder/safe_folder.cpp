#include "safe_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>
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
  if (!WritableOnlyBy(holder, trustedOwner)) return DriveError::Errno(ELOOP);
  std::string text(PATH_MAX, '\0');
  const ssize_t length = readlinkat(folder, name.c_str(), text.data(), text.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= text.size()) return DriveError::Errno(ELOOP);
  text.resize(static_cast<std::size_t>(length));
  return text;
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

Result<UniqueFd> LockFolder(int folder, uid_t actingUid) {
  struct stat folderInfo {};
  if (fstat(folder, &folderInfo) != 0) return DriveError::Errno(errno);
  // Each further turn answers a replacement another process made meanwhile.
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    UniqueFd file(openat(folder, kOperationLockFile, kLockFileFlags, kLockFileMode));
    struct stat info {};
    if (!file.IsOpen()) {
      const int error = errno;
      if (fstatat(folder, kOperationLockFile, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) return DriveError::Errno(errno);
        if (error == EACCES || error == EROFS) return UniqueFd();  // a folder this user may only read
        if (error == ENOENT) continue;                             // gone between the two looks
        return DriveError::Errno(error);
      }
    } else if (fstat(file.Get(), &info) != 0) {
      return DriveError::Errno(errno);
    } else if (S_ISREG(info.st_mode) && (info.st_mode & 07777) != kLockFileMode &&
               fchmod(file.Get(), kLockFileMode) == 0) {
      info.st_mode = (info.st_mode & ~07777) | kLockFileMode;  // the umask took bits the next open needs
    }
    const bool fit = file.IsOpen() && S_ISREG(info.st_mode) && (info.st_mode & 077) == 0 &&
                     (info.st_uid == folderInfo.st_uid || info.st_uid == actingUid);
    if (!fit) {
      if (S_ISDIR(info.st_mode)) return DriveError::Errno(EISDIR);
      // A link, a FIFO, a file others may open: removed itself, never followed.
      if (unlinkat(folder, kOperationLockFile, 0) != 0 && errno != ENOENT) {
        // Root's file in root's folder, which this user may only read.
        if (errno == EACCES || errno == EPERM || errno == EROFS) return UniqueFd();
        return DriveError::Errno(errno);
      }
      continue;
    }
    while (flock(file.Get(), LOCK_EX) != 0) {
      if (errno != EINTR) return DriveError::Errno(errno);
    }
    // Still the file of that name, or it was replaced while we waited.
    struct stat named {};
    if (fstatat(folder, kOperationLockFile, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == info.st_dev && named.st_ino == info.st_ino) {
      return file;
    }
  }
  return DriveError::Errno(EAGAIN);
}

}  // namespace orsel::vdrive
