#pragma once
// The kinds of activity the engine reports, their display names (also the
// event ids of their begin and end events), and the two info events that
// tell a listener the code table and the tree of activity instances.

#include "QUIB/EventProfiler.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace QUIB {

enum class ActivityCode : uint32_t {
  loadedFunctionLifecycle,
  functionExecute,
  functionSetup,
  functionReshape,
  functionPrepare,
  functionTypeInference,
  functionEncode,
  asyncCompute,
  computeStreamLifecycle,
};

inline constexpr uint32_t activityCodeCount = 9;

std::string_view activityCodeName(ActivityCode code) noexcept;
/// Display name -> code number, all nine codes.
std::unordered_map<std::string, uint32_t> activityCodeTable();

/// The "Info - Runtime Activity Codes" event: the code table, phase
/// inference, no activity. Sends nothing.
LogEvent runtimeActivityCodesEvent(CompileIdentifiers compileIds);

/// Sends "Info - Child Activity" linking `child` to `parent` when the
/// profiler is enabled and wants info events; calls nothing otherwise. A
/// failure of logEvent reaches the caller.
void logChildActivity(const EventProfiler &profiler, ActivityIdentifier parent, ActivityIdentifier child,
                      CompileIdentifiers compileIds);

} // namespace QUIB
