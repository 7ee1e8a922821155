#include "TarselRuntime/Arrays/ElementOffsetSequence.h"

#include "TarselRuntime/Arrays/DimensionArray.h"
#include "TarselRuntime/Support/CheckedArithmetic.h"
#include "TarselRuntime/Support/TarselError.h"

#include <string>

namespace TarselRuntime {

namespace {
[[noreturn]] void fail(std::string message) { throw TarselError::invalidValue(std::move(message)); }

int64_t checkedAbs(int64_t v) { return v < 0 ? checkedSub(0, v) : v; }
} // namespace

ElementOffsetSequence::ElementOffsetSequence(std::span<const int64_t> shape,
                                             std::span<const int64_t> strides,
                                             std::span<const int64_t> interleave) {
  const std::size_t rank = shape.size();
  if (strides.size() != rank)
    fail("Strides " + formatIntList(strides) + " must have same number of elements as shape " +
         formatIntList(shape));
  if (!interleave.empty() && interleave.size() != rank)
    fail("Interleave " + formatIntList(interleave) +
         " must have same number of elements as shape " + formatIntList(shape));

  rank_ = static_cast<int64_t>(rank);
  if (rank == 0)
    return;
  buffer_ = std::make_unique_for_overwrite<int64_t[]>(5 * rank);
  int64_t *shapeOut = buffer_.get();
  int64_t *stridesOut = shapeOut + rank;
  int64_t *interleaveOut = stridesOut + rank;
  int64_t *passesOut = interleaveOut + rank;
  int64_t *counters = passesOut + rank;

  // Every delta and offset of the walk is bounded by this sum, so checking
  // it (twice over) here keeps next() free of overflow.
  int64_t bound = 0;
  for (std::size_t d = 0; d < rank; ++d) {
    const int64_t n = shape[d], s = strides[d];
    const int64_t k = interleave.empty() ? 1 : interleave[d];
    if (n < 0)
      fail("Dimension " + std::to_string(d) + " has negative length " + std::to_string(n) + ".");
    if (k < 1)
      fail("Interleave factor " + std::to_string(k) + " of dimension " + std::to_string(d) +
           " must be at least 1.");
    shapeOut[d] = n;
    stridesOut[d] = s;
    interleaveOut[d] = k;
    passesOut[d] = checkedMul(n, s) / k;
    counters[d] = 0;
    if (n == 0)
      isEmpty_ = true;
    if (k != 1 && interleavedDim_ < 0) {
      interleavedDim_ = static_cast<int64_t>(d);
      interleaveFactor_ = k;
    }
    bound = checkedAdd(bound, checkedAbs(checkedMul(n, s)));
    bound = checkedAdd(bound, checkedAdd(checkedAbs(s), checkedAdd(n, k)));
  }
  checkedMul(bound, 2);
}

} // namespace TarselRuntime
