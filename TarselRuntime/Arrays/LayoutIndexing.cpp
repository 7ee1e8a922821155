#include "TarselRuntime/Arrays/LayoutIndexing.h"

#include "TarselRuntime/Support/CheckedArithmetic.h"
#include "TarselRuntime/Support/TarselError.h"

#include <string>

namespace TarselRuntime {

namespace {
[[noreturn]] void fail(std::string message) { throw TarselError::invalidValue(std::move(message)); }
} // namespace

void checkShapeDivisibleByInterleave(std::span<const int64_t> shape,
                                     std::span<const int64_t> interleave) {
  if (interleave.size() < shape.size())
    fail("Interleave " + formatIntList(interleave) +
         " must have same number of elements as shape " + formatIntList(shape));
  for (std::size_t i = 0; i < shape.size(); ++i) {
    int64_t d = shape[i], k = interleave[i];
    if (d >= 0 && k >= 1 && d % k != 0)
      fail("Dimension " + std::to_string(i) + " length " + std::to_string(d) +
           " not divisible by interleave " + std::to_string(k) + " is unsupported.");
  }
}

PreferredStrides preferredStrides(std::span<const int64_t> shape,
                                  std::span<const int64_t> alignments,
                                  std::span<const int64_t> interleave) {
  const std::size_t n = shape.size();
  if (!alignments.empty() && alignments.size() != n + 1)
    fail("alignments must be empty or have rank + 1 (" + std::to_string(n + 1) + ") elements");
  if (interleave.size() != n)
    fail("interleave must have rank (" + std::to_string(n) + ") elements");
  // Factors and alignments below 1 would divide by zero or produce
  // meaningless strides; negative extents have no storage.
  for (std::size_t i = 0; i < alignments.size(); ++i)
    if (alignments[i] < 1)
      fail("Alignment " + std::to_string(alignments[i]) + " at position " + std::to_string(i) +
           " must be at least 1.");
  for (std::size_t i = 0; i < n; ++i) {
    if (interleave[i] < 1)
      fail("Interleave factor " + std::to_string(interleave[i]) + " of dimension " +
           std::to_string(i) + " must be at least 1.");
    if (shape[i] < 0)
      fail("Dimension " + std::to_string(i) + " has negative length " + std::to_string(shape[i]) +
           ".");
  }
  auto align = [&](std::size_t i) -> int64_t { return alignments.empty() ? 1 : alignments[i]; };
  auto roundUp = [](int64_t v, int64_t a) { return checkedMul(ceilDiv(v, a), a); };

  if (n == 0)
    return {DimensionArray(), roundUp(1, align(0))};
  if (checkedProduct(shape) == 0)
    return {DimensionArray::repeating(0, n), 0};

  std::vector<int64_t> strides(n);
  int64_t v = checkedProduct(interleave);
  int64_t m = 1;
  for (std::size_t i = n + 1; i-- > 0;) {
    v = roundUp(checkedMul(v, m), align(i));
    if (i == 0)
      return {DimensionArray(strides), v};
    strides[i - 1] = v;
    m = shape[i - 1] / interleave[i - 1];
  }
  return {DimensionArray(strides), v}; // not reached
}

DimensionArray denseStrides(std::span<const int64_t> shape) {
  std::vector<int64_t> strides(shape.size());
  int64_t s = 1;
  for (std::size_t i = shape.size(); i-- > 0;) {
    strides[i] = s;
    s = checkedMul(s, shape[i]);
  }
  return DimensionArray(strides);
}

std::optional<InterleaveLayout> singleInterleavedDimension(std::span<const int64_t> interleave) {
  std::optional<InterleaveLayout> found;
  for (std::size_t i = 0; i < interleave.size(); ++i) {
    if (interleave[i] == 1)
      continue;
    if (found)
      fail("Found ndArray with multiple interleaved dimensions which is not supported " +
           formatIntList(interleave));
    found = InterleaveLayout{static_cast<int64_t>(i), interleave[i]};
  }
  return found;
}

DimensionArray interleaveFactors(const std::optional<InterleaveLayout> &layout, int64_t rank) {
  DimensionArray factors = DimensionArray::repeating(1, static_cast<std::size_t>(rank));
  if (!layout)
    return factors;
  if (layout->dimension < 0 || layout->dimension >= rank)
    fail("Interleaved dimension " + std::to_string(layout->dimension) +
         " out of range for rank " + std::to_string(rank));
  if (layout->factor < 1)
    fail("Interleaved dimension factor must be greater than 0, got " +
         std::to_string(layout->factor));
  factors.makeMutableStorage()[static_cast<std::size_t>(layout->dimension)] = layout->factor;
  return factors;
}

ShapeAndStrides expandInterleave(std::span<const int64_t> shape, std::span<const int64_t> strides,
                                 std::span<const int64_t> interleave) {
  std::optional<InterleaveLayout> il = singleInterleavedDimension(interleave);
  if (!il)
    return {DimensionArray(shape), DimensionArray(strides)};
  if (strides.size() != shape.size())
    fail("Strides " + formatIntList(strides) + " must have same number of elements as shape " +
         formatIntList(shape));
  if (il->dimension >= static_cast<int64_t>(shape.size()))
    fail("Interleaved dimension " + std::to_string(il->dimension) + " out of range for rank " +
         std::to_string(shape.size()));
  if (il->factor < 1)
    fail("Interleaved dimension factor must be greater than 0, got " + std::to_string(il->factor));
  const auto t = static_cast<std::size_t>(il->dimension);
  const int64_t groups = shape[t] / il->factor;
  if (groups != 1) {
    std::vector<int64_t> newShape(shape.begin(), shape.end());
    std::vector<int64_t> newStrides(strides.begin(), strides.end());
    newShape[t] = groups;
    newShape.push_back(il->factor);
    newStrides.push_back(1);
    return {DimensionArray(newShape), DimensionArray(newStrides)};
  }
  DimensionArray newStrides(strides);
  newStrides.makeMutableStorage()[t] = 1;
  return {DimensionArray(shape), newStrides};
}

ByteRange byteRange(std::span<const int64_t> shape, std::span<const int64_t> strides,
                    TarselNumerics::ScalarType scalarType) {
  if (shape.size() != strides.size())
    fail("shape and strides must have the same count");
  for (int64_t d : shape)
    if (d == 0)
      return {0, 0};
  int64_t lo = 0, hi = 0;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    int64_t reach = checkedMul(shape[i] - 1, strides[i]);
    if (strides[i] < 0)
      lo = checkedAdd(lo, reach);
    else
      hi = checkedAdd(hi, reach);
  }
  hi = checkedAdd(hi, 1);
  const int64_t bits = TarselNumerics::bitCount(scalarType);
  return {floorDiv(checkedMul(lo, bits), 8), ceilDiv(checkedMul(hi, bits), 8)};
}

