#include "test_hooks.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "system_clock.h"

namespace orsel::vdrive {
namespace {

// Keeps all time arithmetic far from overflow: up to the end of year 9999.
constexpr int64_t kLatestNow = 253'402'300'799;

}  // namespace

int64_t TestBuildNow() {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): test builds only, whose programs never change their environment
  if (const char* fixed = std::getenv(kNowVariable); fixed != nullptr && *fixed != '\0') {
    int64_t value = 0;
    const char* end = fixed + std::strlen(fixed);
    const auto [last, ec] = std::from_chars(fixed, end, value);
    if (ec == std::errc() && last == end && value >= 0 && value <= kLatestNow) return value;
  }
  return SystemNow();
}

}  // namespace orsel::vdrive
