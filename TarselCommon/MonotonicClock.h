#pragma once
// The timestamp source of log events.

#include <cstdint>
#include <ctime>
#include <limits>

namespace TarselCommon {

/// Nanoseconds of the raw monotonic clock (seconds × 1 000 000 000 +
/// nanoseconds), which time adjustments do not slew. Falls back to the plain
/// monotonic clock where the raw one is missing; returns 0 when neither can be
/// read and saturates instead of wrapping, so a broken clock never stops a
/// producer.
inline uint64_t monotonicRawNanoseconds() noexcept {
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC_RAW, &now) != 0 && clock_gettime(CLOCK_MONOTONIC, &now) != 0)
    return 0;
  if (now.tv_sec < 0 || now.tv_nsec < 0)
    return 0;
  constexpr uint64_t nanosecondsPerSecond = 1'000'000'000;
  const uint64_t seconds = static_cast<uint64_t>(now.tv_sec);
  const uint64_t nanoseconds = static_cast<uint64_t>(now.tv_nsec);
  if (seconds > (std::numeric_limits<uint64_t>::max() - nanoseconds) / nanosecondsPerSecond)
    return std::numeric_limits<uint64_t>::max();
  return seconds * nanosecondsPerSecond + nanoseconds;
}

} // namespace TarselCommon
