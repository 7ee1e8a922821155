#pragma once
// The reduction loops. Each reduces an input view (any strides, every
// interleave factor 1) over a list of axes into a dense output run of the
// reduced shape. Per output element the reduced positions are combined in
// one fixed order, row-major over the input index, so results do not
// depend on the number of worker threads.
//
// Floating-point inputs take one of two loop shapes. A dense input reduced
// over consecutive axes takes the contiguous-run loop: each output is one
// ordered pass over its elements, several outputs at a time (vectorised
// across neighbouring outputs, or interleaved chains when each output's
// elements are adjacent). Every other input takes the strided walk, which
// visits the input once and updates one accumulator per output. The two
// differ on purpose where IEEE leaves room: max and min keep the bits of
// the first NaN met on the contiguous run but give the default quiet NaN
// on the strided walk, and treat +0 and −0 as equal in opposite ways.
//
// Integer inputs take the strided walk only, with wrapping sums and
// products.

#include "TarselRuntime/Arrays/NDArrayUnownedView.h"
#include "TarselRuntime/Kernels/Reduce/ReductionAxes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace TarselRuntime::Reduce {

/// float16, float32, float64 and bfloat16: sum, mean and product accumulate
/// in double precision (float32, float64) or single precision (float16,
/// bfloat16) and round once; max and min compare the (exactly widened)
/// values. An input without elements gives every output element the
/// kind's identity (0, 1, −∞, +∞) and mean the default quiet NaN (0/0).
void reduceFloatingPoint(ReductionKind kind, const NDArrayUnownedView &input, std::span<const int64_t> axes,
                         std::byte *output);

/// int8 … int64, uint8 … uint64 (sum, max, min, product; signed or
/// unsigned comparison by type, wrapping arithmetic) and, for any and all,
/// bytes of bool or uint8 (non-zero is true, the results are 0 or 1).
/// Every output element starts at the kind's identity.
void reduceIntegers(ReductionKind kind, const NDArrayUnownedView &input, std::span<const int64_t> axes,
                    std::byte *output);

/// Calls body(inputOffset, outputOffset) for every position of `shape` in
/// row-major order, with offsets Σ index × stride of each stride list.
template <class Body>
void forEachReducedPosition(std::span<const int64_t> shape, std::span<const int64_t> inputStrides,
                            std::span<const int64_t> outputStrides, Body &&body) {
  for (int64_t extent : shape)
    if (extent == 0)
      return;
  const std::size_t rank = shape.size();
  if (rank == 0) {
    body(int64_t(0), int64_t(0));
    return;
  }
  std::vector<int64_t> index(rank, 0);
  const int64_t n = shape[rank - 1], si = inputStrides[rank - 1], so = outputStrides[rank - 1];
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
        a += inputStrides[d];
        c += outputStrides[d];
        break;
      }
      a -= (shape[d] - 1) * inputStrides[d];
      c -= (shape[d] - 1) * outputStrides[d];
      index[d] = 0;
    }
  }
}

} // namespace TarselRuntime::Reduce
