// A pause that holds the user-interface thread entirely. Tests replace it so
// they need not wait, while the programs keep the real one.
#pragma once

#include <chrono>
#include <functional>

namespace ui {

using SleepFunction = std::function<void(std::chrono::milliseconds)>;

void BlockingSleep(std::chrono::milliseconds duration);

// Replaces the pause; returns the previous function. An empty function
// restores the real pause.
SleepFunction ReplaceBlockingSleep(SleepFunction replacement);

}  // namespace ui
