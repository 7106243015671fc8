// orsel watch's loop prompted by drive events: a pipe stands in for the
// udev monitor, the scripted library for the drives. The interval is an
// hour, so a second look can only have come from an event; the console
// stops the watch when that look reports the drive it found.
#include "notifier/watch_events.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "orselctrl/testing/fake_orselctrl.h"

namespace notifier {
namespace {

namespace fake = orsel::fake;
using fake::Op;

// Each byte written is one event; a closed writer breaks the source.
class PipeEvents : public DriveEvents {
 public:
  PipeEvents(int readEnd, int& takes) : readEnd_(readEnd), takes_(takes) {}
  ~PipeEvents() override { close(readEnd_); }
  PipeEvents(const PipeEvents&) = delete;
  PipeEvents& operator=(const PipeEvents&) = delete;
  int Fd() const override { return readEnd_; }
  bool Take(bool& heard) override {
    ++takes_;
    char event = 0;
    // One event a call, so that coalescing a burst is the loop's doing.
    if (read(readEnd_, &event, 1) != 1) return false;
    heard = true;
    return true;
  }

 private:
  int readEnd_;
  int& takes_;
};

class StoppingConsole : public Reporter {
 public:
  void Message(std::string_view text) override {
    messages.emplace_back(text);
    raise(SIGTERM);
  }
  std::time_t Now() const override { return 0; }

  std::vector<std::string> messages;
};

constexpr uint32_t kHour = 3'600'000;

// One watch: the first look finds no drive, every later one a drive it
// cannot read, which the console hears and stops the watch on.
class WatchRig {
 public:
  WatchRig() {
    // No desktop: what the watch says goes to the console.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orsel-test-bus", 1);
    EXPECT_EQ(pipe2(ends_.data(), O_CLOEXEC | O_NONBLOCK), 0);
    fake::Queue(Op::kSearchDevices, fake::Returns(0));
    fake::SetDefault(Op::kGetDeviceStatus, fake::Fail(fake::ErrorRecord::FromCode(5)));
    // A watch that missed the events would wait out the hour.
    alarm(120);
  }
  ~WatchRig() {
    alarm(0);
    if (ends_[1] >= 0) close(ends_[1]);
  }
  WatchRig(const WatchRig&) = delete;
  WatchRig& operator=(const WatchRig&) = delete;

  void Send(const std::string& events) {
    ASSERT_EQ(write(ends_[1], events.data(), events.size()), static_cast<ssize_t>(events.size()));
  }
  void BreakSource() {
    close(ends_[1]);
    ends_[1] = -1;
  }

  orsel::ExitStatus Run(uint32_t intervalMilliseconds) {
    return Watch({.interval = std::chrono::milliseconds{intervalMilliseconds}}, console,
                 std::make_unique<PipeEvents>(ends_[0], takes));
  }

  static size_t Looks() { return fake::CallsTo(Op::kSearchDevices).size(); }

  int takes = 0;
  StoppingConsole console;

 private:
  fake::ScopedFake fake_;
  std::array<int, 2> ends_{-1, -1};
};

TEST(WatchEvents, EventsPromptALookLongBeforeTheIntervalOneForAWholeBurst) {
  for (const std::string events : {"a", "aa", "aaaaaaaa"}) {
    SCOPED_TRACE(events.size());
    WatchRig rig;
    rig.Send(events);
    EXPECT_EQ(rig.Run(kHour), orsel::ExitStatus::kDone);
    // The look came once every event was taken, and found the drive.
    EXPECT_EQ(rig.takes, static_cast<int>(events.size()));
    EXPECT_EQ(WatchRig::Looks(), 2U);
    EXPECT_EQ(rig.console.messages.size(), 1U);
  }
}

TEST(WatchEvents, BrokenSourceIsDroppedSilentlyAndTheIntervalGoesOn) {
  WatchRig rig;
  rig.BreakSource();
  EXPECT_EQ(rig.Run(100), orsel::ExitStatus::kDone);
  // Taken once and dropped, not taken again each time it polls as hung up.
  EXPECT_EQ(rig.takes, 1);
  EXPECT_EQ(WatchRig::Looks(), 2U);
  EXPECT_EQ(rig.console.messages.size(), 1U);
}

}  // namespace
}  // namespace notifier
