#include "drive_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "drive_file_format.h"
#include "drive_name.h"
#include "file_calls.h"
#include "sodium_ready.h"
#include "unique_fd.h"

namespace orsel::vdrive {
namespace {

// A version-2 drive file is well under 2 KiB; anything this large is not one.
constexpr off_t kMaxDriveFileSize = off_t{64} * 1024;
constexpr int kTemporaryNameTries = 8;
constexpr mode_t kDriveFileMode = 0600;

MaybeError KindError(mode_t mode) {
  if (S_ISREG(mode)) return std::nullopt;
  if (S_ISLNK(mode)) return DriveError::Errno(ELOOP);
  if (S_ISDIR(mode)) return DriveError::Errno(EISDIR);
  if (S_ISFIFO(mode)) return DriveError::Errno(ESPIPE);
  if (S_ISSOCK(mode)) return DriveError::Errno(ENXIO);
  return DriveError::Errno(ENODEV);
}

// At most `limit` bytes, fewer when the file ends first.
Result<std::vector<uint8_t>> ReadAll(int fd, std::size_t limit) {
  std::vector<uint8_t> bytes(limit);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return DriveError::Errno(errno);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

MaybeError WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return DriveError::Errno(errno);
    done += static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

struct TemporaryFile {
  std::string name;
  UniqueFd file;
};

Result<TemporaryFile> CreateTemporary(int folder, const std::string& fileName) {
  if (!SodiumReady()) return DriveError::Errno(ENOSYS);
  std::string name;
  UniqueFd file;
  for (int i = 0; i < kTemporaryNameTries; ++i) {
    name = TemporaryFileName(fileName, randombytes_uniform);
    file.Reset(file_calls::OpenAt(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                  kDriveFileMode));
    if (file.IsOpen() || errno != EEXIST) break;
  }
  if (!file.IsOpen()) return DriveError::Errno(errno);
  // The umask may have taken bits the owner needs; the file is ours alone, new.
  if (fchmod(file.Get(), kDriveFileMode) != 0) {
    const int error = errno;
    unlinkat(folder, name.c_str(), 0);
    return DriveError::Errno(error);
  }
  return TemporaryFile{std::move(name), std::move(file)};
}

using DirectoryStream = std::unique_ptr<DIR, int (*)(DIR*)>;

// A stream of its own over the folder, leaving the caller's descriptor alone.
DirectoryStream OpenStream(int folder) {
  const int own = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* stream = own >= 0 ? fdopendir(own) : nullptr;
  if (stream == nullptr && own >= 0) close(own);
  return DirectoryStream(stream, closedir);
}

bool IsFolder(int folder, const dirent& entry) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
  struct stat info {};
  return fstatat(folder, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

Result<DriveState> ReadDriveFile(int folder, const std::string& fileName) {
  // The kind is known before anything is opened, so no device is ever opened.
  struct stat info {};
  if (file_calls::StatAt(folder, fileName.c_str(), &info) != 0) return DriveError::Errno(errno);
  if (auto error = KindError(info.st_mode)) return *error;
  // Should it change kind meanwhile: no blocking on a FIFO, no following a link, no terminal taken over.
  UniqueFd file(file_calls::OpenAt(folder, fileName.c_str(),
                                   O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0));
  if (!file.IsOpen()) return DriveError::Errno(errno);
  if (fstat(file.Get(), &info) != 0) return DriveError::Errno(errno);
  if (auto error = KindError(info.st_mode)) return *error;
  if (info.st_size > kMaxDriveFileSize) return DriveError::Errno(EBADMSG);

  // One byte more than announced, so a file that grew is noticed as corrupt.
  const auto bytes = ReadAll(file.Get(), static_cast<std::size_t>(info.st_size) + 1);
  if (!bytes) return bytes.Error();
  return DecodeDriveFile(*bytes);
}

MaybeError WriteDriveFile(int folder, const std::string& fileName, const DriveState& state) {
  const std::vector<uint8_t> bytes = EncodeDriveFile(state);
  auto created = CreateTemporary(folder, fileName);
  if (!created) return created.Error();
  const std::string& temporary = created->name;
  UniqueFd& file = created->file;

  MaybeError error = WriteAll(file.Get(), bytes);
  if (!error && file_calls::Sync(file.Get()) != 0) error = DriveError::Errno(errno);
  if (file.Close() != 0 && !error) error = DriveError::Errno(errno);
  if (!error && file_calls::RenameAt(folder, temporary.c_str(), fileName.c_str()) != 0) {
    error = DriveError::Errno(errno);
  }
  if (error) {
    unlinkat(folder, temporary.c_str(), 0);
    return error;
  }
  if (file_calls::Sync(folder) != 0) return DriveError::Errno(errno);
  return std::nullopt;
}

void RemoveTemporaryFiles(int folder) {
  const auto stream = OpenStream(folder);
  if (!stream) return;
  std::vector<std::string> leftovers;
  // NOLINTNEXTLINE(concurrency-mt-unsafe): readdir is safe on a stream of this call's own
  while (const dirent* entry = readdir(stream.get())) {
    if (IsTemporaryFileName(entry->d_name) && !IsFolder(folder, *entry))
      leftovers.emplace_back(entry->d_name);
  }
  for (const auto& name : leftovers) unlinkat(folder, name.c_str(), 0);
}

Result<std::vector<std::string>> ListDriveNames(int folder) {
  const auto stream = OpenStream(folder);
  if (!stream) return DriveError::Errno(errno);
  std::vector<std::string> names;
  errno = 0;
  // NOLINTNEXTLINE(concurrency-mt-unsafe): readdir is safe on a stream of this call's own
  while (const dirent* entry = readdir(stream.get())) {
    if (auto name = DriveNameOfFile(entry->d_name); name && !IsFolder(folder, *entry)) {
      names.push_back(std::move(*name));
    }
    errno = 0;
  }
  if (errno != 0) return DriveError::Errno(errno);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace orsel::vdrive
