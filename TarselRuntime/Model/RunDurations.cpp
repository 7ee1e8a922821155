#include "TarselRuntime/Model/RunDurations.h"

#include "TarselRuntime/Support/Environment.h"
#include "TarselRuntime/Support/Log.h"

#include "llvm/ADT/StringRef.h"

#include <algorithm>
#include <string>

namespace TarselRuntime {

RunDurations::RunDurations(std::chrono::nanoseconds shortRunLimit) noexcept
    : limit_(std::max<int64_t>(0, shortRunLimit.count())) {}

std::chrono::nanoseconds RunDurations::defaultShortRunLimit() {
  static const std::chrono::nanoseconds limit = [] {
    constexpr const char *variable = "TARSEL_SHORT_RUN_LIMIT_US";
    std::chrono::microseconds microseconds(100);
    if (const std::optional<std::string> text = Environment::value(variable)) {
      uint64_t parsed = 0;
      if (!llvm::StringRef(*text).trim().getAsInteger(10, parsed) && parsed <= (uint64_t(1) << 40))
        microseconds = std::chrono::microseconds(static_cast<int64_t>(parsed));
      else
        Log::emit(std::string(variable) + " is not a number of microseconds: '" + *text + "'; using " +
                      std::to_string(microseconds.count()) + ".",
                  Log::Severity::error);
    }
    return std::chrono::nanoseconds(microseconds);
  }();
  return limit;
}

void RunDurations::record(std::chrono::nanoseconds duration, int64_t inputElements) noexcept {
  const int64_t run = std::max<int64_t>(0, duration.count());
  const int64_t previous = smoothed_.load(std::memory_order_relaxed);
  smoothed_.store(previous < 0 || run >= previous ? run : previous - (previous - run) / 2,
                  std::memory_order_relaxed);
  if (run > limit_ || limit_ == 0)
    return;
  int64_t largest = largestShortInput_.load(std::memory_order_relaxed);
  while (inputElements > largest &&
         !largestShortInput_.compare_exchange_weak(largest, inputElements, std::memory_order_relaxed))
    ;
}

bool RunDurations::expectsShortRun(int64_t inputElements) const noexcept {
  const int64_t smoothed = smoothed_.load(std::memory_order_relaxed);
  const int64_t largest = largestShortInput_.load(std::memory_order_relaxed);
  return smoothed >= 0 && smoothed <= limit_ && largest >= 0 && inputElements <= largest;
}

} // namespace TarselRuntime