void checkIndexInBounds(std::span<const int64_t> index, std::span<const int64_t> shape) {
  if (index.size() != shape.size())
    fail("Index of rank " + std::to_string(index.size()) + " is not equal to tensor rank " +
         std::to_string(shape.size()));
  for (std::size_t i = 0; i < index.size(); ++i)
    if (index[i] < 0 || index[i] >= shape[i])
      fail("Index " + std::to_string(index[i]) + " is out of bounds for dimension " +
           std::to_string(i) + " with size " + std::to_string(shape[i]));
}

bool isContiguousLayout(std::span<const int64_t> shape, std::span<const int64_t> strides) {
  if (shape.empty())
    return true;
  for (int64_t d : shape)
    if (d == 0)
      return true;
  if (strides.size() != shape.size())
    return false;
  int64_t expected = 1;
  for (std::size_t i = shape.size(); i-- > 0;) {
    if (strides[i] != expected && shape[i] != 1)
      return false;
    expected = checkedMul(expected, shape[i]);
  }
  return true;
}

std::optional<int64_t> firstNonContiguousDimension(
    std::span<const int64_t> shape, std::span<const int64_t> strides,
    std::optional<std::span<const int64_t>> interleave) {
  if (interleave)
    for (int64_t k : *interleave)
      if (k != 1)
        return 0;
  int64_t expected = 1;
  for (std::size_t i = shape.size(); i-- > 0;) {
    if (shape[i] < 2)
      continue;
    if (strides[i] != expected)
      return static_cast<int64_t>(i);
    expected = checkedMul(expected, shape[i]);
  }
  return std::nullopt;
}

