#pragma once
// The runtime's profiling activities: the numeric code of each kind of
// activity, the table that names them, and the two info events that tie the
// activity numbering together for a reader of the event stream (the code
// table, and the link from a child activity instance to its parent).

#include "TarselCommon/ActivityIdentifier.h"
#include "TarselCommon/CompileIdentifiers.h"
#include "TarselCommon/LogEvent.h"
#include "TarselCommon/Profiler.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace TarselRuntime {

/// The runtime's activity kinds; the value is the activity code that log
/// events carry in their ActivityIdentifier.
enum class RuntimeActivity : uint32_t {
  loadedFunctionLifecycle = 0,
  functionExecute = 1,
  functionSetup = 2,
  functionReshape = 3,
  functionPrepare = 4,
  functionTypeInference = 5,
  functionEncode = 6,
  asyncCompute = 7,
  computeStreamLifecycle = 8,
};

inline constexpr uint32_t runtimeActivityCount = 9;

/// The names of the activities, indexed by code.
inline constexpr std::array<std::string_view, runtimeActivityCount> runtimeActivityNames = {
    "Loaded Function Lifecycle", "Function Execute",        "Function Setup",
    "Function Reshape",          "Function Prepare",        "Function Type Inference",
    "Function Encode",           "Async Compute",           "Compute Stream Lifecycle",
};

constexpr uint32_t activityCode(RuntimeActivity activity) noexcept {
  return static_cast<uint32_t>(activity);
}

constexpr std::string_view activityName(RuntimeActivity activity) noexcept {
  return runtimeActivityNames[activityCode(activity)];
}

/// The next instance identifier of an activity of `activity` (codes 0 to
/// 6): one process-wide counter per code, starting at 0, atomically
/// incremented; returns the value it had before. A counter never wraps: an
/// exhausted one throws std::overflow_error. Codes 7 and 8 are counted by
/// their own producers and throw std::invalid_argument here.
uint64_t nextActivityInstance(RuntimeActivity activity);

/// The code table: every activity name mapped to its code (nine entries).
std::unordered_map<std::string, uint32_t> runtimeActivityCodes();

/// The info event that lists the code table: eventId "Info - Runtime
/// Activity Codes", phase inference, the given compile identifiers, payload
/// activityCodes, no metadata, no activity, timestamped now. The caller
/// decides whether to log it (only when its profiler wants info events).
TarselCommon::LogEvent runtimeActivityCodesEvent(TarselCommon::CompileIdentifiers compileIds);

/// Reports that `child` is an instance started under `parent`: when the
/// profiler wants info events, hands it one event with eventId "Info - Child
/// Activity", phase inference, payload activityParentChild and the child as
/// its activity. Otherwise builds and calls nothing.
void logChildActivity(const TarselCommon::Profiler &profiler, TarselCommon::ActivityIdentifier parent,
                      TarselCommon::ActivityIdentifier child, TarselCommon::CompileIdentifiers compileIds);

} // namespace TarselRuntime
