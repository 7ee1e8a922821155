#pragma once
// Adapters that run runtime kernels of the owned interface for the older
// engine: the bridge copies an engine call's operands into runtime register
// entries and calls these with the kernel's closure and the engine's
// context. They are the register-list counterparts of the owned Callable
// kinds, except that the context comes from the engine and value inference
// writes back only into output registers that were empty.

#include "QUIB/ExecutionContext.h"
#include "QUIB/ScalarType.h"
#include "TarselRuntime/Kernel/BoundOperands.h"
#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Arrays/NDArrayDescriptor.h"
#include "TarselRuntime/Kernel/OwnedMirrors.h"

#include <cstdint>
#include <vector>

namespace TarselRuntime {

using OwnedInferValueKernel = CallableClosure<CallableKind::ownedInferValue>;
using OwnedInferTypeKernel = CallableClosure<CallableKind::ownedInferType>;

/// Runs `kernel` on owned mirrors of the registers (sharing their storage).
/// After a normal return every output register that was empty holds the
/// array the kernel produced there, with storage of its own; registers that
/// held a value keep it. When the kernel throws, no register is written and
/// the error passes through unchanged.
void backportCallOwnedInferValue(const OwnedInferValueKernel &kernel, const BoundOperands &inputs,
                                 const MutableBoundOperands &outputs, const QUIB::ExecutionContext &context);

/// Runs `kernel` on the array types of the input registers (absent for
/// anything else, array values included); the kernel records the output
/// types in the caller's `outputTypes`. No register is written.
void backportCallOwnedInferType(const OwnedInferTypeKernel &kernel, const OperandTypes &inputTypes,
                                OwnedOutputTypes &outputTypes, const QUIB::ExecutionContext &context);

/// The runtime descriptor of an engine tensor requirement's parts, storage
/// kind bytes. The element type converts through its serialized identifier
/// (BackportError::scalarTypeConversionFailed when no runtime type has it);
/// the lists must obey the descriptor's construction rules (TarselError).
NDArrayDescriptor backportNDArrayDescriptor(QUIB::ScalarType backportScalarType, std::vector<int64_t> shape,
                                            std::vector<int64_t> alignments, std::vector<int64_t> interleave,
                                            std::vector<int64_t> ordering);

} // namespace TarselRuntime
