#include "cli/fleet.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "cli/status_report.h"
#include "cli/texts.h"
#include "device/device_link.h"
#include "process/c_runtime.h"
#include "process/whole_buffer.h"

namespace cli {

namespace {

uint32_t Seconds(const PeriodArgument& period) {
  return period.unit == PeriodUnit::kDays ? period.count * orsel::kSecondsPerDay
                                          : period.count * orsel::kSecondsPerMinute;
}

// A name no reader of the folder takes for the file: it begins with a dot
// and does not end as the file does (the textfile collector reads *.prom).
std::string TemporaryName(const std::string& name) {
  std::array<unsigned char, 6> random{};
  if (getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string temporary = "." + name + ".";
  for (unsigned char byte : random) {
    temporary += kHex[byte >> 4];
    temporary += kHex[byte & 0x0f];
  }
  return temporary;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int Get() const { return fd_; }
  // The close's own error counts: a file system may report a failed write only there.
  int Close() {
    const int closed = close(fd_);
    fd_ = -1;
    return closed;
  }

 private:
  int fd_;
};

// Writes the new file's content; errno of what failed, else 0.
int Fill(int fd, std::string_view content) {
  // The collector runs as another user: readable by all whatever the umask.
  if (fchmod(fd, 0644) != 0) return errno;
  if (const orsel::Transferred written = orsel::WriteFull(fd, content); written.error != 0)
    return written.error;
  if (fsync(fd) != 0) return errno;
  return 0;
}

}  // namespace

int ReplaceFile(const std::string& path, std::string_view content) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return EISDIR;
  const Descriptor directory(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.Get() < 0) return errno;
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temporary = TemporaryName(name);
    if (temporary.empty()) return errno;
    fd = openat(directory.Get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return errno;
  Descriptor file(fd);
  int failed = Fill(file.Get(), content);
  if (file.Close() != 0 && failed == 0) failed = errno;
  if (failed == 0 && renameat(directory.Get(), temporary.c_str(), directory.Get(), name.c_str()) != 0)
    failed = errno;
  if (failed != 0) {
    unlinkat(directory.Get(), temporary.c_str(), 0);
    return failed;
  }
  // The rename itself lasts once the folder is synced.
  if (fsync(directory.Get()) != 0) return errno;
  return 0;
}

FleetDrive ReadDrive(uint32_t index) {
  FleetDrive drive{.index = index, .failure = ReadFailure::kNoHandle};
  const ORSEL_HANDLE handle = ORSEL_GetDeviceHandle(index);
  if (handle == 0) return drive;
  const orsel::DeviceLink link(handle);
  const orsel::Result<orsel::DeviceStatus> status = link.ReadDeviceStatus();
  drive.failure = ReadFailure::kStatusRead;
  if (!status) return drive;
  const orsel::Result<orsel::AreaTable> areas = link.ReadAreaTable();
  drive.failure = ReadFailure::kAreaRead;
  if (!areas) return drive;
  drive.failure = ReadFailure::kAreaTableDamaged;
  if (!SizesAddUp(*areas)) return drive;
  const orsel::Result<orsel::TimeStatus> time = link.ReadTimeStatus();
  drive.failure = ReadFailure::kTimeRead;
  if (!time) return drive;
  drive.status = *status;
  drive.areas = *areas;
  drive.time = *time;
  drive.readable = true;
  return drive;
}

std::vector<FleetDrive> ReadFleet(uint32_t attached) {
  std::vector<FleetDrive> drives;
  drives.reserve(attached);
  for (uint32_t index = 0; index < attached; ++index) drives.push_back(ReadDrive(index));
  return drives;
}

// No drive and unreadable drives are what the metrics tell, not failures.
orsel::ExitStatus Metrics(const Request& request, Console& console) {
  const uint32_t attached = ORSEL_SearchDevices();
  const std::string text = MetricsText(attached, ReadFleet(attached), console.Now());
  if (!request.output) {
    console.Data(text);
    return orsel::ExitStatus::kDone;
  }
  if (const int failed = ReplaceFile(*request.output, text); failed != 0) {
    const std::string reason = orsel::ErrorText(failed);
    console.Message(Translate(texts::kCannotWriteMetrics) + ": " + *request.output + ": " + reason);
    return orsel::ExitStatus::kRefused;
  }
  return orsel::ExitStatus::kDone;
}

orsel::ExitStatus Check(const Request& request, Console& console) {
  CheckThresholds thresholds;
  if (request.warning) thresholds.warningSeconds = Seconds(*request.warning);
  if (request.critical) thresholds.criticalSeconds = Seconds(*request.critical);
  const uint32_t attached = ORSEL_SearchDevices();
  std::vector<FleetDrive> drives;
  if (!request.drive) {
    drives = ReadFleet(attached);
  } else if (*request.drive < attached) {
    drives.push_back(ReadDrive(*request.drive));
  }
  const CheckReport report = CheckLine(drives, thresholds, request.drive);
  console.Data(report.line);
  return static_cast<orsel::ExitStatus>(report.status);
}

}  // namespace cli
