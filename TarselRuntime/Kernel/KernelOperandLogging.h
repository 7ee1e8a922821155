#pragma once
// The hook through which value-inference calls show their operands to the
// intermediate logger: the inputs right before the kernel runs, the outputs
// right after it returns.

#include "TarselRuntime/Kernel/Operand.h"
#include "TarselRuntime/Program/Intermediate.h"
#include "TarselRuntime/Program/IntermediateLogger.h"

#include "TarselCommon/CompileIdentifiers.h"

#include <cstdint>
#include <limits>
#include <span>

namespace TarselRuntime {

/// The logger's key of a kernel call: the calling operation's identifier
/// and the runtime's own delegate identifier (all bits set).
constexpr TarselCommon::CompileIdentifiers kernelOperationKey(uint64_t zulkId) noexcept {
  return TarselCommon::CompileIdentifiers(zulkId, std::numeric_limits<uint64_t>::max());
}

/// Hands the operands at `operandIndices` (the operation's inputs or
/// outputs, by register number) to the logger's callback as views of
/// `kind`, when the logger is enabled and lists the operation. Positions
/// the operation's mask leaves out are skipped (no mask, or no bit set for
/// the kind, selects every position). Each selected operand is stored
/// under the unnamed identifier of its position; only arrays and images
/// can be presented, so empty registers and operands of any other kind
/// (such as a kernel's state object) are left out. The callback is called
/// once, synchronously, with no messages.
///
/// With the logger disabled or the operation not listed, nothing is built
/// and no register is read. Register numbers are checked like every
/// operand access: a number outside the bank throws TarselError.
void logKernelOperands(const IntermediateLogger &logger, std::span<const Register> registers,
                       std::span<const uint32_t> operandIndices, uint64_t zulkId, Intermediate::Kind kind);

} // namespace TarselRuntime
