#include "TarselRuntime/Kernel/ActivityCodes.h"

#include "TarselCommon/MonotonicClock.h"

#include <atomic>
#include <limits>
#include <stdexcept>

namespace TarselRuntime {

using TarselCommon::ActivityIdentifier;
using TarselCommon::CompileIdentifiers;
using TarselCommon::LogEvent;
using TarselCommon::LogEventData;
using TarselCommon::LogEventKind;
using TarselCommon::LogEventPhase;

uint64_t nextActivityInstance(RuntimeActivity activity) {
  // Codes 0 to 6: the loaded-function lifecycle and the phases.
  static std::array<std::atomic<uint64_t>, 7> counters{};
  const uint32_t code = activityCode(activity);
  if (code >= counters.size())
    throw std::invalid_argument("Activity code " + std::to_string(code) + " has no instance counter here.");
  std::atomic<uint64_t> &counter = counters[code];
  uint64_t current = counter.load(std::memory_order_relaxed);
  do {
    if (current == std::numeric_limits<uint64_t>::max())
      throw std::overflow_error("The instance counter of activity code " + std::to_string(code) +
                                " is exhausted.");
  } while (!counter.compare_exchange_weak(current, current + 1, std::memory_order_relaxed));
  return current;
}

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
