#include "cli/desktop_notification.h"

#include <spawn.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>

extern char** environ;

namespace cli {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

struct BusUnref {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct SlotUnref {
  void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
struct MessageUnref {
  void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Bus = std::unique_ptr<sd_bus, BusUnref>;
using Slot = std::unique_ptr<sd_bus_slot, SlotUnref>;
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

class ErrorHolder {
 public:
  ~ErrorHolder() { sd_bus_error_free(&error_); }
  sd_bus_error* Get() { return &error_; }

 private:
  sd_bus_error error_ = SD_BUS_ERROR_NULL;
};

// What the service said of our notification, once its id is known. Signals
// of other notifications, of other programs, are not ours.
struct Watch {
  std::optional<uint32_t> id;
  std::string actionKey;
  std::optional<NotificationAnswer> answer;
};

int OnSignal(sd_bus_message* message, void* userdata, sd_bus_error*) {
  auto& watch = *static_cast<Watch*>(userdata);
  uint32_t id = 0;
  if (sd_bus_message_is_signal(message, kInterface, "ActionInvoked")) {
    const char* key = nullptr;
    if (sd_bus_message_read(message, "us", &id, &key) < 0 || key == nullptr) return 0;
    if (watch.id == id && watch.actionKey == key) watch.answer = NotificationAnswer::kActionInvoked;
  } else if (sd_bus_message_is_signal(message, kInterface, "NotificationClosed")) {
    uint32_t reason = 0;
    if (sd_bus_message_read(message, "uu", &id, &reason) < 0) return 0;
    // An action chosen is the answer, even when the close follows at once.
    if (watch.id == id && !watch.answer) watch.answer = NotificationAnswer::kClosed;
  }
  return 0;
}

}  // namespace

NotificationAnswer ShowDesktopNotification(const DesktopNotification& notification,
                                           std::chrono::milliseconds wait) {
  sd_bus* opened = nullptr;
  if (sd_bus_open_user(&opened) < 0) return NotificationAnswer::kNotShown;
  const Bus bus(opened);
  Watch watch{.id = std::nullopt, .actionKey = notification.actionKey, .answer = std::nullopt};

  // Listening before the call, so no answer slips by between the two.
  sd_bus_slot* slot = nullptr;
  if (sd_bus_match_signal(bus.get(), &slot, kService, kPath, kInterface, nullptr, OnSignal, &watch) < 0)
    return NotificationAnswer::kNotShown;
  const Slot signals(slot);

  ErrorHolder error;
  sd_bus_message* replied = nullptr;
  const int called = sd_bus_call_method(
      bus.get(), kService, kPath, kInterface, "Notify", error.Get(), &replied, "susssasa{sv}i",
      notification.appName.c_str(), uint32_t{0}, notification.icon.c_str(), notification.summary.c_str(),
      notification.body.c_str(), 2, notification.actionKey.c_str(), notification.actionLabel.c_str(), 2,
      "urgency", "y", notification.urgency, "desktop-entry", "s", notification.desktopEntry.c_str(),
      int32_t{-1});
  if (called < 0) return NotificationAnswer::kNotShown;
  const Message reply(replied);
  uint32_t id = 0;
  if (sd_bus_message_read(reply.get(), "u", &id) < 0) return NotificationAnswer::kNotShown;
  watch.id = id;

  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!watch.answer) {
    const int processed = sd_bus_process(bus.get(), nullptr);
    if (processed < 0) return NotificationAnswer::kNoAnswerInTime;
    if (processed > 0) continue;
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) break;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
    if (sd_bus_wait(bus.get(), static_cast<uint64_t>(micros)) < 0) break;
  }
  if (watch.answer) return *watch.answer;
  ErrorHolder ignored;
  sd_bus_call_method(bus.get(), kService, kPath, kInterface, "CloseNotification", ignored.Get(), nullptr, "u",
                     id);
  return NotificationAnswer::kNoAnswerInTime;
}

int StartDetached(const char* program) {
  posix_spawnattr_t attributes;
  if (const int failed = posix_spawnattr_init(&attributes); failed != 0) return failed;
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t child = 0;
  char* const argv[] = {const_cast<char*>(program), nullptr};
  const int failed = posix_spawnp(&child, program, nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  return failed;
}

}  // namespace cli
