#include "TarselRuntime/Debugging/InferValueWrapper.h"

#include "TarselRuntime/Debugging/Debugger.h"
#include "TarselRuntime/Debugging/DebuggerHooks.h"
#include "TarselRuntime/Execution/DebuggerState.h"

#include <memory>
#include <mutex>
#include <vector>

namespace TarselRuntime {

namespace {

struct Handlers {
  std::mutex mutex;
  InferValueWrapper::WillInferValueHandler willInferValue;
  InferValueWrapper::DidInferValueHandler didInferValue;
};

Handlers &handlers() {
  static Handlers instance;
  return instance;
}

} // namespace

void InferValueWrapper::setHandlers(WillInferValueHandler willInferValue, DidInferValueHandler didInferValue) {
  Handlers &shared = handlers();
  std::lock_guard lock(shared.mutex);
  shared.willInferValue = std::move(willInferValue);
  shared.didInferValue = std::move(didInferValue);
}

void InferValueWrapper::willInferValue(const NDArrayLifetimeGuard &inputs,
                                       const KernelDescriptor::DebugInfo &debugInfo) {
  WillInferValueHandler handler;
  {
    Handlers &shared = handlers();
    std::lock_guard lock(shared.mutex);
    handler = shared.willInferValue;
  }
  if (handler)
    handler(inputs, debugInfo);
  // Keeps the call from being folded away when no handler is installed.
  asm volatile("" ::: "memory");
}

void InferValueWrapper::didInferValue(const NDArrayLifetimeGuard &inputs, const NDArrayLifetimeGuard &outputs,
                                      const KernelDescriptor::DebugInfo &debugInfo) {
  DidInferValueHandler handler;
  {
    Handlers &shared = handlers();
    std::lock_guard lock(shared.mutex);
    handler = shared.didInferValue;
  }
  if (handler)
    handler(inputs, outputs, debugInfo);
  asm volatile("" ::: "memory");
}

void InferValueWrapper::inferValue(BoundOperands inputs, MutableBoundOperands outputs,
                                   const ExecutionContext &context) const {
  const KernelDescriptor::DebugInfo debugInfo = context.descriptor().debugInfo();
  if (!Debugger::hitsBreakpoint(debugInfo)) {
    fn(inputs, outputs, context);
    return;
  }

  std::vector<SharedNDArray> inputArrays;
  for (int64_t position : inputs.tensorIndices())
    inputArrays.push_back(inputs.operands().sharedNDArray(position));
  std::vector<SharedNDArray> outputArrays;
  for (int64_t position : outputs.tensorIndices())
    outputArrays.push_back(outputs.tensorReference(position));

  {
    const NDArrayLifetimeGuard inputGuard(inputArrays);
    const Debugger::PresentedArguments presented({&inputGuard}, &debugInfo);
    willInferValue(inputGuard, debugInfo);
  }
  fn(inputs, outputs, context);
  const NDArrayLifetimeGuard inputGuard(std::move(inputArrays));
  const NDArrayLifetimeGuard outputGuard(std::move(outputArrays));
  const Debugger::PresentedArguments presented({&inputGuard, &outputGuard}, &debugInfo);
  didInferValue(inputGuard, outputGuard, debugInfo);
}

Callable InferValueWrapper::wrapForDebugging(Callable callable) {
  const Closure *closure = callable.closure<CallableKind::deprecatedInferValue>();
  if (closure == nullptr)
    return callable;
  return Callable::make<CallableKind::deprecatedInferValue>(
      [wrapper = InferValueWrapper{*closure}](BoundOperands inputs, MutableBoundOperands outputs,
                                              const ExecutionContext &context) {
        // Read on every call: switching the debugger off makes the kernel
        // run as if it had never been wrapped.
        if (debuggerState() == DebuggerState::active)
          wrapper.inferValue(inputs, outputs, context);
        else
          wrapper.fn(inputs, outputs, context);
      });
}

} // namespace TarselRuntime
