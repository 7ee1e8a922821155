#pragma once
// The scalar loop of the batched matrix product, one template for every
// supported element type: batch, row i, inner index j, column k, with
// out[i][k] = out[i][k] + x[i][j] · y[j][k] by the element rules of
// TarselNumerics/MatmulRules.h. Each output row is cleared to +0 first and
// then accumulates its products in the order j = 0 … K−1. The innermost loop
// walks one row of y and of the output, so with unit column strides the
// compiler vectorises it across columns; that changes no result, since every
// column has its own multiply and add.
//
// Rows of all batches are split across threads; a row is never split.

#include "TarselNumerics/MatmulRules.h"
#include "TarselRuntime/Kernels/Matmul/MatmulProblem.h"
#include "TarselRuntime/Support/ParallelFor.h"

#include <algorithm>
#include <cstdint>

namespace TarselRuntime::Matmul {

template <class T> void batchMatmulKernelRows(const MatmulProblem &problem, int64_t firstRow, int64_t lastRow) {
  const T *x = reinterpret_cast<const T *>(problem.x);
  const T *y = reinterpret_cast<const T *>(problem.y);
  T *out = reinterpret_cast<T *>(problem.out);
  const int64_t m = problem.m, k = problem.k, n = problem.n;
  const int64_t xRow = problem.xRow, xColumn = problem.xColumn;
  const int64_t yRow = problem.yRow, yColumn = problem.yColumn;
  const int64_t outRow = problem.outRow, outColumn = problem.outColumn;
  int64_t row = firstRow;
  while (row < lastRow) {
    const int64_t batch = row / m;
    const BatchOffsets offsets = batchOffsets(problem, batch);
    const int64_t batchEnd = std::min(lastRow, (batch + 1) * m);
    for (; row < batchEnd; ++row) {
      const int64_t i = row - batch * m;
      const T *xi = x + offsets.x + i * xRow;
      T *oi = out + offsets.out + i * outRow;
      for (int64_t c = 0; c < n; ++c)
        oi[c * outColumn] = T{};
      for (int64_t j = 0; j < k; ++j) {
        const T a = xi[j * xColumn];
        const T *yj = y + offsets.y + j * yRow;
        if (yColumn == 1 && outColumn == 1) {
          for (int64_t c = 0; c < n; ++c)
            oi[c] = TarselNumerics::Matmul::multiplyAdd(oi[c], a, yj[c]);
        } else {
          for (int64_t c = 0; c < n; ++c)
            oi[c * outColumn] = TarselNumerics::Matmul::multiplyAdd(oi[c * outColumn], a, yj[c * yColumn]);
        }
      }
    }
  }
}

/// The whole problem, its rows split across threads.
template <class T> void batchMatmulKernel(const MatmulProblem &problem) {
  const int64_t rows = problem.batchCount() * problem.m;
  if (rows == 0 || problem.n == 0)
    return;
  // Work per row, counted as the bytes of y it walks plus its own output row.
  const int64_t bytesPerRow = (problem.k + 1) * problem.n * int64_t(sizeof(T));
  parallelForBytes(rows, bytesPerRow,
                   [&](int64_t first, int64_t last) { batchMatmulKernelRows<T>(problem, first, last); });
}

} // namespace TarselRuntime::Matmul
