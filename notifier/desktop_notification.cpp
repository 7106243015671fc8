/*
 * Shows desktop notifications over the user's D-Bus, through sd-bus functions found at run time,
 * and starts commands detached from the caller. A session subscribes to the notification service's
 * signals and to changes of its owner; Show then records each notification under its owner and id.
 * The caller polls Fd with Events and TimeoutMilliseconds and calls Process, which runs the two
 * handlers and hands over what they gathered in the shared Impl. ShowDesktopNotification runs that
 * whole cycle for one notification, up to a deadline.
 */
#include "notifier/desktop_notification.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "notifier/systemd_library.h"

// POSIX leaves this declaration to the program; StartDetached passes it on so that the child gets
// the caller's environment.
extern char** environ;

namespace notifier {

namespace {

// The few sd-bus calls orsel makes, looked up in libsystemd when a command
// first needs the bus, as systemd loads its own optional libraries; the
// declarations stay the header's, so a changed signature fails to build.
struct SdBus {
  // LoadSdBus hands out a table only when every pointer is set, so code that has a non-null Sd()
  // may call any of them unchecked. A new field needs its own lookup there.
  decltype(&sd_bus_open_user) openUser = nullptr;
  decltype(&sd_bus_flush_close_unref) flushCloseUnref = nullptr;
  decltype(&sd_bus_slot_unref) slotUnref = nullptr;
  decltype(&sd_bus_message_unref) messageUnref = nullptr;
  decltype(&sd_bus_error_free) errorFree = nullptr;
  decltype(&sd_bus_message_get_sender) messageGetSender = nullptr;
  decltype(&sd_bus_message_is_signal) messageIsSignal = nullptr;
  decltype(&sd_bus_message_has_signature) messageHasSignature = nullptr;
  decltype(&sd_bus_message_read) messageRead = nullptr;
  decltype(&sd_bus_call_method) callMethod = nullptr;
  decltype(&sd_bus_match_signal) matchSignal = nullptr;
  decltype(&sd_bus_add_match) addMatch = nullptr;
  decltype(&sd_bus_process) process = nullptr;
  decltype(&sd_bus_get_fd) getFd = nullptr;
  decltype(&sd_bus_get_events) getEvents = nullptr;
  decltype(&sd_bus_get_timeout) getTimeout = nullptr;
  decltype(&sd_bus_flush) flush = nullptr;
};

// The chain stops at the first name not found, and the partly filled table is dropped.
std::optional<SdBus> LoadSdBus() {
  SdBus api;
  const bool all =
      LookUpSystemd("sd_bus_open_user", api.openUser) &&
      LookUpSystemd("sd_bus_flush_close_unref", api.flushCloseUnref) &&
      LookUpSystemd("sd_bus_slot_unref", api.slotUnref) &&
      LookUpSystemd("sd_bus_message_unref", api.messageUnref) &&
      LookUpSystemd("sd_bus_error_free", api.errorFree) &&
      LookUpSystemd("sd_bus_message_get_sender", api.messageGetSender) &&
      LookUpSystemd("sd_bus_message_is_signal", api.messageIsSignal) &&
      LookUpSystemd("sd_bus_message_has_signature", api.messageHasSignature) &&
      LookUpSystemd("sd_bus_message_read", api.messageRead) &&
      LookUpSystemd("sd_bus_call_method", api.callMethod) &&
      LookUpSystemd("sd_bus_match_signal", api.matchSignal) &&
      LookUpSystemd("sd_bus_add_match", api.addMatch) && LookUpSystemd("sd_bus_process", api.process) &&
      LookUpSystemd("sd_bus_get_fd", api.getFd) && LookUpSystemd("sd_bus_get_events", api.getEvents) &&
      LookUpSystemd("sd_bus_get_timeout", api.getTimeout) && LookUpSystemd("sd_bus_flush", api.flush);
  if (!all) return std::nullopt;
  return api;
}

// Loaded once, on first use.
const SdBus* Sd() {
  // A failed load is kept as well: later calls get null without another attempt. Initialising a
  // local static is thread-safe.
  static const std::optional<SdBus> kApi = LoadSdBus();
  return kApi ? &*kApi : nullptr;
}

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

// The deleters use Sd() unchecked. That holds because unique_ptr skips them for null, and a bus,
// slot or message exists only after the library has loaded. Queued messages are flushed before the
// bus closes.
struct BusUnref {
  void operator()(sd_bus* bus) const { Sd()->flushCloseUnref(bus); }
};
struct SlotUnref {
  void operator()(sd_bus_slot* slot) const { Sd()->slotUnref(slot); }
};
struct MessageUnref {
  void operator()(sd_bus_message* message) const { Sd()->messageUnref(message); }
};
using Bus = std::unique_ptr<sd_bus, BusUnref>;
using Slot = std::unique_ptr<sd_bus_slot, SlotUnref>;
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

// Frees what a failed call stored in the error on every way out of a function. It may only be made
// once Sd() is known not to be null, since the destructor uses it.
class ErrorHolder {
 public:
  ~ErrorHolder() { Sd()->errorFree(&error_); }
  sd_bus_error* Get() { return &error_; }

