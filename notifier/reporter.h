// What the session notifier needs of the program it runs in: somewhere to
// say things and a clock. Its commands end in one of a few ways, which the
// program turns into its exit status.
#pragma once

#include <cstdint>
#include <ctime>
#include <string_view>

namespace notifier {

class Reporter {
 public:
  virtual ~Reporter() = default;
  // A message for the user (standard error), a line of its own.
  virtual void Message(std::string_view text) = 0;
  virtual std::time_t Now() const = 0;
};

enum class Ending : uint8_t {
  kDone,
  kRefused,  // a drive not read, orsel-auth not started, or the stop signals not taken
  kNoDrive,  // none attached, no such drive, or the notified one gone
};

}  // namespace notifier
