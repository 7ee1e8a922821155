#pragma once
// The fill kernel "tarsel.fill": an array of a given shape whose every
// element is one value. Type inference reads the shape from a rank-1 int32
// parameter (input 0) and the element type from a rank-0 fill value (input
// 1), both known as values; a negative shape entry is a dynamic dimension.
// The value phase writes the fill value's bits, unconverted, into every
// element of the output through its layout. Failures are KernelErrors
// (invalidParameters) of "tarsel.fill".

#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelContexts.h"
#include "TarselRuntime/Kernel/KernelOperands.h"

#include <optional>

namespace TarselRuntime::Shape {

inline constexpr const char *fillKernelName = "tarsel.fill";

/// The resolver of the built-in kernel table, for "tarsel.fill" exactly.
std::optional<Callable> resolveFillKernel(const Kernel::ResolutionContext &context);

void fillTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs, const Kernel::ExecutionContext &context);
void fillValueInference(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context);

/// Writes the element of the rank-0 `value` ("Expected fill value to be a
/// scalar, but got rank <r>.") into every element of `output`, which must
/// have its scalar type and no interleave. Fill values of bool, int8,
/// uint8, float16, bfloat16, int32, float32 and int64 are written; any
/// other type is refused with "Unsupported scalar type: <type>".
void fillOutput(const NDArrayRawView &value, const NDArrayMutableRawView &output);

} // namespace TarselRuntime::Shape
