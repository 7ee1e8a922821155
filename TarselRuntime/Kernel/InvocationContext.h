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

  /// The call's inputs and outputs over the register bank.
  OperandList inputs() const { return OperandList(registers, inputIndices); }
  MutableOperandList outputs() const { return MutableOperandList(registers, outputIndices); }

  Kernel::Descriptor kernelDescriptor() const { return Kernel::Descriptor(symbol, zulkId, location); }
  KernelDescriptor legacyDescriptor() const { return KernelDescriptor(symbol, zulkId, location); }

  /// The context of the newer kernel interface, with `kernelState`.
  Kernel::ExecutionContext kernelExecutionContext(CustomObject kernelState = nullptr) const {
    return Kernel::ExecutionContext(kernelDescriptor(), Kernel::ProfilingContext(profiler, activityId),
                                    Kernel::DebuggingContext(intermediateLogger), std::move(kernelState),
                                    memoryContext);
  }
  /// The context of the register interface, with `kernelState`.
  ExecutionContext executionContext(CustomObject kernelState = nullptr) const {
    return ExecutionContext(legacyDescriptor(), profiler, activityId, intermediateLogger, std::move(kernelState),
                            memoryContext);
  }
};

} // namespace TarselRuntime
