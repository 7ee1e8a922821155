#pragma once
// A row-major walk over a shape that pairs the element offsets of two
// layouts, for loops that move or combine elements position by position.

#include <cstdint>
#include <span>
#include <vector>

namespace TarselRuntime {

/// Calls body(firstOffset, secondOffset) for every position of `shape` in
/// row-major order, with the offsets Σ index × stride of two stride lists
/// (any signs, 0 included).
template <class Body>
void forEachPositionPair(std::span<const int64_t> shape, std::span<const int64_t> firstStrides,
                            std::span<const int64_t> secondStrides, Body &&body) {
  for (int64_t extent : shape)
    if (extent == 0)
      return;
  const std::size_t rank = shape.size();
  if (rank == 0) {
    body(int64_t(0), int64_t(0));
    return;
  }
  std::vector<int64_t> index(rank, 0);
  const int64_t n = shape[rank - 1], si = firstStrides[rank - 1], so = secondStrides[rank - 1];
  int64_t a = 0, c = 0;
  while (true) {
    for (int64_t j = 0, x = a, y = c; j < n; ++j, x += si, y += so)
      body(x, y);
    std::size_t d = rank - 1;
    while (true) {
      if (d == 0)
        return;
      --d;
      if (++index[d] < shape[d]) {
        a += firstStrides[d];
        c += secondStrides[d];
        break;
      }
      a -= (shape[d] - 1) * firstStrides[d];
      c -= (shape[d] - 1) * secondStrides[d];
      index[d] = 0;
    }
  }
}

} // namespace TarselRuntime
