#include "TarselRuntime/Arrays/NDArrayUnownedView.h"

#include "TarselRuntime/Arrays/NDArrayDescriptor.h"
#include "TarselRuntime/Support/CheckedArithmetic.h"
#include "TarselRuntime/Support/TarselError.h"

#include <algorithm>
#include <string>

namespace TarselRuntime {

namespace {
[[noreturn]] void fail(std::string message) { throw TarselError::invalidValue(std::move(message)); }
} // namespace

ByteRange layoutByteRange(std::span<const int64_t> shape, std::span<const int64_t> strides,
                          std::span<const int64_t> interleave, ScalarType scalarType) {
  if (interleave.empty())
    return TarselRuntime::byteRange(shape, strides, scalarType);
  ShapeAndStrides plain = expandInterleave(shape, strides, interleave);
  return TarselRuntime::byteRange(plain.shape, plain.strides, scalarType);
}

NDArrayUnownedView::NDArrayUnownedView(std::byte *baseAddress, int64_t storageByteCount,
                                       int64_t byteOffset, ScalarType scalarType,
                                       std::span<const int64_t> shape,
                                       std::span<const int64_t> strides,
                                       std::span<const int64_t> interleave)
    : storage_{baseAddress, byteOffset}, shape_(shape), scalarType_(scalarType) {
  const std::size_t rank = shape.size();
  interleave_ = interleave.empty() ? DimensionArray::repeating(1, rank) : DimensionArray(interleave);
  if (interleave_.size() != rank)
    fail("Interleave " + formatIntList(interleave_) +
         " must have same number of elements as shape " + formatIntList(shape));
  checkShapeDivisibleByInterleave(shape, interleave_);
  // Negative extents have no elements to place and factors below 1 cannot
  // group any; both would derail the offset arithmetic below.
  for (std::size_t i = 0; i < rank; ++i) {
    if (shape[i] < 0)
      fail("Dimension " + std::to_string(i) + " has negative length " + std::to_string(shape[i]) +
           ".");
    if (interleave_[i] < 1)
      fail("Interleave factor " + std::to_string(interleave_[i]) + " of dimension " +
           std::to_string(i) + " must be at least 1.");
  }
  strides_ = strides.empty() ? preferredStrides(shape, {}, interleave_).strides
                             : DimensionArray(strides);
  if (strides_.size() != rank)
    fail("Strides " + formatIntList(strides_) + " must have same number of elements as shape " +
         formatIntList(shape));

  const ByteRange range = layoutByteRange(shape_, strides_, interleave_, scalarType);
  if (checkedAdd(byteOffset, range.end) > storageByteCount)
    fail("Storage of size " + std::to_string(storageByteCount) +
         " is too small for layout of shape: " + formatIntList(shape_) +
         " and strides: " + formatIntList(strides_));
  if (checkedAdd(byteOffset, range.lowest) < 0)
    fail("Min offset of shape: " + formatIntList(shape_) + " and strides: " +
         formatIntList(strides_) + " goes extends before the start of the storage");
}

int64_t NDArrayUnownedView::scalarCount() const { return checkedProduct(shape_); }

bool NDArrayUnownedView::hasTrivialInterleave() const {
  return std::all_of(interleave_.begin(), interleave_.end(), [](int64_t k) { return k == 1; });
}

bool NDArrayUnownedView::isContiguous() const {
  return hasTrivialInterleave() && isContiguousLayout(shape_, strides_);
}

std::optional<std::span<std::byte>> NDArrayUnownedView::contiguousElements() const {
  if (!isContiguous())
    return std::nullopt;
  const int64_t bytes = packedByteCount(scalarCount(), TarselNumerics::bitCount(scalarType_));
  std::byte *start = startAddress();
  if (!start)
    return std::span<std::byte>();
  return std::span<std::byte>(start, static_cast<std::size_t>(bytes));
}

ByteRange NDArrayUnownedView::byteRange() const {
  return layoutByteRange(shape_, strides_, interleave_, scalarType_);
}

std::span<std::byte> NDArrayUnownedView::byteSpan() const {
  const ByteRange range = byteRange();
  if (range.lowest != 0)
    fail("Can't make buffer over ndArray with negative strides. Use pointer directly");
  std::byte *start = startAddress();
  if (!start)
    return {};
  return {start, static_cast<std::size_t>(range.end)};
}

NDArrayDescriptor NDArrayUnownedView::descriptor() const {
  std::vector<int64_t> interleave = interleave_.empty()
                                        ? std::vector<int64_t>(shape_.size(), 1)
                                        : interleave_.toVector();
  return NDArrayDescriptor(scalarType_, shape_.toVector(), {}, std::move(interleave),
                           identityOrdering(shape_.size()));
}

} // namespace TarselRuntime
