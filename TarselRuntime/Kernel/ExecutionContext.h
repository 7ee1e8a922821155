#pragma once
// The contexts of the register kernel interface: ExecutionContext, what
// every closure of that interface receives with a call, and
// KernelResolutionContext, what a resolver of that interface sees when it
// binds a kernel to a call.
//
// A closure borrows its ExecutionContext as Kernel::ExecutionContext is
// borrowed (KernelContexts.h): by const reference, valid until the closure
// returns; a run builds it once and re-points it at each call.

#include "TarselRuntime/Kernel/KernelDescriptor.h"
#include "TarselRuntime/Kernel/LegacyKernelDescriptor.h"
#include "TarselRuntime/Kernel/MemoryContext.h"
#include "TarselRuntime/Kernel/Operand.h"
#include "TarselRuntime/Program/IntermediateLogger.h"

#include "TarselCommon/ActivityIdentifier.h"
#include "TarselCommon/Profiler.h"

#include <optional>
#include <span>
#include <utility>

namespace TarselRuntime {

/// A loaded model that a program may call into.
class AIModel;

class ExecutionContext {
public:
  ExecutionContext(KernelDescriptor descriptor, TarselCommon::Profiler profiler,
                   TarselCommon::ActivityIdentifier activityId, IntermediateLogger intermediateLogger,
                   CustomObject kernelState = nullptr, std::optional<MemoryContext> memory = std::nullopt)
      : descriptor_(std::move(descriptor)), profiler_(std::move(profiler)), activityId_(activityId),
        intermediateLogger_(std::move(intermediateLogger)), kernelState_(std::move(kernelState)),
        memory_(memory) {}

  const KernelDescriptor &descriptor() const noexcept { return descriptor_; }
  const TarselCommon::Profiler &profiler() const noexcept { return profiler_; }
  TarselCommon::ActivityIdentifier activityId() const noexcept { return activityId_; }
  const IntermediateLogger &intermediateLogger() const noexcept { return intermediateLogger_; }
  /// The kernel's state object; null when the kernel keeps none.
  const CustomObject &kernelState() const noexcept { return kernelState_; }
  void setKernelState(CustomObject kernelState) noexcept { kernelState_ = std::move(kernelState); }
  /// The call table's memory context; for the call machinery, not kernels.
  const std::optional<MemoryContext> &memory() const noexcept { return memory_; }
  void setMemory(std::optional<MemoryContext> memory) noexcept { memory_ = memory; }
  /// Re-points the descriptor at another call (KernelDescriptor::assign);
  /// the profiler, activity, logger, memory context and state stay.
  void setCall(const KernelSymbol &symbol, uint64_t zulkId, const Location &location) {
    descriptor_.assign(symbol, zulkId, location);
  }

  /// The asynchronous-compute activity (code 7) of a function-encode
  /// activity (code 6), with the same instance. For any other code, logs
  /// "Attempt to retrieve async compute activity identifier from a
  /// non-encoding activity." as an error and returns none.
  static std::optional<TarselCommon::ActivityIdentifier>
  asyncComputeActivity(TarselCommon::ActivityIdentifier activity);

private:
  KernelDescriptor descriptor_;
  TarselCommon::Profiler profiler_;
  TarselCommon::ActivityIdentifier activityId_;
  IntermediateLogger intermediateLogger_;
  CustomObject kernelState_;
  std::optional<MemoryContext> memory_;
};

class KernelResolutionContext {
public:
  /// `dependencies` views models owned by the caller, which keeps them
  /// alive while the context is used.
  KernelResolutionContext(KernelDescriptor descriptor, std::span<const AIModel> dependencies = {})
      : descriptor_(std::move(descriptor)), dependencies_(dependencies) {}

  /// The call in the newer interface's form.
  Kernel::Descriptor descriptor() const { return descriptor_.kernelDescriptor(); }
  /// The call as this interface describes it.
  const KernelDescriptor &kernelDescriptor() const noexcept { return descriptor_; }
  /// The models the program depends on.
  std::span<const AIModel> dependencies() const noexcept { return dependencies_; }

private:
  KernelDescriptor descriptor_;
  std::span<const AIModel> dependencies_;
};

} // namespace TarselRuntime
