#pragma once
// The 2-D convolution "tarsel.conv2d": input [N, C, H, W], weight
// [Cout, C / groupCount, kH, kW], then the int32 or uint32 parameter arrays
// stride [2], padding [2] (int32, only with six inputs; zero otherwise),
// dilation [2] and the rank-0 group count; output [N, Cout, outH, outW],
// outH = (H + 2·padH − dilationH·(kH − 1) − 1) / strideH + 1 (truncating),
// outW likewise. Element types float8e5m2, float8e4m3fn, float16, float32,
// float64, bfloat16, cfloat16 and cfloat32; every error names
// "tarsel.conv2d".
//
// - Type inference needs constant strides and dilations and refuses a
//   stride below 1 ("stride must be positive"), an input or weight of
//   another rank than 4, and an output extent below 1 ("Conv2D: output
//   height is non-positive; input too small for kernel/dilation", width
//   likewise). Dynamic spatial extents give a dynamic output extent.
// - The fast kernel (conv2dValueInference, conv2dEntry) refuses mismatched
//   scalar types, non-positive strides, dilations or group count, channel
//   counts the group count does not divide and a weight whose dimension 1
//   is not C / groupCount; then it sums with the direct loops
//   (Conv2DDirect.h) below 8192 multiply-adds per group and as matrix
//   products (Conv2DGemm.h) from there on.
// - The reference kernel (conv2dReferenceValueInference) refuses a group
//   count below 1 and always runs the direct loops, which accept any
//   stride and dilation.
// - Both check ranks, the output's shape and the weight's dimension 1
//   before they write.

#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelContexts.h"
#include "TarselRuntime/Kernel/KernelOperands.h"
#include "TarselRuntime/Kernels/Conv/Conv2DParameters.h"

#include <optional>

namespace TarselRuntime::Conv {

/// Multiply-adds of one group from which the fast kernel uses the matrix
/// products.
inline constexpr int64_t conv2dGemmThreshold = 8192;

/// The resolvers of the fast and the reference kernel list: the type
/// inference for a type-inference symbol of "tarsel.conv2d", the list's
/// value closure for its other symbols, none for other names.
std::optional<Callable> conv2dFastResolver(const Kernel::ResolutionContext &context);
std::optional<Callable> conv2dReferenceResolver(const Kernel::ResolutionContext &context);

void conv2dTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs,
                         const Kernel::ExecutionContext &context);
void conv2dValueInference(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context);
void conv2dReferenceValueInference(Kernel::Inputs inputs, Kernel::Outputs outputs,
                                   const Kernel::ExecutionContext &context);

/// The fast kernel's checks and path choice.
void conv2dEntry(const NDArrayRawView &input, const NDArrayRawView &weight, const Conv2DParameters &parameters,
                 const NDArrayMutableRawView &output);

} // namespace TarselRuntime::Conv
