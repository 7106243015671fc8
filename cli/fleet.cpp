#include "cli/fleet.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>

#include "cli/status_report.h"
#include "cli/texts.h"
#include "device/device_link.h"
#include "process/c_runtime.h"
#include "process/whole_buffer.h"

namespace cli {

namespace {

std::optional<TimeLeftThreshold> TimeLeftOf(const std::optional<Threshold>& threshold) {
  if (!threshold) return std::nullopt;
  return TimeLeftThreshold{threshold->Amount(), threshold->unit == ThresholdUnit::kPercent};
}

// The check's answer when its time runs out, written by the signal handler:
// composed before the alarm is set, so the handler only writes and ends.
char timedOutLine[64] = {};
std::size_t timedOutLength = 0;
volatile sig_atomic_t answered = 0;

void TimedOut(int /*signal*/) {
  if (answered != 0) return;
  // Nothing else can be written after this: the process ends here.
  [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, timedOutLine, timedOutLength);
  _exit(static_cast<int>(orsel::ExitStatus::kCheckUnknown));
}

// A library call may wait on a drive for ever; a monitor wants UNKNOWN
// from the check itself before its own limit kills it without a word.
class CheckDeadline {
 public:
  explicit CheckDeadline(uint32_t seconds) {
    if (seconds == 0) return;
    const std::string line = CheckUnknownLine("no answer within " + std::to_string(seconds) + "s");
    timedOutLength = std::min(line.size(), sizeof timedOutLine);
    std::copy_n(line.begin(), timedOutLength, timedOutLine);
    answered = 0;
    struct sigaction action {};
    action.sa_handler = TimedOut;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    alarm(seconds);
    armed_ = true;
  }
  CheckDeadline(const CheckDeadline&) = delete;
  CheckDeadline& operator=(const CheckDeadline&) = delete;
  ~CheckDeadline() { Stop(); }
  // From here the check's own answer stands: an alarm that still comes is passed over.
  void Stop() {
    if (!armed_) return;
    answered = 1;
    alarm(0);
    armed_ = false;
  }

 private:
  bool armed_ = false;
};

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
  FleetDrive drive{.index = index};
  const ORSEL_HANDLE handle = ORSEL_GetDeviceHandle(index);
  if (handle == 0) return drive;
  const orsel::DeviceLink link(handle);
  const orsel::Result<orsel::DeviceStatus> status = link.ReadDeviceStatus();
  if (!status) return drive;
  // The three records the rest of orsel reads: a damaged drive is not a good one here either.
  const orsel::Result<orsel::AreaTable> areas = link.ReadAreaTable();
  if (!areas) return drive;
  if (!SizesAddUp(*areas)) {
    drive.areasDamaged = true;
    return drive;
  }
  const orsel::Result<orsel::TimeStatus> time = link.ReadTimeStatus();
  if (!time) return drive;
  drive.status = *status;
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
  const std::string text = MetricsText(attached, ReadFleet(attached));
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

// Everything the check says goes to standard output, by the plugins'
// convention, whatever happens: a monitor may merge standard error into it.
orsel::ExitStatus Check(const Request& request, Console& console) {
  const uint32_t timeout = request.timeoutSeconds.value_or(kDefaultCheckTimeoutSeconds);
  if (timeout > kMaxTimeoutSeconds) {
    console.Data(CheckUnknownLine("bad timeout: " + std::to_string(timeout) + "s (0 to 86400)"));
    return orsel::ExitStatus::kCheckUnknown;
  }
  CheckDeadline deadline(timeout);
  const CheckThresholds thresholds{TimeLeftOf(request.warning), TimeLeftOf(request.critical)};
  const uint32_t attached = ORSEL_SearchDevices();
  std::vector<FleetDrive> drives;
  if (!request.drive) {
    drives = ReadFleet(attached);
  } else if (*request.drive < attached) {
    drives.push_back(ReadDrive(*request.drive));
  }
  const CheckReport report = CheckOutput(drives, thresholds, request.drive);
  deadline.Stop();
  console.Data(report.text);
  return static_cast<orsel::ExitStatus>(report.status);
}

}  // namespace cli
