#include "TarselRuntime/Kernel/IndexedAccess.h"

#include <string>

namespace TarselRuntime {

namespace detail {

void throwIndexRankMismatch(std::size_t indexCount, std::size_t rank) {
  throw TarselError::invalidValue("Index of rank " + std::to_string(indexCount) +
                                  " is not equal to tensor rank " + std::to_string(rank));
}

void throwIndexOutOfBounds(int64_t value, std::size_t dimension, int64_t extent) {
  throw TarselError::invalidValue("Index " + std::to_string(value) +
                                  " is out of bounds for dimension " + std::to_string(dimension) +
                                  " with size " + std::to_string(extent));
}

void throwSequenceTooLong() {
  throw TarselError::invalidValue(
      "copyElements was called with a sequence larger than number of elements in the view.");
}

void throwCollectionTooLong() {
  throw TarselError::invalidValue(
      "copyElements was called with a collection that had more elements");
}

} // namespace detail

int64_t spannedElementCount(std::span<const int64_t> shape, std::span<const int64_t> strides,
                            std::span<const int64_t> interleave) {
  const std::size_t rank = shape.size();
  if (rank == 0)
    return 1;
  if (strides.size() < rank || (!interleave.empty() && interleave.size() < rank))
    throw TarselError::invalidValue("Strides and interleave must have an entry per dimension of " +
                                    formatIntList(shape));
  for (int64_t extent : shape)
    if (extent == 0)
      return 0;
  int64_t count = 1;
  for (std::size_t d = 0; d < rank; ++d) {
    const int64_t factor = interleave.empty() ? 1 : interleave[d];
    if (factor < 1)
      throw TarselError::invalidValue("Interleave factor " + std::to_string(factor) +
                                      " of dimension " + std::to_string(d) +
                                      " must be at least 1.");
    count = checkedAdd(count, checkedMul(shape[d] / factor - 1, strides[d]));
  }
  return count;
}

} // namespace TarselRuntime
