#pragma once
// The concat kernel "tarsel.concat": joins inputs 1 … N−1 along the axis
// held by input 0 (an int32 scalar; negative counts from the end). A
// scalar counts as one element along axis 0 of a rank-1 result. Type
// inference needs the axis value; the value phase copies each array into
// its slot of the output (a view of the output along the axis) with
// copyElements.
//
// Refusals (KernelError, invalidParameters, "tarsel.concat"), before
// anything is written: "Expected 2 or more inputs, but got <N>.",
// "Expected an NDArray input at index <i>.", the shape and scalar-type
// messages of input 0 (expected [] and int32), the scalar-type message of
// an array whose type differs from input 1's, "Expected split axis = 0 for
// scalar input, but got <k>.", "Expected all tensor inputs to have rank
// <r>, but input <j> has rank <q>.", "Axis <a> is out of range for rank
// <r>.", the mismatch of extents off the axis ("Expected all tensor inputs
// to match the shape along all dimensions other than the\nconcat
// dimension. ..."), "Unsupported scalar type <type>." (value phase) and
// an output of another shape or scalar type than the joined arrays'.

#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelContexts.h"
#include "TarselRuntime/Kernel/KernelOperands.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace TarselRuntime::Layout {

inline constexpr const char *concatKernelName = "tarsel.concat";

std::optional<Callable> resolveConcatKernel(const Kernel::ResolutionContext &context);

void inferConcatType(Kernel::InputTypes inputs, Kernel::OutputTypes outputs, const Kernel::ExecutionContext &context);
void inferConcatValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context);

/// The value phase after the axis is read: refuses an unsupported output
/// type, arrays of another type (named as inputs 1 …), shapes that do not
/// join and an output of another shape, then copies every array into its
/// slot.
void concatArrays(int64_t axis, std::span<const NDArrayRawView> arrays, const NDArrayMutableRawView &output);

/// The shape of joining arrays of `shapes` (at least one; −1 for a dynamic
/// extent) along `axis`, or a KernelError. A single array gives its own
/// shape ([1] for a scalar) whatever the axis.
std::vector<int64_t> concatOutputShape(int64_t axis, std::span<const std::vector<int64_t>> shapes);

} // namespace TarselRuntime::Layout
