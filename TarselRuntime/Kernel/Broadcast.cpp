#include "TarselRuntime/Kernel/Broadcast.h"

#include "TarselRuntime/Arrays/LayoutIndexing.h"
#include "TarselRuntime/Support/TarselError.h"

#include <string>

namespace TarselRuntime {

DimensionArray broadcastShapes(std::string_view kernelName, std::span<const int64_t> lhs,
                               std::span<const int64_t> rhs) {
  const std::size_t rank = std::max(lhs.size(), rhs.size());
  DimensionArray result = DimensionArray::repeating(1, rank);
  std::span<int64_t> out = result.makeMutableStorage();
  // Walk from the innermost dimension; a dimension a shape lacks counts as 1.
  for (std::size_t i = 0; i < rank; ++i) {
    const int64_t l = i < lhs.size() ? lhs[lhs.size() - 1 - i] : 1;
    const int64_t r = i < rhs.size() ? rhs[rhs.size() - 1 - i] : 1;
    int64_t extent;
    if (l == r || r == 1)
      extent = l;
    else if (l == 1)
      extent = r; // also when r is 0: an empty dimension stays empty
    else
      throw KernelError::invalidParameters(std::string(kernelName),
                                           "Cannot broadcast shapes " + formatIntList(lhs) +
                                               " and " + formatIntList(rhs));
    out[rank - 1 - i] = extent;
  }
  return result;
}

namespace {

[[noreturn]] void failLowerRank(std::span<const int64_t> shape,
                                std::span<const int64_t> targetShape) {
  throw TarselError::invalidValue("Cannot broadcast shape " + formatIntList(shape) +
                                  " to shape " + formatIntList(targetShape) + " of lower rank");
}

[[noreturn]] void failDimension(std::size_t dimension, int64_t extent) {
  throw TarselError::invalidValue("Cannot broadcast dim " + std::to_string(dimension) + " to " +
                                  std::to_string(extent));
}

/// The stride of target dimension i for a source of the given shape and
/// strides, right-aligned to a target of rank n.
inline int64_t stretchedStride(std::span<const int64_t> shape, std::span<const int64_t> strides,
                               std::span<const int64_t> targetShape, std::size_t i) {
  const std::size_t lead = targetShape.size() - shape.size();
  if (i < lead)
    return 0;
  const int64_t extent = shape[i - lead];
  if (extent == targetShape[i])
    return strides[i - lead];
  if (extent == 1)
    return 0;
  failDimension(i, targetShape[i]);
}

} // namespace

DimensionArray broadcastStrides(std::span<const int64_t> shape, std::span<const int64_t> strides,
                                std::span<const int64_t> targetShape) {
  if (targetShape.size() < shape.size())
    failLowerRank(shape, targetShape);
  if (strides.size() != shape.size())
    throw TarselError::invalidValue("shape and strides must have the same count");
  DimensionArray result = DimensionArray::repeating(0, targetShape.size());
  std::span<int64_t> out = result.makeMutableStorage();
  for (std::size_t i = 0; i < targetShape.size(); ++i)
    out[i] = stretchedStride(shape, strides, targetShape, i);
  return result;
}

NDArrayUnownedView broadcastView(const NDArrayUnownedView &view,
                                 std::span<const int64_t> targetShape) {
  DimensionArray strides = broadcastStrides(view.shape(), view.strides(), targetShape);
  checkTypedViewInterleave(view);
  NDArrayUnownedView stretched = NDArrayUnownedView::unchecked(
      view.storage(), view.scalarType(), DimensionArray(targetShape), std::move(strides),
      DimensionArray::repeating(1, targetShape.size()));
  stretched.setMultiStorageBox(view.multiStorageBox());
  return stretched;
}

namespace detail {

BroadcastLoopNest::BroadcastLoopNest(std::span<const NDArrayUnownedView *const> operands) {
  const std::span<const int64_t> target = operands[0]->shape();
  const std::size_t n = target.size();
  operandCount_ = operands.size();
  // Extents, one stride list per operand and the counters, each at least one
  // entry long so that a single element has a place.
  capacity_ = std::max<std::size_t>(n, 1);
  const std::size_t needed = (operandCount_ + 2) * capacity_;
  if (needed > inlineSize) {
    heap_ = std::make_unique<int64_t[]>(needed);
    data_ = heap_.get();
  }
  int64_t *extents = data_;
  auto strides = [&](std::size_t k) { return data_ + (k + 1) * capacity_; };

  for (std::size_t k = 1; k < operandCount_; ++k)
    if (operands[k]->rank() > static_cast<int64_t>(n))
      failLowerRank(operands[k]->shape(), target);

  // Every dimension is checked for every operand before anything is
  // dropped, so operands that do not fit are refused even when the output
  // is empty.
  std::size_t rank = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const int64_t extent = target[i];
    int64_t *column = nullptr;
    if (extent != 1) {
      column = data_ + rank; // the slot this dimension takes unless merged
    }
    for (std::size_t k = 0; k < operandCount_; ++k) {
      const int64_t stride =
          stretchedStride(operands[k]->shape(), operands[k]->strides(), target, i);
      if (column)
        strides(k)[rank] = stride;
    }
    if (extent == 0)
      isEmpty_ = true;
    if (!column)
      continue; // extent 1 moves no operand
    extents[rank] = extent;
    // Merge into the enclosing kept dimension when every operand steps
    // through the pair as through one dimension.
    bool merges = rank > 0;
    for (std::size_t k = 0; merges && k < operandCount_; ++k) {
      int64_t span;
      merges = !__builtin_mul_overflow(strides(k)[rank], extent, &span) &&
               strides(k)[rank - 1] == span;
    }
    if (merges) {
      extents[rank - 1] *= extent;
      for (std::size_t k = 0; k < operandCount_; ++k)
        strides(k)[rank - 1] = strides(k)[rank];
    } else {
      ++rank;
    }
  }
  if (rank == 0) {
    // A single element.
    extents[0] = 1;
    for (std::size_t k = 0; k < operandCount_; ++k)
      strides(k)[0] = 0;
    rank = 1;
  }
  rank_ = rank;
  std::fill_n(counters(), rank_, 0);
}

bool allDenseWithSameShape(std::span<const NDArrayUnownedView *const> operands) {
  const NDArrayUnownedView &out = *operands[0];
  for (const NDArrayUnownedView *operand : operands) {
    if (operand != &out && !intSpansEqual(operand->shape(), out.shape()))
      return false;
    if (!isContiguousLayout(operand->shape(), operand->strides()))
      return false;
  }
  return true;
}

} // namespace detail
} // namespace TarselRuntime
