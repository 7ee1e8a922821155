#include "TarselRuntime/Kernel/Broadcast.h"

#include "TarselRuntime/Arrays/LayoutIndexing.h"
#include "TarselRuntime/Support/CheckedArithmetic.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

[[noreturn]] void failLowerRank(std::string_view kernelName, std::span<const int64_t> shape,
                                std::span<const int64_t> targetShape) {
  throw KernelError::invalidParameters(std::string(kernelName),
                                       "Cannot broadcast shape " + formatIntList(shape) +
                                           " to shape " + formatIntList(targetShape) +
                                           " of lower rank");
}

[[noreturn]] void failDimension(std::string_view kernelName, std::size_t dimension,
                                int64_t extent) {
  throw KernelError::invalidParameters(std::string(kernelName),
                                       "Cannot broadcast dim " + std::to_string(dimension) +
                                           " to " + std::to_string(extent));
}

/// The stride of target dimension i for a source of the given shape and
/// strides, right-aligned to a target of rank n; none when the dimension is
/// neither equal nor 1.
inline std::optional<int64_t> stretchedStrideIfFits(std::span<const int64_t> shape,
                                                    std::span<const int64_t> strides,
                                                    std::span<const int64_t> targetShape,
                                                    std::size_t i) {
  const std::size_t lead = targetShape.size() - shape.size();
  if (i < lead)
    return 0;
  const int64_t extent = shape[i - lead];
  if (extent == targetShape[i])
    return strides[i - lead];
  if (extent == 1)
    return 0;
  return std::nullopt;
}

inline int64_t stretchedStride(std::string_view kernelName, std::span<const int64_t> shape,
                               std::span<const int64_t> strides,
                               std::span<const int64_t> targetShape, std::size_t i) {
  if (const std::optional<int64_t> stride = stretchedStrideIfFits(shape, strides, targetShape, i))
    return *stride;
  failDimension(kernelName, i, targetShape[i]);
}

} // namespace

DimensionArray broadcastStrides(std::string_view kernelName, std::span<const int64_t> shape,
                                std::span<const int64_t> strides,
                                std::span<const int64_t> targetShape) {
  if (targetShape.size() < shape.size())
    failLowerRank(kernelName, shape, targetShape);
  if (strides.size() != shape.size())
    throw KernelError::invalidParameters(std::string(kernelName),
                                         "shape and strides must have the same count");
  DimensionArray result = DimensionArray::repeating(0, targetShape.size());
  std::span<int64_t> out = result.makeMutableStorage();
  for (std::size_t i = 0; i < targetShape.size(); ++i)
    out[i] = stretchedStride(kernelName, shape, strides, targetShape, i);
  return result;
}

NDArrayUnownedView broadcastView(std::string_view kernelName, const NDArrayUnownedView &view,
                                 std::span<const int64_t> targetShape) {
  DimensionArray strides = broadcastStrides(kernelName, view.shape(), view.strides(), targetShape);
  checkTypedViewInterleave(kernelName, view);
  NDArrayUnownedView stretched = NDArrayUnownedView::unchecked(
      view.storage(), view.scalarType(), DimensionArray(targetShape), std::move(strides),
      DimensionArray::repeating(1, targetShape.size()));
  stretched.setMultiStorageBox(view.multiStorageBox());
  return stretched;
}

