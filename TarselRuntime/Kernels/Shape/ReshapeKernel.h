#pragma once
// The reshape kernel "tarsel.reshape": the same elements in a new shape.
// Type inference reads the requested shape from a rank-1 int16, int32,
// uint16 or uint32 parameter (input 1, known as a value), resolves at most
// one unknown (negative) entry and gives the output the input's scalar type
// in the dense layout. The value phase copies the elements in row-major
// order from any input layout into any output layout (copyReshapedBytes,
// which the dimension kernels share). Failures are KernelErrors
// (invalidParameters) of "tarsel.reshape".

#include "TarselRuntime/Arrays/NDArrayDescriptor.h"
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelContexts.h"
#include "TarselRuntime/Kernel/KernelOperands.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace TarselRuntime::Shape {

inline constexpr const char *reshapeKernelName = "tarsel.reshape";

/// The resolver of the built-in kernel table: for "tarsel.reshape" exactly,
/// the type-inference phase for a type-inference symbol, else the value
/// phase; none for every other name.
std::optional<Callable> resolveReshapeKernel(const Kernel::ResolutionContext &context);

/// Checks two inputs and one output, reads input 0's shape and type and the
/// shape parameter, and sets output 0's type.
void reshapeTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs,
                          const Kernel::ExecutionContext &context);
/// Checks two inputs and one output and copies input 0 into output 0; the
/// shape parameter is not read.
void reshapeValueInference(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context);

/// The output type for an input of `inputShape` and `scalarType` and a
/// shape parameter: rank 1 ("Expected shape parameter to be 1-dimensional,
/// but got rank <r>."), of an accepted type ("Expected shape parameter to be
/// int16, int32, uint16, or uint32. Got <type>."), all its entries read
/// through its strides and resolved by inferReshapeOutputShape.
NDArrayDescriptor reshapeOutputDescriptor(std::span<const int64_t> inputShape, ScalarType scalarType,
                                          const NDArrayRawView &shapeParameter);

/// The requested shape with its one negative (unknown) entry, if any,
/// replaced by the input's element count divided (truncating) by the
/// product of the requested entries of 1 or more. Refuses two or more
/// unknown entries, an unknown entry with an input of rank 1 or more and no
/// element, and, without an unknown entry, a requested shape of another
/// element count. The errors name `kernelName`.
std::vector<int64_t> inferReshapeOutputShape(std::string_view kernelName, std::span<const int64_t> inputShape,
                                             std::span<const int64_t> requested);

/// Copies every element of `input` into `output`, element i into element i
/// in row-major order of each, through both views' layouts; packed
/// sub-byte elements stay packed. The scalar types must be equal ("Input
/// and output scalar types must match. Got input: <t>, output: <u>") and so
/// must the element counts ("Input and output must have the same number of
/// elements. Got input: <n>, output: <m>"); errors name "tarsel.reshape"
/// whichever kernel calls it. Views that share bytes give the result of
/// separate storage.
void copyReshapedBytes(const NDArrayRawView &input, const NDArrayMutableRawView &output);

} // namespace TarselRuntime::Shape
