#include "drive_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "directory_owner.h"
#include "drive_file_format.h"

namespace orsel::vdrive {
namespace {

// A version-1 drive file is well under 2 KiB; anything this large is not one.
constexpr off_t kMaxDriveFileSize = 64 * 1024;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int Get() const { return fd_; }
  // close() can report a delayed write error, so the writer checks it.
  int Close() {
    const int result = close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

MaybeError ReadAll(int fd, std::vector<uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return DriveError::Errno(errno);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return std::nullopt;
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

MaybeError SyncDirectory(const std::filesystem::path& directory) {
  FileDescriptor dir(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() < 0) return DriveError::Errno(errno);
  if (fsync(dir.Get()) != 0) return DriveError::Errno(errno);
  return std::nullopt;
}

MaybeError WriteAndSync(int fd, const std::vector<uint8_t>& bytes) {
  if (auto error = WriteAll(fd, bytes)) return error;
  if (fsync(fd) != 0) return DriveError::Errno(errno);
  return std::nullopt;
}

}  // namespace

MaybeError ReadDriveFile(const std::filesystem::path& path, DriveState& state) {
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) return DriveError::Errno(errno);
  struct stat info {};
  if (fstat(file.Get(), &info) != 0) return DriveError::Errno(errno);
  if (!S_ISREG(info.st_mode)) return DriveError::Errno(EISDIR);
  if (info.st_size > kMaxDriveFileSize) return DriveError::Errno(EBADMSG);

  // One byte more than announced, so a file that grew is noticed as corrupt.
  std::vector<uint8_t> bytes(static_cast<std::size_t>(info.st_size) + 1);
  if (auto error = ReadAll(file.Get(), bytes)) return error;
  return DecodeDriveFile(bytes, state);
}

MaybeError WriteDriveFile(const std::filesystem::path& path, const DriveState& state) {
  const std::vector<uint8_t> bytes = EncodeDriveFile(state);
  const auto directory = path.parent_path();
  // Hidden and without the drive suffix, so a leftover never counts as a drive.
  std::string temporary = (directory / ("." + path.filename().string() + ".XXXXXX")).string();
  FileDescriptor file(mkostemp(temporary.data(), O_CLOEXEC));
  if (file.Get() < 0) return DriveError::Errno(errno);
  GiveToDirectoryOwner(file.Get(), directory.empty() ? std::filesystem::path(".") : directory);

  MaybeError error = WriteAndSync(file.Get(), bytes);
  if (file.Close() != 0 && !error) error = DriveError::Errno(errno);
  if (!error && rename(temporary.c_str(), path.c_str()) != 0) error = DriveError::Errno(errno);
  if (error) {
    unlink(temporary.c_str());
    return error;
  }
  return SyncDirectory(directory.empty() ? std::filesystem::path(".") : directory);
}

}  // namespace orsel::vdrive
