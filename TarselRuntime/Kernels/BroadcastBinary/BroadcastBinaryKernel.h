#pragma once
// The broadcast-driver binary family: the value calls of the nine arithmetic
// ops "tarsel.add", "tarsel.sub", "tarsel.mul", "tarsel.divide",
// "tarsel.floor_divide", "tarsel.modulo", "tarsel.pow", "tarsel.minimum" and
// "tarsel.maximum" (each also under its "tarsel.decomposable.broadcasting_"
// name) in fast mode, and the type inference of every two-operand
// elementwise op. Every error names the plain op.
//
// - Type inference: exactly two inputs ("Expected two inputs."), both arrays
//   or array types ("Expected operands to be tensors.") of one scalar type
//   ("Expected inputs to have the same type."); output 0 becomes an array of
//   that type whose shape is the broadcast of the two ("Cannot broadcast
//   shapes [2, 3] and [4]"), with no alignments, interleave 1 and the
//   identity ordering. Any scalar type is accepted here.
// - Value call: two inputs ("Expected 2 inputs, but got <n>.") and one output
//   ("Expected 1 output, but got <n>."); input 0's scalar type picks the
//   loop (unsupportedType when the op has none for it), which refuses a
//   mismatched type or an input that does not stretch to the output before
//   writing anything (BroadcastBinaryBody.h).

#include "TarselNumerics/BinaryRules.h"
#include "TarselRuntime/Arrays/NDArrayDescriptor.h"
#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelContexts.h"
#include "TarselRuntime/Kernel/KernelOperands.h"
#include "TarselRuntime/Kernel/OperandList.h"

#include <optional>
#include <string_view>

namespace TarselRuntime::BroadcastBinary {

/// The fast list's resolver: for the nine arithmetic op names and their
/// decomposable names, the type-inference callable for a type-inference
/// symbol and the value callable otherwise; none for every other name.
/// Never throws.
std::optional<Callable> resolveFastBinaryKernel(const Kernel::ResolutionContext &context) noexcept;

/// The type inference of every two-operand elementwise op (the six logical
/// and bitwise ops included), refusing with KernelErrors of `kernelName`.
void inferBinaryElementwiseType(Kernel::InputTypes inputs, Kernel::OutputTypes outputs,
                                std::string_view kernelName);

/// The inferred output type of two inputs, each (shape, scalar type).
NDArrayDescriptor binaryElementwiseOutputDescriptor(const TensorShapeAndType &first,
                                                    const TensorShapeAndType &second,
                                                    std::string_view kernelName);

/// The value call of `op` under `kernelName`.
void runBinaryElementwiseKernel(Kernel::Inputs inputs, Kernel::Outputs outputs, std::string_view kernelName,
                                TarselNumerics::BinaryOp op);

} // namespace TarselRuntime::BroadcastBinary
