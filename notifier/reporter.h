// What the session notifier needs of the program it runs in: somewhere to
// say things and a clock. Its commands end as the programs' commands do
// (orsel::ExitStatus).
#pragma once

#include <ctime>
#include <string_view>

#include "base/exit_status.h"

namespace notifier {

class Reporter {
 public:
  virtual ~Reporter() = default;
  // A message for the user (standard error), a line of its own.
  virtual void Message(std::string_view text) = 0;
  virtual std::time_t Now() const = 0;
};

}  // namespace notifier
