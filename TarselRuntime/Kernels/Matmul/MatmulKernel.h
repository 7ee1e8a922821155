#pragma once
// Batched matrix multiplication, "tarsel.batch_matmul", also resolved as
// "tarsel.decomposable.broadcasting_batch_matmul"; both names get the same
// kernel, and every error names "tarsel.batch_matmul".
//
// x has shape B_x + [M, K] and y has shape B_y + [K, N] (ranks of at least
// 2, one scalar type); the output has x's scalar type and shape B + [M, N],
// B the broadcast of the two batch shapes. Output element (b, i, k) is
// +0 + x[b, i, 0]·y[b, 0, k] + … + x[b, i, K−1]·y[b, K−1, k], summed in that
// order with one rounded multiply and one rounded add per step in the
// element type's arithmetic (TarselNumerics/MatmulRules.h): 8- to 64-bit
// integers (wrapping), float16, float32, float64, bfloat16, float8e5m2,
// float8e4m3fn and the three complex types.
//
// - Type inference refuses a rank below 2 ("Expected input at index 1 to
//   have rank 2 or more, but it has rank 1."), different scalar types
//   ("Expected input at index 1 to have scalar type float32, but it has
//   scalar type float16."), inner dimensions that differ ("Cannot multiply
//   matrices of shapes [2, 3] and [4, 5]: the inner dimensions 3 and 4
//   differ.") and batch shapes that do not broadcast ("Cannot broadcast
//   shapes [4] and [3]"). Dynamic extents (-1) pass and stay dynamic where
//   the result depends on them.
// - Value inference refuses any other scalar type of x ("Unsupported scalar
//   type: bool"), repeats the checks of type inference on the arrays (the
//   shapes may have been dynamic), refuses an output of another scalar type
//   or shape ("Expected the output to have shape [2, 5], but it has shape
//   [2, 4].") and interleaved operands, all before the first write. Any
//   strides are accepted; an operand not aligned for its element type, or
//   an input that shares bytes with the output, goes through a dense copy,
//   so the result is that of separate storage.

#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelContexts.h"
#include "TarselRuntime/Kernel/KernelOperands.h"
#include "TarselRuntime/Kernels/Matmul/MatmulProblem.h"

#include <optional>
#include <string_view>

namespace TarselRuntime::Matmul {

/// The name every error of the kernel carries.
inline constexpr std::string_view batchMatmulKernelName = "tarsel.batch_matmul";

/// The resolver of the built-in kernel table: the type-inference entry for
/// a type-inference symbol and the value entry otherwise, for either op
/// name; none for every other name.
std::optional<Callable> resolveBatchMatmulKernel(const Kernel::ResolutionContext &context);

void batchMatmulTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs,
                              const Kernel::ExecutionContext &context);
void batchMatmulValueInference(Kernel::Inputs inputs, Kernel::Outputs outputs,
                               const Kernel::ExecutionContext &context);

/// The value computation on views: the loop of x's scalar type that
/// `choice` allows (all give the same bits), run by the broadcast driver
/// after the checks.
void batchMatmulTypeDispatch(const NDArrayRawView &x, const NDArrayRawView &y, const NDArrayMutableRawView &output,
                 LoopChoice choice = LoopChoice::best);

} // namespace TarselRuntime::Matmul
