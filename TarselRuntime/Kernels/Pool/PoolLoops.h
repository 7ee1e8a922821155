#pragma once
// The element loops of the pooling kernels. Every output position of every
// (batch, channel) plane reduces one window of the input's spatial axes:
// along axis a, output coordinate o covers the input coordinates o × stride
// + i × dilation for i = 0 … kernel − 1, scanned depth outermost and width
// innermost; coordinates outside the input are skipped. A 2-D pooling is
// the 3-D one with a depth of 1.
//
// Max pooling keeps the largest element (integers in their own signedness;
// floating types compared in double precision, the last of equal values in
// scan order winning, the first NaN written bit for bit); an empty window
// gives −∞ or the integer minimum. Sum pooling adds the taps in scan order,
// from zero, in the element's own width for integers (wrapping) and in
// double precision for floating types (each complex part on its own),
// narrowed once at the end.

#include "TarselRuntime/Arrays/NDArrayRawView.h"

#include <array>
#include <cstdint>

namespace TarselRuntime::Pool {

/// The window of each spatial axis, depth first (a 2-D pooling has kernel,
/// stride and dilation 1 on its depth axis). Dilations are at least 1.
struct PoolWindow {
  std::array<int64_t, 3> kernel{1, 1, 1};
  std::array<int64_t, 3> stride{1, 1, 1};
  std::array<int64_t, 3> dilation{1, 1, 1};
};

/// Fills `output` ([N, C, OD, OH, OW], or [N, C, OH, OW] with `spatialAxes`
/// 2) from `input` of the same rank and scalar type; the caller has checked
/// the ranks, N, C, the scalar type and the output's interleave.
using PoolLoop = void (*)(const NDArrayRawView &input, const NDArrayMutableRawView &output, const PoolWindow &window);

/// The max-pooling loop of the 8- to 64-bit integers, float16, float32,
/// float64 and bfloat16; null for the other types.
PoolLoop maxPoolLoop(ScalarType type) noexcept;

/// The sum-pooling loop of the max-pooling types, float8e5m2 and
/// float8e4m3fn, and with `complex` also of cfloat16 and cfloat32; null
/// for the other types.
PoolLoop sumPoolLoop(ScalarType type, bool complex) noexcept;

} // namespace TarselRuntime::Pool
