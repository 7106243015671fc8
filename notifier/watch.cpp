#include "notifier/watch.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "device/device_error.h"
#include "device/device_link.h"
#include "device/drive_discovery.h"
#include "device/one_line.h"
#include "notifier/desktop_notification.h"
#include "notifier/drive_notice.h"
#include "notifier/texts.h"
#include "notifier/watch_events.h"
#include "notifier/watch_rules.h"
#include "process/c_runtime.h"
#include "text/translation.h"

namespace notifier {

namespace {

using Clock = std::chrono::steady_clock;

// A drive the library lists but gives no handle: told apart by its index,
// far from the handles the library gives.
constexpr uint32_t kNoHandle = 0xFFFFFFFF;

struct Looked {
  std::vector<DriveLook> drives;
  std::map<uint32_t, std::string> errors;  // by handle, of the reads that failed
};

// The status of each drive only: no access, so watching never puts the
// erasure off.
Looked LookAtDrives() {
  Looked looked;
  const uint32_t count = ORSEL_SearchDevices();
  for (uint32_t index = 0; index < count; ++index) {
    DriveLook& look =
        looked.drives.emplace_back(DriveLook{.handle = 0, .index = index, .state = std::nullopt});
    const ORSEL_HANDLE handle = ORSEL_GetDeviceHandle(index);
    if (handle == 0) {
      look.handle = kNoHandle - index;
      looked.errors[look.handle] = orsel::Tr(orsel::DiscoveryMessage(orsel::DiscoveryOutcome::kNoHandle));
      continue;
    }
    look.handle = handle;
    const orsel::Result<orsel::DeviceStatus> status = orsel::DeviceLink(handle).ReadDeviceStatus();
    if (status) {
      look.state = status->LockState();
    } else {
      looked.errors[handle] = orsel::DeviceErrorText(status.Error());
    }
  }
  return looked;
}

DesktopNotification NoticeOf(Notice notice, uint32_t drive) {
  const bool locked = notice == Notice::kLocked;
  return DriveNotification(
      orsel::Tr(locked ? texts::kWatchLockedSummary : texts::kWatchLostSummary),
      FillReminderText(orsel::Tr(locked ? texts::kWatchLockedBody : texts::kWatchLostBody), drive, {}, {}),
      locked ? Urgency::kNormal : Urgency::kCritical, locked ? orsel::Tr(texts::kUnlockAction) : "");
}

// The drives the library finds now, by handle and number only: what an
// action needs, from a search of its own, as drives may have come or gone
// since the last look.
std::vector<DriveLook> SearchDrives() {
  std::vector<DriveLook> found;
  const uint32_t count = ORSEL_SearchDevices();
  for (uint32_t index = 0; index < count; ++index) {
    const ORSEL_HANDLE handle = ORSEL_GetDeviceHandle(index);
    found.push_back(
        {.handle = handle == 0 ? kNoHandle - index : handle, .index = index, .state = std::nullopt});
  }
  return found;
}

// SIGTERM, SIGINT and SIGHUP (the session's end) as a descriptor to poll:
// nothing runs in a handler.
int StopSignals() {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGHUP);
  // NOLINTNEXTLINE(concurrency-mt-unsafe): orsel runs one thread
  if (sigprocmask(SIG_BLOCK, &stops, nullptr) != 0) return -1;
  return signalfd(-1, &stops, SFD_CLOEXEC | SFD_NONBLOCK);
}

class Watcher {
 public:
  Watcher(Reporter& reporter, std::unique_ptr<NotificationSession> session)
      : reporter_(reporter), session_(std::move(session)) {}

  void Look() {
    Looked looked = LookAtDrives();
    WatchStep step = NextWatchStep(drives_, looked.drives);
    drives_ = std::move(step.drives);
    looked_ = std::move(looked.drives);
    for (const WatchAction& action : step.actions) {
      switch (action.kind) {
        case WatchAction::Kind::kWithdraw:
          Withdraw(action.handle);
          break;
        case WatchAction::Kind::kAnnounce:
          Announce(action);
          break;
        case WatchAction::Kind::kSayReadFailed:
          reporter_.Message(FillReminderText(orsel::Tr(texts::kWatchUnreadable), action.index, {}, {}) +
                            ": " + orsel::OneLine(looked.errors[action.handle]));
          break;
      }
    }
  }

  // What the desktop answered, and what a service restarted lost. A broken
  // connection is dropped: the notices are said on standard error from then on.
  void Hear() {
    if (!session_) return;
    NotificationSession::Heard heard;
    const bool alive = session_->Process(heard);
    for (const ShownNotification& answered : heard.invoked) {
      for (const auto& [handle, shown] : shown_) {
        if (shown == answered) StartAuth(handle);
      }
    }
    for (const ShownNotification& closed : heard.closed) {
      std::erase_if(shown_, [&closed](const auto& entry) { return entry.second == closed; });
    }
    for (const ShownNotification& lost : heard.lost) {
      std::erase_if(shown_, [&](const auto& entry) {
        if (entry.second != lost) return false;
        unshown_.insert(entry.first);
        return true;
      });
    }
    if (!alive) {
      session_.reset();
      shown_.clear();
      return;
    }
    if (heard.newOwner) ShowAgain();
  }

