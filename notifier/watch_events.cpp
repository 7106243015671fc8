#include "notifier/watch_events.h"

#include <systemd/sd-device.h>
#include <systemd/sd-event.h>

#include <memory>
#include <optional>

#include "notifier/systemd_library.h"

namespace notifier {

namespace {

// Looked up in the library the bus uses; the header's declarations give
// the types, so a changed signature fails to build.
struct SdDevice {
  decltype(&sd_event_new) eventNew = nullptr;
  decltype(&sd_event_unref) eventUnref = nullptr;
  decltype(&sd_event_get_fd) eventGetFd = nullptr;
  decltype(&sd_event_run) eventRun = nullptr;
  decltype(&sd_device_monitor_new) monitorNew = nullptr;
  decltype(&sd_device_monitor_unref) monitorUnref = nullptr;
  decltype(&sd_device_monitor_filter_add_match_subsystem_devtype) monitorMatch = nullptr;
  decltype(&sd_device_monitor_attach_event) monitorAttach = nullptr;
  decltype(&sd_device_monitor_start) monitorStart = nullptr;
  decltype(&sd_device_get_action) deviceGetAction = nullptr;
};

std::optional<SdDevice> LoadSdDevice() {
  SdDevice api;
  const bool all =
      LookUpSystemd("sd_event_new", api.eventNew) && LookUpSystemd("sd_event_unref", api.eventUnref) &&
      LookUpSystemd("sd_event_get_fd", api.eventGetFd) && LookUpSystemd("sd_event_run", api.eventRun) &&
      LookUpSystemd("sd_device_monitor_new", api.monitorNew) &&
      LookUpSystemd("sd_device_monitor_unref", api.monitorUnref) &&
      LookUpSystemd("sd_device_monitor_filter_add_match_subsystem_devtype", api.monitorMatch) &&
      LookUpSystemd("sd_device_monitor_attach_event", api.monitorAttach) &&
      LookUpSystemd("sd_device_monitor_start", api.monitorStart) &&
      LookUpSystemd("sd_device_get_action", api.deviceGetAction);
  if (!all) return std::nullopt;
  return api;
}

const SdDevice* Sd() {
  static const std::optional<SdDevice> kApi = LoadSdDevice();
  return kApi ? &*kApi : nullptr;
}

// At most this many messages taken in at one wake: a flood waits its turn
// behind the stop signals and the bus, and still prompts only one look.
constexpr int kMostMessagesAtOnce = 64;

class BlockDeviceEvents : public DriveEvents {
 public:
  ~BlockDeviceEvents() override {
    // The monitor leaves the loop it is attached to before the loop goes.
    if (monitor_ != nullptr) Sd()->monitorUnref(monitor_);
    if (loop_ != nullptr) Sd()->eventUnref(loop_);
  }

  bool Start() {
    const SdDevice& sd = *Sd();
    if (sd.eventNew(&loop_) < 0 || sd.monitorNew(&monitor_) < 0) return false;
    if (sd.monitorMatch(monitor_, "block", nullptr) < 0 || sd.monitorAttach(monitor_, loop_) < 0)
      return false;
    if (sd.monitorStart(monitor_, OnDevice, this) < 0) return false;
    fd_ = sd.eventGetFd(loop_);
    return fd_ >= 0;
  }

  int Fd() const override { return fd_; }

  bool Take(bool& heard) override {
    for (int taken = 0; taken < kMostMessagesAtOnce; ++taken) {
      const int ran = Sd()->eventRun(loop_, 0);
      if (ran < 0) return false;
      if (ran == 0) break;
    }
    heard = heard_;
    heard_ = false;
    return true;
  }

 private:
  static int OnDevice(sd_device_monitor* /*monitor*/, sd_device* device, void* userdata) {
    auto& self = *static_cast<BlockDeviceEvents*>(userdata);
    sd_device_action_t action{};
    if (Sd()->deviceGetAction(device, &action) >= 0 &&
        (action == SD_DEVICE_ADD || action == SD_DEVICE_REMOVE))
      self.heard_ = true;
    return 0;
  }

  sd_event* loop_ = nullptr;
  sd_device_monitor* monitor_ = nullptr;
  int fd_ = -1;
  bool heard_ = false;
};

}  // namespace

std::unique_ptr<DriveEvents> OpenBlockDeviceEvents() {
  if (Sd() == nullptr) return nullptr;
  auto events = std::make_unique<BlockDeviceEvents>();
  if (!events->Start()) return nullptr;
  return events;
}

}  // namespace notifier
