// The lengths of the units the drive's periods and clocks are told in, for
// every program alike. (The library keeps its own.)
#pragma once

#include <cstdint>

namespace orsel {

inline constexpr uint32_t kSecondsPerMinute = 60;
inline constexpr uint32_t kSecondsPerHour = 60 * kSecondsPerMinute;
inline constexpr uint32_t kSecondsPerDay = 24 * kSecondsPerHour;

}  // namespace orsel
