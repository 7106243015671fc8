// What the tests of the library see of the drive-file calls (file_calls.h):
// each call in order, and a step of their own run just before an open.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orsel::vdrive::file_calls {

struct Seam {
  // "stat NAME", "open NAME", "sync file", "sync folder", "rename FROM TO";
  // temporary names as ".NAME.vdrive.*".
  std::vector<std::string> calls;
  // Runs once, before the next open of this name, then is cleared: a test
  // swaps the entry between the look and the open with it.
  std::string beforeOpenOf;
  std::function<void()> beforeOpen;
};

// Cleared at the start of each test that uses it.
Seam& TheSeam();

}  // namespace orsel::vdrive::file_calls
