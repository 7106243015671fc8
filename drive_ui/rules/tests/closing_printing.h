// What a failing comparison of closings prints.
#pragma once

#include <ostream>

#include "drive_ui/rules/closing.h"

namespace drive_ui {

inline void PrintTo(Closing closing, std::ostream* out) {
  *out << (closing == Closing::kCloses ? "closes" : "stays open");
}

}  // namespace drive_ui
