#include "TarselRuntime/Kernel/KernelContexts.h"

#include "TarselRuntime/Support/Environment.h"

namespace TarselRuntime::Kernel {

ResolverOptions ResolverOptions::fromEnvironmentValue(std::optional<std::string_view> value) noexcept {
  ResolverOptions options;
  options.tarsELOperationMode =
      value && *value == "0" ? TarselOperationMode::reference : TarselOperationMode::fast;
  return options;
}

ResolverOptions ResolverOptions::processDefault() {
  // A function-local static is initialised once, also under concurrent
  // first calls.
  static const ResolverOptions options = [] {
    const std::optional<std::string> value = Environment::value(environmentVariable);
    return fromEnvironmentValue(value ? std::optional<std::string_view>(*value) : std::nullopt);
  }();
  return options;
}

TarselRuntime::ExecutionContext ExecutionContext::toExecutionContext() const {
  return TarselRuntime::ExecutionContext(KernelDescriptor(descriptor_), profiling_.profiler(),
                                         profiling_.activityId(), debug_.intermediateLogger(),
                                         /*kernelState=*/nullptr, memory_);
}

} // namespace TarselRuntime::Kernel
