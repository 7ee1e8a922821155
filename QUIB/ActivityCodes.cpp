#include "QUIB/ActivityCodes.h"

#include "TarselCommon/MonotonicClock.h"

#include <array>

template class TarselCommon::BasicProfiler<QUIB::LogEvent>;

namespace QUIB {

namespace {

constexpr std::array<std::string_view, activityCodeCount> names = {
    "Loaded Function Lifecycle", "Function Execute", "Function Setup",
    "Function Reshape",          "Function Prepare", "Function Type Inference",
    "Function Encode",           "Async Compute",    "Compute Stream Lifecycle",
};

} // namespace

std::string_view activityCodeName(ActivityCode code) noexcept { return names[static_cast<size_t>(code)]; }

std::unordered_map<std::string, uint32_t> activityCodeTable() {
  std::unordered_map<std::string, uint32_t> table;
  for (uint32_t code = 0; code < activityCodeCount; ++code)
    table.emplace(std::string(names[code]), code);
  return table;
}

LogEvent runtimeActivityCodesEvent(CompileIdentifiers compileIds) {
  return LogEvent(TarselCommon::monotonicRawNanoseconds(), "Info - Runtime Activity Codes", LogEventPhase::inference,
                  std::move(compileIds), LogEventData::ActivityCodes{activityCodeTable()}, LogEvent::Metadata{});
}

void logChildActivity(const EventProfiler &profiler, ActivityIdentifier parent, ActivityIdentifier child,
                      CompileIdentifiers compileIds) {
  if (!profiler.wants(LogEventKind::info))
    return;
  LogEvent event(TarselCommon::monotonicRawNanoseconds(), "Info - Child Activity", LogEventPhase::inference,
                 std::move(compileIds), LogEventData::activityParentChild({parent}, {child}), child);
  profiler.logEvent(event);
}

} // namespace QUIB
