#pragma once
// What the reduction kernels share: the reduction selector, the reading and
// checking of the axes operand, the kept dimensions, the output shape, and
// the type inference of every reduction (sum, mean, max, min, product, any,
// all).

#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernel/KernelContexts.h"
#include "TarselRuntime/Kernel/KernelOperands.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace TarselRuntime::Reduce {

/// The reduction a loop performs.
enum class ReductionKind : uint8_t { sum = 0, mean = 1, max = 2, min = 3, product = 4, any = 5, all = 6 };

/// An input dimension that is not reduced and its position in the output
/// (always the same, since reduced dimensions stay with extent 1).
struct KeptDimension {
  int64_t input;
  int64_t output;
  friend bool operator==(const KeptDimension &, const KeptDimension &) = default;
};

/// The dimensions of 0 … rank − 1 that `axes` does not name, ascending. An
/// empty list names every dimension; repeats and values outside the rank
/// are allowed (they name nothing more).
std::vector<KeptDimension> keptDimensions(int64_t rank, std::span<const int64_t> axes);

/// The axes operand (input 1, int32) as a list: as many values as its
/// first dimension holds (none for rank 0), in row-major order, each
/// negative value with `rank` added once. Another scalar type is refused
/// with the scalar-type mismatch message of input 1.
std::vector<int64_t> reductionAxes(std::string_view kernelName, const NDArrayRawView &axes, int64_t rank);

/// Refuses an axis outside 0 … rank − 1 ("Axis values out of bounds for
/// rank <r>."), then a repeated axis ("Duplicate axes are not allowed.").
void validateReductionAxes(std::span<const int64_t> axes, int64_t rank, std::string_view kernelName);

/// (first, last) when the sorted axes are consecutive integers; none
/// otherwise, also for an empty list.
std::optional<std::pair<int64_t, int64_t>> contiguousAxisRange(std::span<const int64_t> axes);

/// The input shape with every dimension that `axes` names set to 1 (every
/// dimension for an empty list).
std::vector<int64_t> reducedShape(std::span<const int64_t> shape, std::span<const int64_t> axes);

/// The output's dense strides (elements), 0 along every reduced dimension,
/// so that an input position's output offset is Σ index × stride.
std::vector<int64_t> reducedOutputStrides(std::span<const int64_t> inputShape, std::span<const int64_t> axes);

/// The element count of the reduced shape.
int64_t reducedElementCount(std::span<const int64_t> inputShape, std::span<const int64_t> axes);

/// The type inference of every reduction: two inputs and one output, input
/// 0 an array or array type ("Expected input tensor at index 0."), the axes
/// present as a value ("Expected axes parameter to be available during
/// type inference (param intent)."); output 0 becomes the dense array type
/// of input 0's scalar type and the reduced shape. Axes are not checked
/// here: one outside the rank reduces nothing.
void inferReductionType(std::string_view kernelName, const Kernel::InputTypes &inputs,
                        const Kernel::OutputTypes &outputs);

} // namespace TarselRuntime::Reduce
