#include "TarselRuntime/Arrays/NDArrayRawView.h"

#include "TarselRuntime/Arrays/IndexScratchBuffer.h"
#include "TarselRuntime/Support/TarselError.h"

#include <string>

namespace TarselRuntime {

namespace {
NDArrayUnownedView viewOverBytes(std::byte *data, std::size_t size, int64_t byteOffset,
                                 ScalarType scalarType, std::span<const int64_t> shape,
                                 std::span<const int64_t> strides,
                                 const std::optional<InterleaveLayout> &interleaveLayout) {
  const DimensionArray interleave =
      interleaveFactors(interleaveLayout, static_cast<int64_t>(shape.size()));
  return NDArrayUnownedView(data, static_cast<int64_t>(size), byteOffset, scalarType, shape,
                            strides, interleave);
}
} // namespace

NDArrayRawView::NDArrayRawView(std::span<const std::byte> bytes, int64_t byteOffset,
                               ScalarType scalarType, std::span<const int64_t> shape,
                               std::span<const int64_t> strides,
                               std::optional<InterleaveLayout> interleaveLayout)
    : NDArrayViewBase(viewOverBytes(const_cast<std::byte *>(bytes.data()), bytes.size(),
                                    byteOffset, scalarType, shape, strides, interleaveLayout)) {}

NDArrayMutableRawView::NDArrayMutableRawView(std::span<std::byte> bytes, int64_t byteOffset,
                                             ScalarType scalarType,
                                             std::span<const int64_t> shape,
                                             std::span<const int64_t> strides,
                                             std::optional<InterleaveLayout> interleaveLayout)
    : NDArrayViewBase(viewOverBytes(bytes.data(), bytes.size(), byteOffset, scalarType, shape,
                                    strides, interleaveLayout)) {}

int64_t NDArrayMutableRawView::storageByteCount() const {
  const ByteRange range = view_.byteRange();
  return range.end - range.lowest;
}

ElementOffsetSequence
NDArrayRawView::broadcastOffsetIterator(std::span<const int64_t> targetShape) const {
  const std::span<const int64_t> shape = this->shape();
  const std::span<const int64_t> strides = this->strides();
  const std::span<const int64_t> interleave = this->interleave();
  const std::size_t n = targetShape.size(), r = shape.size();
  if (n < r)
    throw TarselError::invalidValue("Cannot broadcast shape " + formatIntList(shape) +
                                    " to shape " + formatIntList(targetShape) +
                                    " of lower rank");
  // Strides in the first n entries, interleave factors in the next n.
  IndexScratchBuffer scratch(0, static_cast<int64_t>(2 * n));
  std::span<int64_t> lists = scratch.mutableSpan();
  std::span<int64_t> targetStrides = lists.first(n);
  std::span<int64_t> targetInterleave = lists.subspan(n, n);
  const std::size_t lead = n - r;
  for (std::size_t i = 0; i < n; ++i) {
    targetStrides[i] = 0;
    targetInterleave[i] = 1;
    if (i < lead)
      continue;
    const std::size_t j = i - lead;
    targetInterleave[i] = interleave.empty() ? 1 : interleave[j];
    if (shape[j] == targetShape[i])
      targetStrides[i] = strides[j];
    else if (shape[j] != 1)
      throw TarselError::invalidValue("Cannot broadcast dim " + std::to_string(i) + " to " +
                                      std::to_string(targetShape[i]));
  }
  return makeOffsetIterator(targetShape, targetStrides, targetInterleave);
}

} // namespace TarselRuntime