 private:
  sd_bus_error error_ = SD_BUS_ERROR_NULL;
};

// A message without a sender belongs to nobody, so it answers false.
bool FromOwner(sd_bus_message* message, const std::string& owner) {
  const char* sender = Sd()->messageGetSender(message);
  return sender != nullptr && owner == sender;
}

// An answer of the service, its signature checked: the id, and the action's
// key for ActionInvoked.
struct Signal {
  // `invoked` false means the notification was closed, and `actionKey` is then empty.
  uint32_t id = 0;
  bool invoked = false;
  std::string actionKey;
};

// Any other signal, or one whose arguments have the wrong types, gives nothing. The signature is
// tested before the read so that the whole argument list has to match, not just its beginning.
std::optional<Signal> ReadSignal(sd_bus_message* message) {
  const SdBus& sd = *Sd();
  Signal signal;
  if (sd.messageIsSignal(message, kInterface, "ActionInvoked") > 0) {
    const char* key = nullptr;
    if (sd.messageHasSignature(message, "us") <= 0) return std::nullopt;
    if (sd.messageRead(message, "us", &signal.id, &key) < 0 || key == nullptr) return std::nullopt;
    signal.invoked = true;
    // The text belongs to the message, so it is copied to outlive the handler.
    signal.actionKey = key;
    return signal;
  }
  if (sd.messageIsSignal(message, kInterface, "NotificationClosed") > 0) {
    // Read because the signature carries it, then dropped: every reason for closing counts the
    // same.
    uint32_t reason = 0;
    if (sd.messageHasSignature(message, "uu") <= 0) return std::nullopt;
    if (sd.messageRead(message, "uu", &signal.id, &reason) < 0) return std::nullopt;
    return signal;
  }
  return std::nullopt;
}

constexpr const char* kBus = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";

// Asks the bus which connection holds the service's name. Unique names begin with a colon, so any
// other answer is refused. The text is copied into the result before `reply` frees the message it
// lies in.
std::optional<std::string> NameOwner(sd_bus* bus) {
  ErrorHolder error;
  sd_bus_message* replied = nullptr;
  if (Sd()->callMethod(bus, kBus, kBusPath, kBus, "GetNameOwner", error.Get(), &replied, "s", kService) < 0)
    return std::nullopt;
  const Message reply(replied);
  const char* owner = nullptr;
  if (Sd()->messageRead(reply.get(), "s", &owner) < 0 || owner == nullptr || owner[0] != ':')
    return std::nullopt;
  return std::string(owner);
}

// The unique name that owns the service's name now; a service the bus
// starts on demand is started first.
std::optional<std::string> ServiceOwner(sd_bus* bus) {
  // Starting is tried only when there is no owner. The answer to the start request does not name
  // the new owner, so the bus is asked a second time.
  if (std::optional<std::string> owner = NameOwner(bus)) return owner;
  ErrorHolder error;
  if (Sd()->callMethod(bus, kBus, kBusPath, kBus, "StartServiceByName", error.Get(), nullptr, "su", kService,
                       uint32_t{0}) < 0)
    return std::nullopt;
  return NameOwner(bus);
}

// Null both when the library is not there and when the bus cannot be opened; callers cannot tell
// the two apart.
Bus OpenUserBus() {
  if (Sd() == nullptr) return nullptr;
  sd_bus* opened = nullptr;
  if (Sd()->openUser(&opened) < 0) return nullptr;
  return Bus(opened);
}

// Notify, sent to `owner` itself so that the id answers for that owner.
std::optional<uint32_t> Notify(sd_bus* bus, const std::string& owner,
                               const DesktopNotification& notification) {
  ErrorHolder error;
  sd_bus_message* replied = nullptr;
  const bool withAction = !notification.actionKey.empty();
  int called = 0;
  // The two calls differ only in the action list: a count of 2 followed by key and label, or a
  // count of 0 followed by nothing. Arguments are read by the type string, so the explicit
  // uint32_t and int32_t and the number of values must match it exactly. The 0 after the
  // application name asks for a new notification instead of replacing one, and the -1 leaves the
  // display time to the service.
  if (withAction) {
    called = Sd()->callMethod(bus, owner.c_str(), kPath, kInterface, "Notify", error.Get(), &replied,
                              "susssasa{sv}i", notification.appName.c_str(), uint32_t{0},
                              notification.icon.c_str(), notification.summary.c_str(),
                              notification.body.c_str(), 2, notification.actionKey.c_str(),
                              notification.actionLabel.c_str(), 2, "urgency", "y", notification.urgency,
                              "desktop-entry", "s", notification.desktopEntry.c_str(), int32_t{-1});
  } else {
    called = Sd()->callMethod(bus, owner.c_str(), kPath, kInterface, "Notify", error.Get(), &replied,
                              "susssasa{sv}i", notification.appName.c_str(), uint32_t{0},
                              notification.icon.c_str(), notification.summary.c_str(),
                              notification.body.c_str(), 0, 2, "urgency", "y", notification.urgency,
                              "desktop-entry", "s", notification.desktopEntry.c_str(), int32_t{-1});
  }
  if (called < 0) return std::nullopt;
  const Message reply(replied);
  uint32_t id = 0;
  if (Sd()->messageRead(reply.get(), "u", &id) < 0) return std::nullopt;
  return id;
}

// The outcome is ignored, since the notification may already be gone.
void Close(sd_bus* bus, const std::string& owner, uint32_t id) {
  ErrorHolder ignored;
  Sd()->callMethod(bus, owner.c_str(), kPath, kInterface, "CloseNotification", ignored.Get(), nullptr, "u",
                   id);
}

}  // namespace

// Answers 0 or an error number; posix_spawnp returns its error rather than setting errno.
int StartDetached(const std::vector<std::string>& command) {
  if (command.empty()) return EINVAL;
  posix_spawnattr_t attributes;
  if (const int failed = posix_spawnattr_init(&attributes); failed != 0) return failed;
  // An empty mask, so signals the caller has blocked are not blocked in the child, which would
  // otherwise inherit the caller's mask.
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  // A signal the caller ignores would stay ignored across exec, so these five go back to their
  // default action.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGCHLD, SIGPIPE}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // The mask and the default set take effect only through their flags. The new session takes the
  // child out of the caller's process group and away from its terminal.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // The pointers borrow the strings of `command`, which outlive the spawn call. The cast is needed
  // because the parameter type is not const, and the list must end with a null pointer.
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int failed = posix_spawnp(&child, argv[0], nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  return failed;
}

// The bus itself says when the service's name changes owner; no other
// connection can send as it.
constexpr const char* kOwnerChangedMatch =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
    "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='org.freedesktop.Notifications'";

// Each notification shown remembers its action's key, by the owner that
// showed it and its id; one gone from the desktop is forgotten, and so is
// every one of an owner that left the name. What is heard waits in
// `pending` until the caller's Process takes it.
struct NotificationSession::Impl {
  // Members are destroyed in reverse order, so both slots are released before the bus they belong
  // to is closed. Keep the bus first. The handlers hold a plain pointer to this object, so it must
  // not move while they are registered.
  Bus bus;
  Slot answers;
  Slot ownerChanges;
  // The owner is part of the key because a restarted service may give out the same ids again.
  std::map<ShownNotification, std::string> shown;
  Heard pending;

  // Runs inside Process and only notes what was heard. The message is ignored unless its sender
  // and id together name a notification still remembered, so one sender cannot answer for
  // another's. Returning 0 lets sd-bus carry on.
  static int OnSignal(sd_bus_message* message, void* userdata, sd_bus_error*) {
    auto& impl = *static_cast<Impl*>(userdata);
    const std::optional<Signal> signal = ReadSignal(message);
    const char* sender = Sd()->messageGetSender(message);
    if (!signal || sender == nullptr) return 0;
    const ShownNotification key{sender, signal->id};
    const auto found = impl.shown.find(key);
    if (found == impl.shown.end()) return 0;
    if (signal->invoked) {
      // The entry stays in `shown`, because the close is a separate signal that may still follow.
      // An action key other than the one shown is ignored.
      if (signal->actionKey == found->second) impl.pending.invoked.push_back(key);
    } else {
      impl.pending.closed.push_back(key);
      impl.shown.erase(found);
    }
    return 0;
  }

  static int OnOwnerChanged(sd_bus_message* message, void* userdata, sd_bus_error*) {
    auto& impl = *static_cast<Impl*>(userdata);
    // The sender is checked here as well as in the match rule, so a message from any other
    // connection changes nothing.
    if (!FromOwner(message, kBus) || Sd()->messageHasSignature(message, "sss") <= 0) return 0;
    const char* name = nullptr;
    const char* before = nullptr;
    const char* after = nullptr;
    if (Sd()->messageRead(message, "sss", &name, &before, &after) < 0 || name == nullptr ||
        after == nullptr || std::string_view(name) != kService)
      return 0;
    // Shown by the new owner already (Show asks who owns the name each
    // time, and may have met it first): kept.
    std::erase_if(impl.shown, [&](const auto& entry) {
      // If the service goes from :1.20 to :1.35, entries of :1.20 are reported lost and those of
      // :1.35 stay. If the name has no owner left, `after` is empty, equals no stored owner, and
      // every entry is lost.
      if (entry.first.owner == after) return false;
      impl.pending.lost.push_back(entry.first);
      return true;
    });
    // An empty name means that the service left without a successor.
    if (after[0] != '\0') impl.pending.newOwner = true;
    return 0;
  }
};

NotificationSession::NotificationSession(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defined here because destroying the unique_ptr needs the complete Impl, which only this source
// has.
NotificationSession::~NotificationSession() = default;

// Null when any step fails; the partly built Impl then releases the slots and the bus it already
// holds.
std::unique_ptr<NotificationSession> NotificationSession::Open() {
  auto impl = std::make_unique<Impl>();
  impl->bus = OpenUserBus();
  if (!impl->bus) return nullptr;
  // Every sender is heard here and each answer checked against the owner
  // of its own notification, so a service that restarts is followed.
  sd_bus_slot* slot = nullptr;
  if (Sd()->matchSignal(impl->bus.get(), &slot, nullptr, kPath, kInterface, nullptr, Impl::OnSignal,
                        impl.get()) < 0)
    return nullptr;
  // Owning the slot keeps the subscription alive; letting it go would end the signals.
  impl->answers.reset(slot);
  slot = nullptr;
  if (Sd()->addMatch(impl->bus.get(), &slot, kOwnerChangedMatch, Impl::OnOwnerChanged, impl.get()) < 0)
    return nullptr;
  impl->ownerChanges.reset(slot);
  return std::unique_ptr<NotificationSession>(new NotificationSession(std::move(impl)));
}

// The owner is asked for on every call, so a service that restarted in between is found again.
// When Notify gives no id, nothing is remembered.
std::optional<ShownNotification> NotificationSession::Show(const DesktopNotification& notification) {
  const std::optional<std::string> owner = ServiceOwner(impl_->bus.get());
  if (!owner) return std::nullopt;
  const std::optional<uint32_t> id = Notify(impl_->bus.get(), *owner, notification);
  if (!id) return std::nullopt;
  ShownNotification shown{*owner, *id};
  // Handlers run only in Process, so an answer that arrives while Notify is still waiting for its
  // reply finds this entry in place. The key is stored even when empty, for a notification without
  // an action.
  impl_->shown[shown] = notification.actionKey;
  return shown;
}

// Does nothing for a notification already closed, lost or withdrawn. Once the entry is erased, the
// close signal that follows is ignored, so the caller does not hear of its own withdrawal.
void NotificationSession::Withdraw(const ShownNotification& shown) {
  const auto found = impl_->shown.find(shown);
  if (found == impl_->shown.end()) return;
  Close(impl_->bus.get(), shown.owner, shown.id);
  impl_->shown.erase(found);
}

int NotificationSession::Fd() const {
  return Sd()->getFd(impl_->bus.get());
}

// If the bus cannot say what it waits for, waiting for input still lets the caller wake up and
// meet the error in Process.
short NotificationSession::Events() const {
  const int events = Sd()->getEvents(impl_->bus.get());
  return static_cast<short>(events < 0 ? POLLIN : events);
}

// Answers in the form poll takes: -1 for no deadline, 0 for one already reached. It also answers
// -1 when the bus gives an error.
int NotificationSession::TimeoutMilliseconds() const {
  uint64_t until = 0;
  if (Sd()->getTimeout(impl_->bus.get(), &until) < 0 || until == UINT64_MAX) return -1;
  // The bus's deadline is on the monotonic clock, which steady_clock reads.
  const auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
  const auto nowMicros =
      static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(sinceBoot).count());
  if (until <= nowMicros) return 0;
  // Rounded up, so that poll does not wake before the deadline and find nothing to do: 1,500
  // microseconds left become 2 milliseconds, not 1.
  const uint64_t millis = (until - nowMicros + 999) / 1000;
  // Capped at a minute, which also keeps the value within an int. A caller that wakes early simply
  // asks again.
  return millis > 60'000 ? 60'000 : static_cast<int>(millis);
}

// False means the bus connection failed. `heard` is filled in that case too, with whatever came in
// before the failure.
bool NotificationSession::Process(Heard& heard) {
  int processed = 0;
  // Each call handles at most a little of what is queued, so it is repeated until nothing is left
  // (0) or an error comes back. Stopping sooner could leave messages already read waiting while
  // the descriptor shows no activity.
  while ((processed = Sd()->process(impl_->bus.get(), nullptr)) > 0) {
  }
  heard = std::move(impl_->pending);
  // A move copies `newOwner` and leaves it set, so without this reset the same change of owner
  // would be reported again.
  impl_->pending = {};
  return processed >= 0;
}

NotificationAnswer ShowDesktopNotification(const DesktopNotification& notification,
                                           std::chrono::milliseconds wait) {
  const std::unique_ptr<NotificationSession> session = NotificationSession::Open();
  if (!session) return NotificationAnswer::kNotShown;
  const std::optional<ShownNotification> shown = session->Show(notification);
  if (!shown) return NotificationAnswer::kNotShown;
  // Counted from after Show, so the time spent starting the service does not shorten the wait for
  // an answer.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    NotificationSession::Heard heard;
    // The connection is of no more use here, so the notification is not withdrawn.
    if (!session->Process(heard)) return NotificationAnswer::kNoAnswerInTime;
    // An action chosen is the answer, even when the close follows at once.
    if (std::ranges::find(heard.invoked, *shown) != heard.invoked.end())
      return NotificationAnswer::kActionInvoked;
    if (std::ranges::find(heard.closed, *shown) != heard.closed.end()) return NotificationAnswer::kClosed;
    // Rounded up, so 0.4 milliseconds left still count as 1 and the loop does not give up before
    // the deadline.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    int timeout = left.count() > 60'000 ? 60'000 : static_cast<int>(left.count());
    const int busTimeout = session->TimeoutMilliseconds();
    // The bus's own deadline wins when it is sooner; -1 means that it has none and must not be
    // taken as the smaller value.
    if (busTimeout >= 0 && busTimeout < timeout) timeout = busTimeout;
    pollfd bus{.fd = session->Fd(), .events = session->Events(), .revents = 0};
    // A signal that interrupts the wait only starts another round, with the time left worked out
    // anew. Any other error ends the wait.
    if (poll(&bus, 1, timeout) < 0 && errno != EINTR) break;
  }
  // Reached when the time is up or poll fails. The session ends with this function, so an action
  // chosen later would be heard by nobody; the notification is taken down first.
  session->Withdraw(*shown);
  return NotificationAnswer::kNoAnswerInTime;
}

}  // namespace notifier
