// A desktop notification through the freedesktop Notifications service on
// the session bus (sd-bus: no toolkit, no GLib), and starting a program from
// it. The only part of orsel that talks to the desktop.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace cli {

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

// Shows `notification` and waits at most `wait` for it to be closed or its
// action invoked. A notification still open then is withdrawn, so that no
// action is left that nobody answers.
NotificationAnswer ShowDesktopNotification(const DesktopNotification& notification,
                                           std::chrono::milliseconds wait);

// Starts `program`, looked for on PATH, in a session of its own, and leaves
// it running. 0, or the errno of the failure.
int StartDetached(const char* program);

// The desktop as orsel remind uses it; the tests put their own in its place.
class Desktop {
 public:
  virtual ~Desktop() = default;
  virtual NotificationAnswer Show(const DesktopNotification& notification) = 0;
  virtual int Start(const char* program) = 0;
};

// The session bus's notification service and PATH.
class SessionDesktop : public Desktop {
 public:
  explicit SessionDesktop(std::chrono::milliseconds wait) : wait_(wait) {}
  NotificationAnswer Show(const DesktopNotification& notification) override {
    return ShowDesktopNotification(notification, wait_);
  }
  int Start(const char* program) override { return StartDetached(program); }

 private:
  std::chrono::milliseconds wait_;
};

}  // namespace cli
