/*
 * Shows one notification over the user's bus and waits for its outcome, and separately starts a
 * program in a session of its own. ShowDesktopNotification resolves the service to its current
 * owner, subscribes to that owner's signals, sends Notify, then drives the bus itself until
 * OnSignal has stored an answer in the Watch or the time is up. The signal handler holds a bare
 * pointer to that Watch, so the Watch is declared before the slot and outlives it. Failures up to
 * reading the new notification's id end as kNotShown.
 */
#include "cli/desktop_notification.h"

#include <spawn.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

extern char** environ;

namespace cli {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

struct BusUnref {
  // Flushes before closing, since messages still queued would otherwise be dropped with the
  // connection.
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

// Releases what sd-bus allocated for the error on every way out; freeing an error that was never
// set does nothing.
class ErrorHolder {
 public:
  ~ErrorHolder() { sd_bus_error_free(&error_); }
  sd_bus_error* Get() { return &error_; }

 private:
  sd_bus_error error_ = SD_BUS_ERROR_NULL;
};

// What the service said of our notification, once its id is known. Only
// the connection that owns the service's name speaks for it: anyone on the
// bus can send us a signal of that name, to us alone, with any arguments.
struct Watch {
  std::string owner;
  // Empty until Notify's reply is read. An empty optional equals no id, so no signal can match
  // before then.
  std::optional<uint32_t> id;
  std::string actionKey;
  std::optional<NotificationAnswer> answer;
};

bool FromOwner(sd_bus_message* message, const Watch& watch) {
  // The bus daemon fills in the sender itself, as a unique name such as :1.42, so another client
  // cannot put the owner's name there.
  const char* sender = sd_bus_message_get_sender(message);
  return sender != nullptr && watch.owner == sender;
}

// Runs inside sd_bus_process. It returns 0 for foreign and malformed signals too, so that they are
// passed over and the wait goes on.
int OnSignal(sd_bus_message* message, void* userdata, sd_bus_error*) {
  auto& watch = *static_cast<Watch*>(userdata);
  if (!FromOwner(message, watch)) return 0;
  uint32_t id = 0;
  if (sd_bus_message_is_signal(message, kInterface, "ActionInvoked")) {
    const char* key = nullptr;
    if (sd_bus_message_has_signature(message, "us") <= 0) return 0;
    if (sd_bus_message_read(message, "us", &id, &key) < 0 || key == nullptr) return 0;
    // Both must match: the service also signals about other programs' notifications. The key
    // points into the message, so it is compared here and not kept.
    if (watch.id == id && watch.actionKey == key) watch.answer = NotificationAnswer::kActionInvoked;
  } else if (sd_bus_message_is_signal(message, kInterface, "NotificationClosed")) {
    uint32_t reason = 0;
    if (sd_bus_message_has_signature(message, "uu") <= 0) return 0;
    if (sd_bus_message_read(message, "uu", &id, &reason) < 0) return 0;
    // An action chosen is the answer, even when the close follows at once.
    if (watch.id == id && !watch.answer) watch.answer = NotificationAnswer::kClosed;
  }
  return 0;
}

constexpr const char* kBus = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";

std::optional<std::string> NameOwner(sd_bus* bus) {
  ErrorHolder error;
  sd_bus_message* replied = nullptr;
  if (sd_bus_call_method(bus, kBus, kBusPath, kBus, "GetNameOwner", error.Get(), &replied, "s", kService) < 0)
    return std::nullopt;
  const Message reply(replied);
  const char* owner = nullptr;
  // A unique name begins with a colon. The text belongs to the reply, so it is copied before the
  // reply is released.
  if (sd_bus_message_read(reply.get(), "s", &owner) < 0 || owner == nullptr || owner[0] != ':')
    return std::nullopt;
  return std::string(owner);
}

// The unique name that owns the service's name now; a service the bus
// starts on demand is started first.
std::optional<std::string> ServiceOwner(sd_bus* bus) {
  if (std::optional<std::string> owner = NameOwner(bus)) return owner;
  ErrorHolder error;
  // Only a failed call matters here; asking for the owner again tells whether the service really
  // took its name.
  if (sd_bus_call_method(bus, kBus, kBusPath, kBus, "StartServiceByName", error.Get(), nullptr, "su",
                         kService, uint32_t{0}) < 0)
    return std::nullopt;
  return NameOwner(bus);
}

}  // namespace

NotificationAnswer ShowDesktopNotification(const DesktopNotification& notification,
                                           std::chrono::milliseconds wait) {
  sd_bus* opened = nullptr;
  if (sd_bus_open_user(&opened) < 0) return NotificationAnswer::kNotShown;
  const Bus bus(opened);
  const std::optional<std::string> owner = ServiceOwner(bus.get());
  if (!owner) return NotificationAnswer::kNotShown;
  Watch watch{
      .owner = *owner, .id = std::nullopt, .actionKey = notification.actionKey, .answer = std::nullopt};

  // Listening before the call, so no answer slips by between the two; the
  // call goes to that owner, so the notification is the one it answers for.
  sd_bus_slot* slot = nullptr;
  // No member is named, so this one match brings both signals and OnSignal tells them apart.
  if (sd_bus_match_signal(bus.get(), &slot, owner->c_str(), kPath, kInterface, nullptr, OnSignal, &watch) < 0)
    return NotificationAnswer::kNotShown;
  const Slot signals(slot);

  ErrorHolder error;
  sd_bus_message* replied = nullptr;
  // Replaced id 0 asks for a new notification, and -1 leaves the expiry to the service. The first
  // 2 counts strings (key and label), the second counts dictionary entries, each a name, a type
  // and a value.
  const int called = sd_bus_call_method(
      bus.get(), owner->c_str(), kPath, kInterface, "Notify", error.Get(), &replied, "susssasa{sv}i",
      notification.appName.c_str(), uint32_t{0}, notification.icon.c_str(), notification.summary.c_str(),
      notification.body.c_str(), 2, notification.actionKey.c_str(), notification.actionLabel.c_str(), 2,
      "urgency", "y", notification.urgency, "desktop-entry", "s", notification.desktopEntry.c_str(),
      int32_t{-1});
  if (called < 0) return NotificationAnswer::kNotShown;
  const Message reply(replied);
  uint32_t id = 0;
  if (sd_bus_message_read(reply.get(), "u", &id) < 0) return NotificationAnswer::kNotShown;
  watch.id = id;

  // Counted from Notify's reply, so a slow start of the service does not shorten the wait.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!watch.answer) {
    const int processed = sd_bus_process(bus.get(), nullptr);
    if (processed < 0) return NotificationAnswer::kNoAnswerInTime;
    // More may be queued, and sd_bus_wait is for when nothing is left to process; the loop looks
    // at the answer first.
    if (processed > 0) continue;
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) break;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
    // The timeout is relative, so it is computed afresh each round. A failed wait ends like a
    // passed deadline: the notification is withdrawn.
    if (sd_bus_wait(bus.get(), static_cast<uint64_t>(micros)) < 0) break;
  }
  if (watch.answer) return *watch.answer;
  ErrorHolder ignored;
  sd_bus_call_method(bus.get(), owner->c_str(), kPath, kInterface, "CloseNotification", ignored.Get(),
                     nullptr, "u", id);
  return NotificationAnswer::kNoAnswerInTime;
}

int StartDetached(const char* program) {
  posix_spawnattr_t attributes;
  if (const int failed = posix_spawnattr_init(&attributes); failed != 0) return failed;
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t child = 0;
  char* const argv[] = {const_cast<char*>(program), nullptr};
  // The spawn functions return the error number instead of setting errno, so it is handed on as it
  // is.
  const int failed = posix_spawnp(&child, program, nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  return failed;
}

}  // namespace cli
