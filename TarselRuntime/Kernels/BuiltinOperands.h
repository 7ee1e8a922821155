#pragma once
// Operand checks the built-in kernels share: the output slot every phase
// writes, the type held by a type operand, the image held by an image
// operand.

#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Kernel/KernelOperands.h"
#include "TarselRuntime/Kernel/Operand.h"
#include "TarselRuntime/Program/OperandType.h"
#include "TarselRuntime/Support/KernelError.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace TarselRuntime {

/// Refuses a call without output 0 as validateOutputCount refuses 0 outputs
/// where 1 is expected ("Expected 1 output, but got 0.").
inline void requireOutputSlot(std::string_view kernelName, int64_t outputCount) {
  if (outputCount < 1)
    Kernel::validateOutputCount(kernelName, 1, outputCount);
}

/// The type held by `position` of an operand list; null for an empty
/// register, a position past the list, and any other operand.
inline const OperandType *typeOperand(const OperandList &operands, int64_t position) {
  if (position < 0 || position >= operands.count())
    return nullptr;
  const Operand *operand = operands.operand(position);
  const auto *type = operand ? operand->getIf<Operand::Kind::type>() : nullptr;
  return type ? type->get() : nullptr;
}

/// The pixel buffer held by `position` of an operand list; null for an
/// empty register, a position past the list, and any other operand.
inline PixelBuffer *imageOperand(const OperandList &operands, int64_t position) {
  if (position < 0 || position >= operands.count())
    return nullptr;
  const Operand *operand = operands.operand(position);
  const auto *image = operand ? operand->getIf<Operand::Kind::image>() : nullptr;
  return image ? image->get() : nullptr;
}

/// The payload of a `meta` type of `kind` (the type of a register that
/// holds a type of that kind); null for anything else.
inline const OperandType *metaPayload(const OperandType &type, OperandType::Kind kind) {
  const OperandType *nested = type.kind() == OperandType::Kind::meta ? type.nestedType() : nullptr;
  return nested && nested->kind() == kind ? nested : nullptr;
}

/// The type inference of a built-in whose output type is the one the program
/// declares: the declared type of output 0 must be of `kind`, else the
/// call fails with `refusal` followed by the printed declared type (nothing
/// is appended to an empty refusal); it becomes output 0's type unchanged.
/// The inputs are not looked at.
inline void passDeclaredOutputType(std::string_view kernelName, const Kernel::OutputTypes &outputs,
                                   OperandType::Kind kind, const std::string &refusal) {
  asKernelError(kernelName, [&] {
    const OperandType declared = outputs.descriptor().declaredOutputType(0);
    if (declared.kind() != kind)
      throw KernelError::invalidParameters(std::string(kernelName),
                                           refusal.empty() ? refusal : refusal + describeOperandType(declared));
    requireOutputSlot(kernelName, outputs.count());
    outputs.operands().store(0, Operand(declared));
  });
}

} // namespace TarselRuntime
