#include "TarselRuntime/ActivityCodes.h"

#include "TarselCommon/MonotonicClock.h"

namespace TarselRuntime {

using TarselCommon::ActivityIdentifier;
using TarselCommon::CompileIdentifiers;
using TarselCommon::LogEvent;
using TarselCommon::LogEventData;
using TarselCommon::LogEventKind;
using TarselCommon::LogEventPhase;

std::unordered_map<std::string, uint32_t> runtimeActivityCodes() {
  std::unordered_map<std::string, uint32_t> codes;
  codes.reserve(runtimeActivityCount);
  for (uint32_t code = 0; code < runtimeActivityCount; ++code)
    codes.emplace(std::string(runtimeActivityNames[code]), code);
  return codes;
}

LogEvent runtimeActivityCodesEvent(CompileIdentifiers compileIds) {
  return LogEvent(TarselCommon::monotonicRawNanoseconds(), "Info - Runtime Activity Codes",
                  LogEventPhase::inference, compileIds, LogEventData::activityCodes(runtimeActivityCodes()),
                  ActivityIdentifier::noActivity());
}

void logChildActivity(const TarselCommon::Profiler &profiler, ActivityIdentifier parent, ActivityIdentifier child,
                      CompileIdentifiers compileIds) {
  profiler.report(LogEventKind::info, [&](uint64_t timestamp) {
    return LogEvent(timestamp, "Info - Child Activity", LogEventPhase::inference, compileIds,
                    LogEventData::activityParentChild(parent, child), child);
  });
}

} // namespace TarselRuntime
