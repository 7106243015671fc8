// A failed expectation inside a fuzz target: report it and abort, so libFuzzer
// saves the input as a crash. Independent of NDEBUG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace orsel::fuzz {

inline void Expect(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "expectation failed: %s\n", what);
  std::abort();
}

// A command line from fuzz input: the bytes split at each zero byte, no more
// than `maxArguments` arguments (the rest of the input is dropped).
inline std::vector<std::string> ZeroSeparatedArguments(const uint8_t* data, std::size_t size,
                                                       std::size_t maxArguments) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size && args.size() <= maxArguments; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back().push_back(static_cast<char>(data[i]));
    }
  }
  return args;
}

}  // namespace orsel::fuzz
