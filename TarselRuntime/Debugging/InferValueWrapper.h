#pragma once
// How the debugger observes kernels of the register interface: every
// value-inference kernel (CallableKind::deprecatedInferValue) is wrapped
// once, when its call table is built. On each call the wrapper reads the
// debugger's state: while the debugger is off it calls the kernel directly;
// while it is on and the call hits a breakpoint, it presents the call's
// input arrays at willInferValue before the kernel runs and its input and
// output arrays at didInferValue afterwards.
//
// Because entries are wrapped before any run can see the table and never
// replaced afterwards, switching the debugger on or off while functions run
// touches no call-table entry.

#include "TarselRuntime/Debugging/WeakRegistry.h"
#include "TarselRuntime/Kernel/BoundOperands.h"
#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/ExecutionContext.h"
#include "TarselRuntime/Kernel/LegacyKernelDescriptor.h"

#include <functional>
#include <utility>

namespace TarselRuntime {

struct InferValueWrapper {
  using Closure = CallableClosure<CallableKind::deprecatedInferValue>;

  /// The wrapped kernel.
  Closure fn;

  /// Runs `fn`. When the call hits a breakpoint, the arrays of the inputs
  /// and outputs (those present before the kernel runs, so that they alias
  /// the storage it writes) are presented at willInferValue before and at
  /// didInferValue after it; a kernel that fails skips didInferValue and
  /// its error passes through unchanged.
  void inferValue(BoundOperands inputs, MutableBoundOperands outputs, const ExecutionContext &context) const;

  /// Stopping points: they call the handlers installed for tests or an
  /// in-process front end (none by default) and otherwise do nothing. Never
  /// inlined, under stable exported names, so a native debugger can stop in
  /// them and read their arguments.
  [[gnu::noinline, gnu::used, gnu::visibility("default")]] static void
  willInferValue(const NDArrayLifetimeGuard &inputs, const KernelDescriptor::DebugInfo &debugInfo);
  [[gnu::noinline, gnu::used, gnu::visibility("default")]] static void
  didInferValue(const NDArrayLifetimeGuard &inputs, const NDArrayLifetimeGuard &outputs,
                const KernelDescriptor::DebugInfo &debugInfo);

  using WillInferValueHandler =
      std::function<void(const NDArrayLifetimeGuard &inputs, const KernelDescriptor::DebugInfo &debugInfo)>;
  using DidInferValueHandler =
      std::function<void(const NDArrayLifetimeGuard &inputs, const NDArrayLifetimeGuard &outputs,
                         const KernelDescriptor::DebugInfo &debugInfo)>;
  /// Installs the handlers the stopping points call (empty functions remove
  /// them).
  static void setHandlers(WillInferValueHandler willInferValue, DidInferValueHandler didInferValue);

  /// A value-inference callable wrapped as above; any other callable
  /// unchanged.
  static Callable wrapForDebugging(Callable callable);
};

} // namespace TarselRuntime
