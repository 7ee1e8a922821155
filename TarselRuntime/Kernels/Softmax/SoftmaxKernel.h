#pragma once
// The softmax kernel "tarsel.softmax": along one axis of a float16,
// float32, float64 or bfloat16 array, every element x of a line becomes
// exp(x − m) / Σ exp(y − m), m the line's largest element (NaNs are never
// the maximum, so a NaN makes its whole line NaN).
//
// Inputs: 0 the array (rank 1 or more), 1 the axis, a scalar of an integer
// type or an int32 array whose first element is the axis. An axis from −2r
// to r − 1 is accepted: a negative one has the rank added, and when still
// negative the rank once more.

#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelContexts.h"
#include "TarselRuntime/Kernel/KernelOperands.h"

#include <cstdint>
#include <optional>

namespace TarselRuntime::Softmax {

inline constexpr const char *softmaxKernelName = "tarsel.softmax";

std::optional<Callable> resolveSoftmaxKernel(const Kernel::ResolutionContext &context);

/// Output 0 becomes the dense array type of input 0's scalar type and
/// shape. Refuses "Expected 2 inputs, but got <n>." and "Expected first
/// input to be a tensor.".
void softmaxTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs,
                          const Kernel::ExecutionContext &context);

/// Checks 2 inputs and 1 output, reads the axis and runs softmax. Refuses
/// an axis that is not an integer scalar or a non-empty int32 array, and
/// what softmax refuses.
void softmaxValueInference(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context);

/// Softmax of `input` along `axis` into `output`. Refuses (KernelError of
/// "tarsel.softmax", before writing) an axis outside −2r … r − 1 ("Axis <a>
/// is out of range for an input of rank <r>."), a scalar type without a
/// loop (unsupportedType), and an output of another scalar type or shape,
/// or with interleave.
void softmax(const NDArrayRawView &input, const NDArrayMutableRawView &output, int64_t axis);

} // namespace TarselRuntime::Softmax
