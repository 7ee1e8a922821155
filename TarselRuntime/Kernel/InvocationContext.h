#pragma once
// InvocationContext: everything one kernel call is invoked with. The
// interpreter builds it for each `call` and hands it to Callable::invoke or
// Callable::invokeAsync, which make the operand views and the kernel's
// context out of it.
//
// The register bank and both register-number lists are borrowed: they must
// outlive the call (for an asynchronous call, until its completion runs).
// Register numbers come from the program file and are checked against the
// bank by the operand lists before any register is touched.
//
// The contexts the kernel borrows are either the run's (runContexts, set by
// KernelCallContexts), re-pointed at the call, or built for the call when
// the invocation context was made on its own.

#include "TarselRuntime/Kernel/ExecutionContext.h"
#include "TarselRuntime/Kernel/KernelContexts.h"
#include "TarselRuntime/Kernel/KernelDescriptor.h"
#include "TarselRuntime/Kernel/LegacyKernelDescriptor.h"
#include "TarselRuntime/Kernel/MemoryContext.h"
#include "TarselRuntime/Kernel/Operand.h"
#include "TarselRuntime/Kernel/OperandList.h"
#include "TarselRuntime/Program/IntermediateLogger.h"
#include "TarselRuntime/Program/KernelSymbol.h"
#include "TarselRuntime/Program/Location.h"

#include "TarselCommon/ActivityIdentifier.h"
#include "TarselCommon/Profiler.h"

#include <cstdint>
#include <optional>
#include <span>

namespace TarselRuntime {

/// The contexts that kernels of the two interfaces borrow, built once for
/// a run of the interpreter with its profiler, activity and intermediate
/// logger, and re-pointed at each call of the run.
struct RunKernelContexts {
  Kernel::ExecutionContext kernel;
  ExecutionContext registerInterface;
};

struct InvocationContext {
  /// The caller's register bank.
  std::span<Register> registers;
  std::optional<MemoryContext> memoryContext;
  /// The operation's input and output register numbers.
  std::span<const uint32_t> inputIndices;
  std::span<const uint32_t> outputIndices;
  /// The called symbol, with its program's symbol table.
  KernelSymbol symbol;
  TarselCommon::Profiler profiler;
  TarselCommon::ActivityIdentifier activityId = TarselCommon::ActivityIdentifier::noActivity();
  /// The calling operation.
  uint64_t zulkId = 0;
  IntermediateLogger intermediateLogger;
  Location location = Location::unknown();
  /// The contexts of the run this call belongs to, made with the profiler,
  /// activity and logger above, or null. Callable::invoke re-points them at
  /// this call (symbol, operation, location, memory context, kernel state)
  /// for the kernel to borrow, and drops the kernel state again when the
  /// kernel returns; when null, it builds the contexts for the call. A run
  /// makes one call at a time: copies sharing the pointer must not be
  /// invoked concurrently, and the pointee must outlive every copy that
  /// is invoked.
  RunKernelContexts *runContexts = nullptr;

  /// The call's inputs and outputs over the register bank.
  OperandList inputs() const { return OperandList(registers, inputIndices); }
  MutableOperandList outputs() const { return MutableOperandList(registers, outputIndices); }

  Kernel::Descriptor kernelDescriptor() const { return Kernel::Descriptor(symbol, zulkId, location); }
  KernelDescriptor legacyDescriptor() const { return KernelDescriptor(symbol, zulkId, location); }

  /// A new context of the newer kernel interface, with `kernelState`.
  Kernel::ExecutionContext kernelExecutionContext(CustomObject kernelState = nullptr) const {
    return Kernel::ExecutionContext(kernelDescriptor(), Kernel::ProfilingContext(profiler, activityId),
                                    Kernel::DebuggingContext(intermediateLogger), std::move(kernelState),
                                    memoryContext);
  }
  /// A new context of the register interface, with `kernelState`.
  ExecutionContext executionContext(CustomObject kernelState = nullptr) const {
    return ExecutionContext(legacyDescriptor(), profiler, activityId, intermediateLogger, std::move(kernelState),
                            memoryContext);
  }
};

} // namespace TarselRuntime
