#pragma once
// Free-standing operations that compute and check array layouts: default
// strides, storage extents, interleave expansion, contiguity, element offsets,
// bounds checks, contiguous-run walking and slicing.
//
// Shapes, strides and interleave factors are spans of signed 64-bit
// integers; strides count elements. Every product and sum is overflow-checked.
// A violated precondition throws TarselError(invalidValue) with its message.

#include "TarselNumerics/ScalarType.h"
#include "TarselRuntime/Arrays/DimensionArray.h"

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace TarselRuntime {

/// The single interleaved dimension of a layout and its factor.
struct InterleaveLayout {
  int64_t dimension;
  int64_t factor;
  friend bool operator==(const InterleaveLayout &, const InterleaveLayout &) = default;
};

/// Each non-negative extent must be a multiple of its factor; negative
/// extents (dynamic) and factors below 1 are skipped.
void checkShapeDivisibleByInterleave(std::span<const int64_t> shape,
                                     std::span<const int64_t> interleave);

struct PreferredStrides {
  DimensionArray strides;
  /// Elements the storage must hold, alignment padding included.
  int64_t elementCount;
};

/// Default strides of a layout with the given alignments (empty or rank + 1
/// entries, each at least 1) and interleave factors (rank entries, each at
/// least 1). Extents must be non-negative.
PreferredStrides preferredStrides(std::span<const int64_t> shape,
                                  std::span<const int64_t> alignments,
                                  std::span<const int64_t> interleave);

/// Row-major strides: the last stride is 1.
DimensionArray denseStrides(std::span<const int64_t> shape);

/// The one dimension whose factor is not 1, if any.
std::optional<InterleaveLayout> singleInterleavedDimension(std::span<const int64_t> interleave);

/// Per-dimension factors of an optional interleave layout.
DimensionArray interleaveFactors(const std::optional<InterleaveLayout> &layout, int64_t rank);

struct ShapeAndStrides {
  DimensionArray shape;
  DimensionArray strides;
};

/// The same element placement described without interleave.
ShapeAndStrides expandInterleave(std::span<const int64_t> shape, std::span<const int64_t> strides,
                                 std::span<const int64_t> interleave);

struct ByteRange {
  int64_t lowest; ///< first byte, relative to the origin; 0 or negative
  int64_t end;    ///< one past the last byte
};

/// The bytes a plain (non-interleaved) layout covers, relative to its origin
/// byte. Sub-byte element types are measured in packed bits.
ByteRange byteRange(std::span<const int64_t> shape, std::span<const int64_t> strides,
                    TarselNumerics::ScalarType scalarType);

/// Sum of index[i] * strides[i].
inline int64_t linearOffset(std::span<const int64_t> index, std::span<const int64_t> strides) {
  int64_t offset = 0;
  for (std::size_t i = 0; i < index.size(); ++i)
    offset += index[i] * strides[i];
  return offset;
}

/// The index must have one entry per dimension, each within its extent.
void checkIndexInBounds(std::span<const int64_t> index, std::span<const int64_t> shape);

/// Whether the strides are the dense row-major strides of the shape
/// (dimensions of extent 1 may have any stride).
bool isContiguousLayout(std::span<const int64_t> shape, std::span<const int64_t> strides);

/// The innermost dimension that breaks the dense row-major order, or none.
std::optional<int64_t> firstNonContiguousDimension(
    std::span<const int64_t> shape, std::span<const int64_t> strides,
    std::optional<std::span<const int64_t>> interleave = std::nullopt);

/// Number of elements of a contiguous layout; none when not contiguous.
std::optional<int64_t> contiguousElementCount(std::span<const int64_t> shape,
                                              std::span<const int64_t> strides);

struct OffsetRange {
  int64_t start;
  int64_t end;
  friend bool operator==(const OffsetRange &, const OffsetRange &) = default;
};

/// The next run [start, end) of consecutive element offsets of a strided
/// view, advancing the cursor past it. (0, 0) ends the walk.
OffsetRange contiguousRun(std::span<int64_t> cursor, std::span<const int64_t> shape,
                          std::span<const int64_t> strides);

/// A half-open range of indices.
struct IndexRange {
  int64_t lower;
  int64_t upper;
  friend bool operator==(const IndexRange &, const IndexRange &) = default;
};

/// A range that resolves itself against the extent of a dimension: bounded,
/// open at either end, or the whole dimension.
struct TensorRangeExpression {
  std::optional<int64_t> lower;
  std::optional<int64_t> upper;
  bool upperIsInclusive = false;

  static TensorRangeExpression all() { return {}; }
  static TensorRangeExpression range(int64_t lower, int64_t upper) { return {lower, upper}; }
  static TensorRangeExpression closed(int64_t lower, int64_t upper) { return {lower, upper, true}; }
  static TensorRangeExpression from(int64_t lower) { return {lower, std::nullopt}; }
  static TensorRangeExpression upTo(int64_t upper) { return {std::nullopt, upper}; }

  IndexRange relativeTo(IndexRange bounds) const;
};

/// One concrete range per expression, each within 0..<extent.
std::vector<IndexRange> resolveRanges(std::span<const TensorRangeExpression> expressions,
                                      std::span<const int64_t> shape);

/// Element offset of a slice's first element.
int64_t sliceOffset(std::span<const IndexRange> ranges, std::span<const int64_t> strides);

/// The shape with extent i replaced by the length of range i.
DimensionArray slicedShape(std::span<const int64_t> shape, std::span<const IndexRange> ranges);

} // namespace TarselRuntime
