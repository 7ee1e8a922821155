#pragma once
// One batched matrix product after broadcasting, as the per-type loops see
// it: out[p] = x[p] · y[p] for every batch index p of the output's batch
// shape, x[p] an M × K matrix, y[p] a K × N matrix and out[p] M × N. Every
// matrix is reached through element strides (rows and columns), every batch
// through one element offset per operand, so broadcast batches (stride 0),
// transposed or sliced matrices and strided outputs need no copy.
//
// Each output element starts at +0 and adds its K products in the order
// j = 0 … K−1, one multiply and one add per step, each rounded in the
// element type's arithmetic (TarselNumerics/MatmulRules.h). The loops split
// the work only over output rows, never inside one sum, so the bits do not
// depend on the number of threads or on the loop chosen.

#include "TarselNumerics/ScalarType.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace TarselRuntime::Matmul {

struct MatmulProblem {
  /// First elements of x, y and the output, aligned for the element type.
  const std::byte *x = nullptr;
  const std::byte *y = nullptr;
  std::byte *out = nullptr;
  int64_t m = 0, k = 0, n = 0;
  /// Element strides of the two matrix dimensions (row, column).
  int64_t xRow = 0, xColumn = 0, yRow = 0, yColumn = 0, outRow = 0, outColumn = 0;
  /// The output's batch shape and each operand's element stride per batch
  /// dimension (0 where a batch is broadcast); empty for one matrix.
  std::span<const int64_t> batchShape;
  std::span<const int64_t> xBatchStrides, yBatchStrides, outBatchStrides;

  /// Number of batches (the product of the batch shape).
  int64_t batchCount() const {
    int64_t count = 1;
    for (const int64_t extent : batchShape)
      count *= extent;
    return count;
  }
};

/// Element offsets of batch `p` (row-major over the batch shape, the last
/// dimension fastest) in x, y and the output.
struct BatchOffsets {
  int64_t x = 0, y = 0, out = 0;
};

inline BatchOffsets batchOffsets(const MatmulProblem &problem, int64_t p) {
  BatchOffsets offsets;
  for (std::size_t d = problem.batchShape.size(); d-- > 0;) {
    const int64_t extent = problem.batchShape[d];
    const int64_t c = p % extent;
    p /= extent;
    offsets.x += c * problem.xBatchStrides[d];
    offsets.y += c * problem.yBatchStrides[d];
    offsets.out += c * problem.outBatchStrides[d];
  }
  return offsets;
}

/// Computes every output element of a problem.
using MatmulLoop = void (*)(const MatmulProblem &problem);

/// Which loops a call may use; every choice gives the same bits.
enum class LoopChoice : uint8_t {
  /// The widest tiled loop this processor runs for the type (AVX-512, then
  /// AVX2 with F16C), else the scalar loop.
  best,
  /// The AVX2 tiled loop where the processor runs it, else the scalar loop.
  avx2,
  /// The scalar loop.
  scalar,
};

/// The loop of a scalar type, tiled for float32, float64, float16 and
/// bfloat16 as `choice` allows; null for the types the kernel does not
/// support.
MatmulLoop matmulLoop(TarselNumerics::ScalarType type, LoopChoice choice = LoopChoice::best);

} // namespace TarselRuntime::Matmul
