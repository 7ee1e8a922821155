#include "TarselRuntime/Kernel/ExecutionContext.h"

#include "TarselRuntime/Kernel/ActivityCodes.h"
#include "TarselRuntime/Support/Log.h"

namespace TarselRuntime {

namespace {
constexpr uint32_t functionEncodeActivityCode = activityCode(RuntimeActivity::functionEncode);
constexpr uint32_t asyncComputeActivityCode = activityCode(RuntimeActivity::asyncCompute);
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
