#pragma once
// What the finished runs of one inference function have shown about their
// length, shared by every copy of the function. A caller that can either
// run a call in place or hand it to the executor asks whether the next call
// is expected to be short.
//
// The summary is a smoothed duration that follows a longer run at once and
// a shorter one by halving the difference, so that one slow run sends the
// next calls away from the caller's thread, and the largest input size (in
// elements) that a run within the limit has handled, so that a function
// with dynamic shapes is not expected to be short for inputs larger than
// any it has run quickly. Updates from concurrent runs may overwrite each
// other; the summary is a guide, not a record.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace TarselRuntime {

class RunDurations {
public:
  /// Runs of at most `shortRunLimit` count as short.
  explicit RunDurations(std::chrono::nanoseconds shortRunLimit = defaultShortRunLimit()) noexcept;

  /// 100 µs, or the microseconds that TARSEL_SHORT_RUN_LIMIT_US gives (a
  /// non-negative integer; 0 makes no run short). Read once per process.
  static std::chrono::nanoseconds defaultShortRunLimit();

  /// Adds one finished run (successful or not) with its total input size.
  void record(std::chrono::nanoseconds duration, int64_t inputElements) noexcept;

  /// Whether a call with `inputElements` is expected to be short: a run has
  /// finished, the smoothed duration is within the limit and a short run
  /// has handled inputs at least this large.
  bool expectsShortRun(int64_t inputElements) const noexcept;

  std::chrono::nanoseconds shortRunLimit() const noexcept { return std::chrono::nanoseconds(limit_); }

private:
  const int64_t limit_;
  /// Nanoseconds; negative until the first run has finished.
  std::atomic<int64_t> smoothed_{-1};
  /// Negative until the first short run has finished.
  std::atomic<int64_t> largestShortInput_{-1};
};

} // namespace TarselRuntime