std::optional<int64_t> contiguousElementCount(std::span<const int64_t> shape,
                                              std::span<const int64_t> strides) {
  if (!isContiguousLayout(shape, strides))
    return std::nullopt;
  return checkedProduct(shape);
}

OffsetRange contiguousRun(std::span<int64_t> cursor, std::span<const int64_t> shape,
                          std::span<const int64_t> strides) {
  if (cursor.empty() || shape.empty() || cursor.size() != shape.size() ||
      strides.size() != shape.size())
    fail("Index of rank " + std::to_string(cursor.size()) + " is not equal to tensor rank " +
         std::to_string(shape.size()));
  if (cursor[0] == shape[0])
    return {0, 0};
  checkIndexInBounds(cursor, shape);
  const int64_t start = linearOffset(cursor, strides);
  std::optional<int64_t> broken = firstNonContiguousDimension(shape, strides);
  if (!broken) {
    cursor[0] = shape[0];
    for (std::size_t j = 1; j < cursor.size(); ++j)
      cursor[j] = 0;
    return {start, start + checkedProduct(shape)};
  }
  const auto t = static_cast<std::size_t>(*broken);
  for (std::size_t j = t + 1; j < cursor.size(); ++j)
    cursor[j] = shape[j] - 1;
  const int64_t end = linearOffset(cursor, strides) + 1;
  std::size_t d = t;
  while (d > 0 && cursor[d] == shape[d] - 1) {
    cursor[d] = 0;
    --d;
  }
  ++cursor[d];
  for (std::size_t j = t + 1; j < cursor.size(); ++j)
    cursor[j] = 0;
  return {start, end};
}

IndexRange TensorRangeExpression::relativeTo(IndexRange bounds) const {
  int64_t lo = lower.value_or(bounds.lower);
  int64_t hi = upper ? (upperIsInclusive ? checkedAdd(*upper, 1) : *upper) : bounds.upper;
  return {lo, hi};
}

std::vector<IndexRange> resolveRanges(std::span<const TensorRangeExpression> expressions,
                                      std::span<const int64_t> shape) {
  if (expressions.size() > shape.size())
    fail("Rank mismatch: " + std::to_string(expressions.size()) +
         " must be less than or equal to " + std::to_string(shape.size()));
  std::vector<IndexRange> ranges;
  ranges.reserve(expressions.size());
  for (std::size_t i = 0; i < expressions.size(); ++i) {
    IndexRange r = expressions[i].relativeTo({0, shape[i]});
    if (r.lower < 0 || r.upper > shape[i] || r.lower > r.upper)
      fail("Converted TensorRangeExpression was " + std::to_string(r.lower) + "..<" +
           std::to_string(r.upper) + " but must be within bounds 0..<" +
           std::to_string(shape[i]));
    ranges.push_back(r);
  }
  return ranges;
}

int64_t sliceOffset(std::span<const IndexRange> ranges, std::span<const int64_t> strides) {
  int64_t offset = 0;
  for (std::size_t i = 0; i < ranges.size(); ++i)
    offset = checkedAdd(offset, checkedMul(ranges[i].lower, strides[i]));
  return offset;
}

DimensionArray slicedShape(std::span<const int64_t> shape, std::span<const IndexRange> ranges) {
  DimensionArray result(shape);
  std::span<int64_t> extents = result.makeMutableStorage();
  for (std::size_t i = 0; i < ranges.size() && i < extents.size(); ++i)
    extents[i] = ranges[i].upper - ranges[i].lower;
  return result;
}

} // namespace TarselRuntime
