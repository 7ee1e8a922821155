#include "TarselRuntime/ExecutionContext.h"

#include "TarselRuntime/Log.h"

namespace TarselRuntime {

namespace {
// Activity codes of the runtime's profiling events.
constexpr uint32_t functionEncodeActivityCode = 6;
constexpr uint32_t asyncComputeActivityCode = 7;
} // namespace

std::optional<TarselCommon::ActivityIdentifier>
ExecutionContext::asyncComputeActivity(TarselCommon::ActivityIdentifier activity) {
  if (activity.code() != functionEncodeActivityCode) {
    Log::emit("Attempt to retrieve async compute activity identifier from a non-encoding activity.",
              Log::Severity::error);
    return std::nullopt;
  }
  return TarselCommon::ActivityIdentifier(asyncComputeActivityCode, activity.instanceId());
}

} // namespace TarselRuntime