  void WithdrawAll() {
    while (!shown_.empty()) Withdraw(shown_.begin()->first);
  }

  NotificationSession* Session() const { return session_.get(); }

 private:
  void Withdraw(uint32_t handle) {
    unshown_.erase(handle);
    const auto found = shown_.find(handle);
    if (found == shown_.end()) return;
    if (session_) session_->Withdraw(found->second);
    shown_.erase(found);
  }

  void Announce(const WatchAction& action) {
    if (session_) {
      if (const std::optional<ShownNotification> shown =
              session_->Show(NoticeOf(action.notice, action.index))) {
        shown_[action.handle] = *shown;
        return;
      }
    }
    unshown_.insert(action.handle);
    const orsel::SourceText line =
        action.notice == Notice::kLocked ? texts::kWatchLockedLine : texts::kWatchLostLine;
    reporter_.Message(FillReminderText(orsel::Tr(line), action.index, {}, {}));
  }

  // A new owner of the service's name shows what should be showing: the
  // notices its predecessor took with it, and those no service was there
  // to show (said on standard error then, so not again).
  void ShowAgain() {
    for (auto pending = unshown_.begin(); pending != unshown_.end();) {
      const uint32_t handle = *pending;
      const auto drive = std::find_if(drives_.begin(), drives_.end(),
                                      [handle](const WatchedDrive& d) { return d.handle == handle; });
      const auto look = std::find_if(looked_.begin(), looked_.end(),
                                     [handle](const DriveLook& d) { return d.handle == handle; });
      if (drive == drives_.end() || !drive->shown || look == looked_.end()) {
        pending = unshown_.erase(pending);
        continue;
      }
      const std::optional<ShownNotification> shown = session_->Show(NoticeOf(*drive->shown, look->index));
      if (!shown) return;
      shown_[handle] = *shown;
      pending = unshown_.erase(pending);
    }
  }

  // The drive's number as a search now finds it: another drive may have
  // come or gone since the notification was shown, even since the last look.
  void StartAuth(uint32_t handle) {
    const std::optional<std::vector<std::string>> command = AuthCommandFor(SearchDrives(), handle);
    if (!command) {
      reporter_.Message(orsel::Tr(texts::kNotifiedDriveGone));
      return;
    }
    if (const int failed = StartDetached(*command); failed != 0) {
      reporter_.Message(orsel::Tr(texts::kCannotStartAuth) + ": " + orsel::ErrorText(failed));
    }
  }

  Reporter& reporter_;
  std::unique_ptr<NotificationSession> session_;
  std::vector<WatchedDrive> drives_;
  std::vector<DriveLook> looked_;
  std::map<uint32_t, ShownNotification> shown_;  // by drive handle
  std::set<uint32_t> unshown_;                   // drive handles whose notice should be showing and is not
};

// A burst of events (a disk and each of its partitions) is met by one look
// once it has passed; a flood of them costs a look this often at most.
constexpr std::chrono::milliseconds kSettle{200};

int MillisecondsUntil(Clock::time_point when) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(left);
}

}  // namespace

orsel::ExitStatus Watch(const WatchOptions& options, Reporter& reporter) {
  return Watch(options, reporter, OpenBlockDeviceEvents());
}

orsel::ExitStatus Watch(const WatchOptions& options, Reporter& reporter,
                        std::unique_ptr<DriveEvents> events) {
  const int stops = StopSignals();
  if (stops < 0) {
    reporter.Message(orsel::ErrorText(errno));
    return orsel::ExitStatus::kRefused;
  }
  const std::chrono::milliseconds interval = options.interval;
  Watcher watcher(reporter, NotificationSession::Open());
  Clock::time_point nextLook = Clock::now();
  for (;;) {
    if (Clock::now() >= nextLook) {
      watcher.Look();
      nextLook = Clock::now() + interval;
    }
    watcher.Hear();
    // orsel-auth started from an action is ours to reap.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    constexpr pollfd kNone{.fd = -1, .events = 0, .revents = 0};
    pollfd waits[3] = {{.fd = stops, .events = POLLIN, .revents = 0}, kNone, kNone};
    int timeout = MillisecondsUntil(nextLook);
    if (const NotificationSession* session = watcher.Session()) {
      waits[1] = {.fd = session->Fd(), .events = session->Events(), .revents = 0};
      const int busTimeout = session->TimeoutMilliseconds();
      if (busTimeout >= 0 && busTimeout < timeout) timeout = busTimeout;
    }
    if (events) waits[2] = {.fd = events->Fd(), .events = POLLIN, .revents = 0};
    if (poll(waits, 3, timeout) < 0 && errno != EINTR) break;
    if ((waits[0].revents & POLLIN) != 0) {
      signalfd_siginfo stopped{};
      if (read(stops, &stopped, sizeof stopped) == static_cast<ssize_t>(sizeof stopped)) break;
    }
    if (events && waits[2].revents != 0) {
      bool heard = false;
      if (!events->Take(heard)) {
        events.reset();
      } else if (heard) {
        nextLook = std::min(nextLook, Clock::now() + kSettle);
      }
    }
  }
  watcher.WithdrawAll();
  close(stops);
  return orsel::ExitStatus::kDone;
}

}  // namespace notifier
