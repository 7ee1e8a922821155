#pragma once
// Row walks of two-input elementwise kernels, beside broadcastElementwise:
// the kernel supplies a row function that computes one run of elements
// along the innermost dimension, and the walk places the rows.
//
// The operands are already stretched to the output's shape. Neighbouring
// dimensions that every operand steps through as one are merged first (a
// dense [4, 8] is one row of 32), and each row starts where the operands' own
// strides place it, so a padded output keeps its gaps. Rows, or the parts of
// a single long row, are split among the workers of parallelForBytes when no
// two output elements share a place.

#include "TarselRuntime/Kernel/Broadcast.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace TarselRuntime {

/// Calls `row(out, first, second, n, steps)` for every run of the output's
/// innermost (merged) dimension, with the address of the run's first
/// element in each operand, the run's length and each operand's element
/// stride along the run (output, first, second). Inputs may be the output's
/// own elements exactly, but must not otherwise overlap it. The addresses
/// need not be aligned for T; a row function that dereferences them must
/// check that first.
template <class T, class Row>
void forEachBroadcastRow(std::string_view kernelName, const NDArrayMutableView<T> &out,
                         const NDArrayView<T> &first, const NDArrayView<T> &second, const Row &row) {
  const std::array<const NDArrayUnownedView *, 3> operands{&out._view(), &first._view(), &second._view()};
  detail::BroadcastLoopNest nest(kernelName, operands);
  if (nest.isEmpty())
    return;
  const std::size_t inner = nest.rank() - 1;
  const int64_t n = nest.extents()[inner];
  const std::array<int64_t, 3> steps{nest.strides(0)[inner], nest.strides(1)[inner], nest.strides(2)[inner]};
  T *const outStart = out._start();
  const T *const firstStart = first._start();
  const T *const secondStart = second._start();
  constexpr int64_t bytesPerElement = 3 * static_cast<int64_t>(sizeof(T));
  const bool parallel = detail::outputElementsAreDistinct(nest);
  const int64_t rows = detail::rowCount(nest);

  if (rows == 1) {
    auto part = [&](int64_t begin, int64_t end) {
      row(outStart + begin * steps[0], firstStart + begin * steps[1], secondStart + begin * steps[2], end - begin,
          steps);
    };
    if (parallel)
      parallelForBytes(n, bytesPerElement, part);
    else
      part(0, n);
    return;
  }
  auto runRows = [&](int64_t firstRow, int64_t lastRow) {
    detail::NestRowCursor<3> cursor(nest, firstRow);
    for (int64_t r = firstRow; r < lastRow; ++r, cursor.next()) {
      const std::array<int64_t, 3> &offsets = cursor.offsets();
      row(outStart + offsets[0], firstStart + offsets[1], secondStart + offsets[2], n, steps);
    }
  };
  if (parallel)
    parallelForBytes(rows, n * bytesPerElement, runRows);
  else
    runRows(0, rows);
}

} // namespace TarselRuntime
