#pragma once
// Shared helpers of the comparison, where and not tests: the op program,
// calls in both modes, and row-major element positions of strided arrays.

#include "tests/unit/TarselKernels/KernelTestSupport.h"

#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

namespace CompareTests {

using namespace KernelTests;
using Bytes = std::vector<std::byte>;
using TarselRuntime::SharedNDArray;

inline const OpProgram &ops() {
  static const OpProgram program =
      programWithOps({"tarsel.equal", "tarsel.not_equal", "tarsel.greater", "tarsel.decomposable.broadcasting_equal",
                      "tarsel.decomposable.broadcasting_not_equal", "tarsel.decomposable.broadcasting_greater",
                      "tarsel.where", "tarsel.not"});
  return program;
}

inline constexpr Mode bothModes[] = {Mode::fast, Mode::reference};

inline int64_t elementCount(const std::vector<int64_t> &shape) {
  return std::accumulate(shape.begin(), shape.end(), int64_t(1), std::multiplies<>());
}

inline std::vector<int64_t> denseStrides(const std::vector<int64_t> &shape) {
  std::vector<int64_t> strides(shape.size(), 1);
  for (std::size_t d = shape.size(); d-- > 1;)
    strides[d - 1] = strides[d] * shape[d];
  return strides;
}

/// Element offsets (in elements) of a strided array in row-major order.
inline std::vector<int64_t> rowMajorOffsets(const std::vector<int64_t> &shape, std::vector<int64_t> strides) {
  if (strides.empty())
    strides = denseStrides(shape);
  std::vector<int64_t> offsets, index(shape.size(), 0);
  for (int64_t k = 0; k < elementCount(shape); ++k) {
    int64_t offset = 0;
    for (std::size_t d = 0; d < index.size(); ++d)
      offset += index[d] * strides[d];
    offsets.push_back(offset);
    for (std::size_t d = index.size(); d-- > 0;) {
      if (++index[d] < shape[d])
        break;
      index[d] = 0;
    }
  }
  return offsets;
}

/// Bytes of a deterministic pseudo-random pattern.
inline Bytes randomBytes(std::size_t n, uint32_t seed) {
  Bytes out(n);
  uint32_t x = seed * 2654435761u + 12345u;
  for (std::byte &b : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = std::byte(x >> 3);
  }
  return out;
}

} // namespace CompareTests
