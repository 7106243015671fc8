#include "cli/fleet.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <optional>

#include "cli/status_report.h"
#include "cli/texts.h"
#include "device/device_link.h"
#include "process/c_runtime.h"
#include "process/whole_buffer.h"
#include "safe_folder.h"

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

constexpr std::size_t kRandomBytes = 6;

// A name no reader of the folder takes for the file: it begins with a dot
// and does not end as the file does (the textfile collector reads *.prom).
std::string TemporaryName(const std::string& name) {
  std::array<unsigned char, kRandomBytes> random{};
  if (getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string temporary = "." + name + ".";
  for (unsigned char byte : random) {
    temporary += kHex[byte >> 4];
    temporary += kHex[byte & 0x0f];
  }
  return temporary;
}

bool IsTemporaryOf(std::string_view entry, const std::string& name) {
  const std::string prefix = "." + name + ".";
  if (!entry.starts_with(prefix) || entry.size() != prefix.size() + 2 * kRandomBytes) return false;
  return entry.substr(prefix.size()).find_first_not_of("0123456789abcdef") == std::string_view::npos;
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

// Removes what an earlier run left when it was killed where no handler
// runs: our names only, regular files of this user that no live writer
// holds locked.
void SweepTemporaries(int folder, const std::string& name) {
  const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = fdopendir(listing);
  if (entries == nullptr) {
    close(listing);
    return;
  }
  // NOLINTNEXTLINE(concurrency-mt-unsafe): readdir is safe on a stream of this call's own
  while (const dirent* entry = readdir(entries)) {
    if (!IsTemporaryOf(entry->d_name, name)) continue;
    const Descriptor file(
        openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    struct stat named {};
    if (file.Get() < 0 || fstat(file.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        opened.st_uid != geteuid() || flock(file.Get(), LOCK_EX | LOCK_NB) != 0)
      continue;
    if (fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino)
      unlinkat(folder, entry->d_name, 0);
  }
  closedir(entries);
}

// The temporary file a signal that ends the process removes on its way out:
// set only while the file stands under its name.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
volatile sig_atomic_t pendingFolder = -1;
std::array<char, NAME_MAX + 1> pendingName{};

extern "C" void RemovePendingAndEnd(int signal) {
  if (pendingFolder >= 0) unlinkat(pendingFolder, pendingName.data(), 0);
  // The handler was reset on entry: the signal ends the process as it would have.
  // NOLINTNEXTLINE(cert-err33-c): in a signal handler on the way out; a failure has no one to tell
  raise(signal);
}

// While it lives, the ending signals remove the temporary file first. A
// signal the process ignores stays ignored.
class RemovedOnSignal {
 public:
  RemovedOnSignal() {
    sigemptyset(&endings_);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      const int signal = kEndingSignals[i];
      sigaddset(&endings_, signal);
      struct sigaction action {};
      action.sa_handler = RemovePendingAndEnd;
      action.sa_flags = SA_RESETHAND;
      sigfillset(&action.sa_mask);
      if (sigaction(signal, nullptr, &previous_[i]) != 0 || previous_[i].sa_handler == SIG_IGN) continue;
      taken_[i] = sigaction(signal, &action, nullptr) == 0;
    }
  }
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;
  ~RemovedOnSignal() {
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      if (taken_[i]) sigaction(kEndingSignals[i], &previous_[i], nullptr);
    }
  }

  // Runs `step` (which makes or removes the name) with the signals held, so
  // that none comes between the step and the handler's knowing of it.
  template <class Step>
  auto Held(Step step) {
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &endings_, &before);
    auto result = step();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return result;
  }

 private:
  sigset_t endings_{};
  std::array<struct sigaction, std::size(kEndingSignals)> previous_{};
  std::array<bool, std::size(kEndingSignals)> taken_{};
};

void SetPending(int folder, const std::string& name) {
  if (name.size() >= pendingName.size()) return;
  std::copy(name.begin(), name.end(), pendingName.begin());
  pendingName[name.size()] = '\0';
  pendingFolder = folder;
}

}  // namespace

std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

ReplaceFailure ReplaceFile(const std::string& path, std::string_view content) {
  const std::string folder = ParentFolder(path);
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return {EISDIR, false};
  // As the library opens a drive folder: a link on the way only where
  // nobody but root or this user could have put it.
  auto opened = orsel::vdrive::OpenFolder(folder, false, geteuid());
  if (!opened) return {static_cast<int>(opened.Error().errorCode), true};
  const int directory = opened->Get();
  SweepTemporaries(directory, name);
  RemovedOnSignal removed;
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temporary = TemporaryName(name);
    if (temporary.empty()) return {errno, false};
    fd = removed.Held([&] {
      const int created =
          openat(directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (created >= 0) SetPending(directory, temporary);
      return created;
    });
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return {errno, false};
  Descriptor file(fd);
  // Held until the rename: a later run's sweep leaves a live writer's file alone.
  const Descriptor held(openat(directory, temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (held.Get() >= 0) flock(held.Get(), LOCK_EX | LOCK_NB);
  int failed = Fill(file.Get(), content);
  if (file.Close() != 0 && failed == 0) failed = errno;
  failed = removed.Held([&] {
    int step = failed;
    if (step == 0 && renameat(directory, temporary.c_str(), directory, name.c_str()) != 0) step = errno;
    if (step != 0) unlinkat(directory, temporary.c_str(), 0);
    pendingFolder = -1;
    return step;
  });
  if (failed != 0) return {failed, false};
  // The rename itself lasts once the folder is synced.
  if (fsync(directory) != 0) return {errno, false};
  return {0, false};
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
  if (const ReplaceFailure failed = ReplaceFile(*request.output, text); failed.error != 0) {
    // A folder refused is named, with a link we will not follow said as such.
    const std::string where = failed.folder ? ParentFolder(*request.output) : *request.output;
    const std::string reason = failed.folder && failed.error == ELOOP
                                   ? Translate(texts::kUntrustedLinkOnTheWay)
                                   : orsel::ErrorText(failed.error);
    console.Message(Translate(texts::kCannotWriteMetrics) + ": " + where + ": " + reason);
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
