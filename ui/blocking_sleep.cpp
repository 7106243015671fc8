/*
 * Pauses the calling thread, through a replacement function if one is stored.
 */
#include "ui/blocking_sleep.h"

#include <thread>

namespace ui {

namespace {
SleepFunction& CurrentSleep() {
  // Starts empty, which selects the real sleep; being local, it is constructed at first use.
  static SleepFunction sleep;
  return sleep;
}
}  // namespace

void BlockingSleep(std::chrono::milliseconds duration) {
  if (CurrentSleep()) {
    CurrentSleep()(duration);
  } else {
    std::this_thread::sleep_for(duration);
  }
}

SleepFunction ReplaceBlockingSleep(SleepFunction replacement) {
  SleepFunction previous = std::move(CurrentSleep());
  CurrentSleep() = std::move(replacement);
  return previous;
}

}  // namespace ui
