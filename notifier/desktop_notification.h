// A desktop notification through the freedesktop Notifications service on
// the session bus (sd-bus: no toolkit, no GLib), and starting a program from
// it. The only part of orsel that talks to the desktop: a notification shown
// once and waited for is a session of its own with a deadline.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace notifier {

struct DesktopNotification {
  std::string appName;
  std::string icon;          // an icon name of the theme
  std::string desktopEntry;  // the desktop file of the program it is about, without ".desktop"
  std::string summary;
  std::string body;
  uint8_t urgency = 1;  // 0 low, 1 normal, 2 critical
  std::string actionKey;
  std::string actionLabel;
};

enum class NotificationAnswer {
  kNotShown,        // no session bus, no service, or the service refused
  kClosed,          // closed by the user or the service
  kActionInvoked,   // the action was chosen
  kNoAnswerInTime,  // still open when the wait ended; withdrawn
};

// Starts `command` (the program, looked for on PATH, and its arguments) in
// a session of its own, and leaves it running. The child gets no blocked
// signals and the default handling of those a watch takes for itself,
// whatever the caller has. 0, or the errno of the failure.
int StartDetached(const std::vector<std::string>& command);

// A notification as shown: the unique bus name of the service's owner that
// showed it, and the id that owner gave it. Ids are the owner's own: a
// service started again numbers from 1 again.
struct ShownNotification {
  std::string owner;
  uint32_t id = 0;

  auto operator<=>(const ShownNotification&) const = default;
};

// A connection to the notification service: notifications shown and
// withdrawn at any time, their answers heard in the caller's own loop. Each answer is taken only from
// the owner that showed the notification, matched by that owner and id; a
// withdrawal goes to that owner only. When the service's name changes
// owner, the notifications of the owner gone are forgotten.
class NotificationSession {
 public:
  // Nothing without the library, a session bus or a service to start.
  static std::unique_ptr<NotificationSession> Open();
  ~NotificationSession();
  NotificationSession(const NotificationSession&) = delete;
  NotificationSession& operator=(const NotificationSession&) = delete;

  // Nothing when it could not be shown.
  std::optional<ShownNotification> Show(const DesktopNotification& notification);
  // Withdraws a notification still open, at the owner that showed it.
  void Withdraw(const ShownNotification& shown);

  // What to wait for before Process: the bus's descriptor, its poll events
  // and how long at most, in milliseconds (-1 none).
  int Fd() const;
  short Events() const;
  int TimeoutMilliseconds() const;

  struct Heard {
    std::vector<ShownNotification> invoked;  // the action chosen
    std::vector<ShownNotification> closed;   // gone from the desktop
    // Shown by an owner that has since left the service's name: no longer
    // on the desktop, nor answered for.
    std::vector<ShownNotification> lost;
    // The name has a new owner: what should be showing is to be shown again.
    bool newOwner = false;
  };
  // Takes in whatever the bus has for us. False when the connection broke.
  bool Process(Heard& heard);

  struct Impl;

 private:
  explicit NotificationSession(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Shows `notification` in a session of its own and waits at most `wait` for
// it to be closed or its action invoked. A notification still open then is
// withdrawn, so that no action is left that nobody answers.
NotificationAnswer ShowDesktopNotification(const DesktopNotification& notification,
                                           std::chrono::milliseconds wait);

// The desktop as orsel remind uses it; the tests put their own in its place.
class Desktop {
 public:
  virtual ~Desktop() = default;
  virtual NotificationAnswer Show(const DesktopNotification& notification) = 0;
  virtual int Start(const std::vector<std::string>& command) = 0;
};

// The session bus's notification service and PATH.
class SessionDesktop : public Desktop {
 public:
  explicit SessionDesktop(std::chrono::milliseconds wait) : wait_(wait) {}
  NotificationAnswer Show(const DesktopNotification& notification) override {
    return ShowDesktopNotification(notification, wait_);
  }
  int Start(const std::vector<std::string>& command) override { return StartDetached(command); }

 private:
  std::chrono::milliseconds wait_;
};

}  // namespace notifier