namespace detail {

BroadcastLoopNest::BroadcastLoopNest(std::string_view kernelName,
                                     std::span<const NDArrayUnownedView *const> operands) {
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
      failLowerRank(kernelName, operands[k]->shape(), target);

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
          stretchedStride(kernelName, operands[k]->shape(), operands[k]->strides(), target, i);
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

namespace {

/// The absolute bytes [first, end) that a non-empty view's elements cover.
std::pair<const std::byte *, const std::byte *> coveredBytes(const NDArrayUnownedView &view) {
  const ByteRange range = view.byteRange();
  const std::byte *start = view.startAddress();
  return {start + range.lowest, start + range.end};
}

bool isEmptyOrWithoutStorage(const NDArrayUnownedView &view) {
  if (!view.startAddress())
    return true;
  for (int64_t extent : view.shape())
    if (extent == 0)
      return true;
  return false;
}

/// Whether no two elements of the view share a position: sorted by stride,
/// every dimension's stride steps past everything the finer dimensions
/// reach. (A sufficient test; views it doubts count as self-overlapping.)
bool hasDistinctElements(const NDArrayUnownedView &view) {
  std::array<std::pair<int64_t, int64_t>, 16> inlineDims;
  std::vector<std::pair<int64_t, int64_t>> heapDims;
  std::span<std::pair<int64_t, int64_t>> dims;
  if (view.shape().size() <= inlineDims.size()) {
    dims = std::span(inlineDims).first(view.shape().size());
  } else {
    heapDims.resize(view.shape().size());
    dims = heapDims;
  }
  std::size_t count = 0;
  for (std::size_t i = 0; i < view.shape().size(); ++i) {
    if (view.shape()[i] <= 1)
      continue;
    const int64_t stride = view.strides()[i];
    if (stride == 0 || stride == std::numeric_limits<int64_t>::min())
      return false;
    dims[count++] = {stride < 0 ? -stride : stride, view.shape()[i]};
  }
  std::sort(dims.begin(), dims.begin() + static_cast<std::ptrdiff_t>(count));
  int64_t reach = 0; // the largest offset the finer dimensions reach
  for (std::size_t k = 0; k < count; ++k) {
    const auto [stride, extent] = dims[k];
    if (stride <= reach)
      return false;
    int64_t span;
    if (__builtin_mul_overflow(stride, extent - 1, &span) ||
        __builtin_add_overflow(reach, span, &reach))
      return false;
  }
  return true;
}

/// Copies the elements of a non-empty view, in row-major order, into the
/// dense run at `dense` (any strides, negative ones included; packed
/// elements through the bit-packing accessors).
void copyToDenseRun(const NDArrayUnownedView &view, std::byte *dense) {
  const ScalarType type = view.scalarType();
  const int bits = TarselNumerics::bitCount(type);
  const bool packed = TarselNumerics::isSubByte(type);
  const bool isSigned = TarselNumerics::isSignedInteger(type);
  const auto bytes = static_cast<std::size_t>(bits / 8);
  const std::byte *start = view.startAddress();
  const std::span<const int64_t> shape = view.shape();
  const std::span<const int64_t> strides = view.strides();
  const std::size_t rank = shape.size();
  std::vector<int64_t> index(rank, 0);
  const int64_t count = view.scalarCount();
  int64_t offset = 0;
  for (int64_t k = 0; k < count; ++k) {
    if (packed)
      detail::storePackedElementUnchecked(
          dense, k, bits, detail::loadPackedElementUnchecked(start, offset, bits, isSigned));
    else
      std::memcpy(dense + static_cast<std::size_t>(k) * bytes, start + offset * int64_t(bytes),
                  bytes);
    for (std::size_t d = rank; d-- > 0;) {
      if (++index[d] < shape[d]) {
        offset += strides[d];
        break;
      }
      index[d] = 0;
      offset -= strides[d] * (shape[d] - 1);
    }
  }
}

} // namespace

bool needsSeparateCopy(const NDArrayUnownedView &output, const NDArrayUnownedView &input) {
  if (isEmptyOrWithoutStorage(output) || isEmptyOrWithoutStorage(input))
    return false;
  const auto [outFirst, outEnd] = coveredBytes(output);
  const auto [inFirst, inEnd] = coveredBytes(input);
  const std::less<const std::byte *> before;
  if (!before(inFirst, outEnd) || !before(outFirst, inEnd))
    return false; // separate bytes
  // Overlapping: harmless only when the input is the output's own elements.
  if (input.startAddress() != output.startAddress() ||
      TarselNumerics::bitCount(input.scalarType()) != TarselNumerics::bitCount(output.scalarType()))
    return true;
  if (input.rank() > output.rank())
    return false; // refused by the driver
  if (!hasDistinctElements(output))
    return true;
  const std::span<const int64_t> target = output.shape();
  for (std::size_t i = 0; i < target.size(); ++i) {
    const std::optional<int64_t> stride =
        stretchedStrideIfFits(input.shape(), input.strides(), target, i);
    if (!stride)
      return false; // refused by the driver
    if (target[i] == 1)
      continue; // a single position: the stride plays no part
    if (*stride != output.strides()[i])
      return true;
  }
  return false;
}

NDArrayUnownedView InputCopies::separated(const NDArrayUnownedView &output,
                                          const NDArrayUnownedView &input) {
  if (!needsSeparateCopy(output, input))
    return input;
  const ScalarType type = input.scalarType();
  const int64_t bits = checkedMul(input.scalarCount(), int64_t(TarselNumerics::bitCount(type)));
  const int64_t size = bits / 8 + (bits % 8 != 0 ? 1 : 0);
  // operator new aligns the block for every element type.
  blocks_.push_back(std::make_unique<std::byte[]>(static_cast<std::size_t>(size)));
  std::byte *block = blocks_.back().get();
  copyToDenseRun(input, block);
  return NDArrayUnownedView(block, size, 0, type, input.shape());
}

} // namespace detail
} // namespace TarselRuntime
