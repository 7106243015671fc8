// A failed expectation inside a fuzz target: report it and abort, so libFuzzer
// saves the input as a crash. Independent of NDEBUG.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace orsel::fuzz {

inline void Expect(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "expectation failed: %s\n", what);
  std::abort();
}

}  // namespace orsel::fuzz
