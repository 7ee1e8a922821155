#pragma once
// The contexts of the newer kernel interface. A phase closure receives a
// Kernel::ExecutionContext with its operands: the call's descriptor, the
// profiler and activity of the running phase, the intermediate logger, the
// memory context and the kernel's own state. A resolver receives a
// Kernel::ResolutionContext: the descriptor of the symbol being resolved,
// the models the program depends on and the resolver options, which choose
// between the fast and the reference kernels.
//
// A phase closure borrows its context: it receives it by const reference,
// valid until the closure returns (a suspending closure: while it holds
// its completion). A run of the interpreter builds the context once, with
// the run's profiler, activity and intermediate logger, and re-points it
// at each call (setCall, setMemory, setKernelState), so a kernel that needs
// anything of it after the call keeps a copy. Copies are plain values that
// share the profiler's and the logger's callbacks.

#include "TarselRuntime/Kernel/ExecutionContext.h"
#include "TarselRuntime/Kernel/KernelDescriptor.h"
#include "TarselRuntime/Kernel/MemoryContext.h"
#include "TarselRuntime/Kernel/Operand.h"
#include "TarselRuntime/Program/IntermediateLogger.h"

#include "TarselCommon/ActivityIdentifier.h"
#include "TarselCommon/Profiler.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace TarselRuntime {

class AIModel;

namespace Kernel {

/// The profiler and the activity of the running phase.
class ProfilingContext {
public:
  ProfilingContext(TarselCommon::Profiler profiler, TarselCommon::ActivityIdentifier activityId)
      : profiler_(std::move(profiler)), activityId_(activityId) {}

  const TarselCommon::Profiler &profiler() const noexcept { return profiler_; }
  TarselCommon::ActivityIdentifier activityId() const noexcept { return activityId_; }

private:
  TarselCommon::Profiler profiler_;
  TarselCommon::ActivityIdentifier activityId_;
};

/// Intermediate logging.
class DebuggingContext {
public:
  explicit DebuggingContext(IntermediateLogger intermediateLogger)
      : intermediateLogger_(std::move(intermediateLogger)) {}

  const IntermediateLogger &intermediateLogger() const noexcept { return intermediateLogger_; }

private:
  IntermediateLogger intermediateLogger_;
};

/// How symbols are resolved.
struct ResolverOptions {
  enum class TarselOperationMode : uint8_t {
    /// The kernel library asks its fast kernels first, then its general
    /// list.
    fast,
    /// Only the general list.
    reference,
  };

  TarselOperationMode tarsELOperationMode = TarselOperationMode::fast;

  /// The environment variable that selects the mode.
  static constexpr const char *environmentVariable = "TARSEL_FAST_KERNELS";

  /// The options for a value of the environment variable: `reference` when
  /// it is exactly "0", `fast` otherwise (unset, empty, "1", "00", ...).
  static ResolverOptions fromEnvironmentValue(std::optional<std::string_view> value) noexcept;
  /// The process's options: read from the environment once, on first use
  /// (concurrent first uses read it once), and kept; later changes of the
  /// environment have no effect.
  static ResolverOptions processDefault();

  friend bool operator==(const ResolverOptions &, const ResolverOptions &) = default;
};

/// What a phase closure of the newer interface receives with a call.
class ExecutionContext {
public:
  ExecutionContext(Descriptor descriptor, ProfilingContext profiling, DebuggingContext debug,
                   CustomObject kernelState = nullptr, std::optional<MemoryContext> memory = std::nullopt)
      : descriptor_(std::move(descriptor)), profiling_(std::move(profiling)), debug_(std::move(debug)),
        memory_(memory), kernelState_(std::move(kernelState)) {}

  const Descriptor &descriptor() const noexcept { return descriptor_; }
  const ProfilingContext &profiling() const noexcept { return profiling_; }
  const DebuggingContext &debug() const noexcept { return debug_; }
  /// The memory context of the running call table; none when none is given.
  const std::optional<MemoryContext> &memory() const noexcept { return memory_; }
  void setMemory(std::optional<MemoryContext> memory) noexcept { memory_ = memory; }
  /// The state object of the kernel's initialize or prepare phase; null
  /// when the kernel keeps none.
  const CustomObject &kernelState() const noexcept { return kernelState_; }
  void setKernelState(CustomObject kernelState) noexcept { kernelState_ = std::move(kernelState); }
  /// Re-points the descriptor at another call (Descriptor::assign); the
  /// profiler, activity, logger, memory context and state stay.
  void setCall(const KernelSymbol &symbol, uint64_t zulkId, const Location &location) {
    descriptor_.assign(symbol, zulkId, location);
  }

  /// The same context with its descriptor at another location.
  ExecutionContext withLocation(Location location) const {
    ExecutionContext copy = *this;
    copy.descriptor_ = descriptor_.withLocation(std::move(location));
    return copy;
  }

  /// The register interface's context of the same call: the same
  /// descriptor, profiler, activity, logger and memory context; the kernel
  /// state is not carried over.
  TarselRuntime::ExecutionContext toExecutionContext() const;

private:
  Descriptor descriptor_;
  ProfilingContext profiling_;
  DebuggingContext debug_;
  std::optional<MemoryContext> memory_;
  CustomObject kernelState_;
};

/// What a resolver of the newer interface receives.
class ResolutionContext {
public:
  /// `dependencies` views models owned by the caller, which keeps them
  /// alive while the context is used.
  ResolutionContext(Descriptor descriptor, std::span<const AIModel> dependencies, ResolverOptions options)
      : descriptor_(std::move(descriptor)), dependencies_(dependencies), options_(options) {}
  /// With the process's resolver options.
  explicit ResolutionContext(Descriptor descriptor, std::span<const AIModel> dependencies = {})
      : ResolutionContext(std::move(descriptor), dependencies, ResolverOptions::processDefault()) {}

  const Descriptor &descriptor() const noexcept { return descriptor_; }
  std::span<const AIModel> dependencies() const noexcept { return dependencies_; }
  /// How the kernel library resolves the symbol.
  ResolverOptions options() const noexcept { return options_; }

private:
  Descriptor descriptor_;
  std::span<const AIModel> dependencies_;
  ResolverOptions options_;
};

} // namespace Kernel
} // namespace TarselRuntime
