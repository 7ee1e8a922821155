#pragma once
// The slice kernel "tarsel.slice": a strided, rectangular part of input 0.
// Inputs 1, 2 and 3 are int32 starts, ends (exclusive) and strides, one
// entry per dimension (entries past the rank are not used, but a zero
// stride anywhere is refused); a negative stride walks its dimension
// backwards. Type inference needs their values. The value phase moves the
// elements through a view of the input with the slice's offset and
// strides, with copyElements.
//
// Refusals (KernelError, invalidParameters, "tarsel.slice"), before
// anything is written: "Expected 4 inputs, but got <n>.", "Expected tensor
// input at index 0.", "Expected starts parameter at index 1.", "Expected
// ends parameter at index 2.", "Expected strides parameter at index 3.",
// an index list that is not int32 (scalar-type message of its index),
// "Strides cannot contain zeros, but found zero at index <i>.", "Expected
// <starts|ends|strides> to have at least <r> entries, but it has <n>.", and
// in the value phase an output of another shape or scalar type than the
// slice's.

#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelContexts.h"
#include "TarselRuntime/Kernel/KernelOperands.h"

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace TarselRuntime::Layout {

inline constexpr const char *sliceKernelName = "tarsel.slice";

std::optional<Callable> resolveSliceKernel(const Kernel::ResolutionContext &context);

void inferSliceType(Kernel::InputTypes inputs, Kernel::OutputTypes outputs, const Kernel::ExecutionContext &context);
void inferSliceValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context);

/// The value phase after the index lists are read (at least one entry per
/// dimension, no zero stride): normalises the bounds, refuses an output of
/// another shape or scalar type, then copies the slice.
void sliceArray(const NDArrayRawView &input, std::span<const int64_t> starts, std::span<const int64_t> ends,
                std::span<const int64_t> strides, const NDArrayMutableRawView &output);

/// The in-range (starts, ends) of each dimension of `shape` (-1: unknown
/// extent, giving -1 and -1): a negative start or end counts from the end
/// once, then both are clamped, to [0, d] for a positive stride and to
/// [0, d − 1] (start) and [−1, d − 1] (end) for a negative one, where an
/// end of −1 runs down to index 0. Entries past the rank are returned
/// unchanged. The strides hold no zero (callers refuse it first).
std::pair<std::vector<int64_t>, std::vector<int64_t>> normalizeSliceBounds(std::span<const int64_t> shape,
                                                                           std::span<const int64_t> starts,
                                                                           std::span<const int64_t> ends,
                                                                           std::span<const int64_t> strides);

/// The number of positions start, start + s, … strictly before the end in
/// the stride's direction, per dimension (0 for a dimension of extent 0,
/// −1 for an unknown one).
std::vector<int64_t> slicedShape(std::span<const int64_t> shape, std::span<const int64_t> starts,
                                 std::span<const int64_t> ends, std::span<const int64_t> strides);

} // namespace TarselRuntime::Layout
