#pragma once
// The register-tiled loop of the batched matrix product, written once over
// a lane policy and compiled by the vectorised translation units inside
// their target region (which includes this header after every standard and
// intrinsic header it needs: this file includes nothing, so no inline
// function of a shared header is compiled for the wider instruction set).
//
// A policy names the element type, the lane type it computes in (float or
// double, exact for every element value) and its vector type, the tile's
// rows and vectors per row, the exact conversions between element and lane,
// and how a lane result is rounded to the element type after each operation
// (nothing for float32 and float64).
//
// y is packed into panels of NR columns (K rows of NR widened values each,
// columns past N padded with zeros), x into panels of MR rows (K columns of
// MR values). A tile of MR rows and NR columns keeps its sums in registers,
// all starting at +0, and streams j = 0 … K−1 in order: one multiply and one
// add per element and step, each rounded, so every element gets exactly the
// scalar loop's sequence of operations. Long inner dimensions are taken in
// passes that store the tile's sums and load them again to go on, which
// continues the same sequence. Packing does no arithmetic. Padded lanes are
// computed and dropped.

namespace TarselRuntime::Matmul::Tiles {

using FloatLanes = float __attribute__((vector_size(32)));
using DoubleLanes = double __attribute__((vector_size(32)));
using IntLanes = int __attribute__((vector_size(32)));
using WideFloatLanes = float __attribute__((vector_size(64)));
using WideDoubleLanes = double __attribute__((vector_size(64)));
using WideIntLanes = int __attribute__((vector_size(64)));

/// Unaligned loads and stores of whole vectors.
template <class V, class S> inline V loadLanes(const S *address) {
  V value;
  __builtin_memcpy(&value, address, sizeof(V));
  return value;
}
template <class V, class S> inline void storeLanes(S *address, V value) { __builtin_memcpy(address, &value, sizeof(V)); }

/// Every lane set to `value`: x − (+0) is x for every x, −0 and NaN
/// included, so nothing is rounded or changed.
template <class V, class S> inline V splat(S value) { return value - V{}; }

/// Float lanes rounded to bfloat16 by the bfloat16 narrowing rule
/// (TarselNumerics/BFloat16.h), on the lane bits: nearest even on the upper
/// 16 bits; a NaN keeps its upper bits, and when those read as infinity the
/// quiet bit is set so that it stays a NaN. `Bits` is the int vector of the
/// same size.
template <class Bits, class Vector> inline Vector roundToBFloat16(Vector value) {
  const Bits bits = reinterpret_cast<Bits>(value);
  const Bits magnitude = bits & 0x7FFFFFFF;
  // Add 0x7FFF plus the kept half's lowest bit, then drop the lower half.
  const Bits rounded = (bits + (0x7FFF + ((bits >> 16) & 1))) & int(0xFFFF0000u);
  const Bits upper = bits & int(0xFFFF0000u);
  const Bits nan = upper | ((magnitude & int(0xFFFF0000u)) == 0x7F800000 ? 0x00400000 : 0);
  return reinterpret_cast<Vector>(magnitude > 0x7F800000 ? nan : rounded);
}

/// A policy whose lanes are the element type itself (float32, float64):
/// the vector's multiplies and adds round as the element type does.
template <class T, class V, int Rows, int VectorsPerRow> struct SameLanePolicy {
  using Element = T;
  using Lane = T;
  using Vector = V;
  static constexpr int rows = Rows, vectorsPerRow = VectorsPerRow;
  static Lane widen(Element value) { return value; }
  static Element narrow(Lane value) { return value; }
  static Vector round(Vector value) { return value; }
};

/// A policy of a narrow element type (float16, bfloat16) computed in float
/// lanes: widened exactly when packed, rounded after every operation by
/// `Rounding::round`, narrowed exactly at the end (the lanes then hold
/// values of the element type).
template <class E, class V, class Rounding, int Rows, int VectorsPerRow> struct NarrowLanePolicy {
  using Element = E;
  using Lane = float;
  using Vector = V;
  static constexpr int rows = Rows, vectorsPerRow = VectorsPerRow;
  static Lane widen(Element value) { return static_cast<float>(value); }
  static Element narrow(Lane value) { return static_cast<Element>(value); }
  static Vector round(Vector value) { return Rounding::round(value); }
};

/// bfloat16 rounding of float lanes, for NarrowLanePolicy.
template <class Bits> struct BFloat16Rounding {
  template <class Vector> static Vector round(Vector value) { return roundToBFloat16<Bits>(value); }
};

template <class Policy> struct TileShape {
  using Lane = typename Policy::Lane;
  using Vector = typename Policy::Vector;
  static constexpr int width = int(sizeof(Vector) / sizeof(Lane));
  static constexpr int mr = Policy::rows;
  static constexpr int vectors = Policy::vectorsPerRow;
  static constexpr int nr = width * vectors;
};

/// Packs the K × N matrix of y at element offset `yOffset` into panels of NR
/// columns.
template <class Policy>
void packY(const MatmulProblem &problem, int64_t yOffset, typename Policy::Lane *packed) {
  using Shape = TileShape<Policy>;
  using Element = typename Policy::Element;
  const Element *y = reinterpret_cast<const Element *>(problem.y) + yOffset;
  const int64_t panels = (problem.n + Shape::nr - 1) / Shape::nr;
  for (int64_t q = 0; q < panels; ++q) {
    typename Policy::Lane *panel = packed + q * problem.k * Shape::nr;
    const int64_t first = q * Shape::nr;
    const int64_t columns = problem.n - first < Shape::nr ? problem.n - first : Shape::nr;
    for (int64_t j = 0; j < problem.k; ++j) {
      const Element *row = y + j * problem.yRow + first * problem.yColumn;
      typename Policy::Lane *to = panel + j * Shape::nr;
      int64_t c = 0;
      for (; c < columns; ++c)
        to[c] = Policy::widen(row[c * problem.yColumn]);
      for (; c < Shape::nr; ++c)
        to[c] = 0;
    }
  }
}

/// Packs rows [first, first + count) of the M × K matrix of x at element
/// offset `xOffset` into panels of MR rows.
template <class Policy>
void packX(const MatmulProblem &problem, int64_t xOffset, int64_t first, int64_t count,
           typename Policy::Lane *packed) {
  using Shape = TileShape<Policy>;
  using Element = typename Policy::Element;
  const Element *x = reinterpret_cast<const Element *>(problem.x) + xOffset;
  for (int64_t t = 0; t * Shape::mr < count; ++t) {
    typename Policy::Lane *panel = packed + t * problem.k * Shape::mr;
    const int64_t rows = count - t * Shape::mr < Shape::mr ? count - t * Shape::mr : Shape::mr;
    for (int64_t r = 0; r < Shape::mr; ++r) {
      const Element *row = x + (first + t * Shape::mr + r) * problem.xRow;
      for (int64_t j = 0; j < problem.k; ++j)
        panel[j * Shape::mr + r] = r < rows ? Policy::widen(row[j * problem.xColumn]) : 0;
    }
  }
}

/// One MR × NR tile over `k` steps of the inner dimension into `tile` (MR
/// rows of NR lanes, `stride` lanes apart). The sums start at +0 when
/// `resume` is false, else from the partial sums the tile holds, which
/// continues the same sequence of rounded adds.
template <class Policy>
inline void computeTile(const typename Policy::Lane *a, const typename Policy::Lane *b, int64_t k,
                        typename Policy::Lane *tile, int64_t stride, bool resume) {
  using Shape = TileShape<Policy>;
  using Vector = typename Policy::Vector;
  Vector sums[Shape::mr][Shape::vectors];
#pragma GCC unroll 16
  for (int r = 0; r < Shape::mr; ++r)
#pragma GCC unroll 4
    for (int v = 0; v < Shape::vectors; ++v)
      sums[r][v] = resume ? loadLanes<Vector>(tile + r * stride + v * Shape::width) : Vector{};
  for (int64_t j = 0; j < k; ++j) {
    Vector columns[Shape::vectors];
#pragma GCC unroll 4
    for (int v = 0; v < Shape::vectors; ++v)
      columns[v] = loadLanes<Vector>(b + j * Shape::nr + v * Shape::width);
#pragma GCC unroll 16
    for (int r = 0; r < Shape::mr; ++r) {
      const Vector a_rj = splat<Vector>(a[j * Shape::mr + r]);
#pragma GCC unroll 4
      for (int v = 0; v < Shape::vectors; ++v)
        sums[r][v] = Policy::round(sums[r][v] + Policy::round(a_rj * columns[v]));
    }
  }
#pragma GCC unroll 16
  for (int r = 0; r < Shape::mr; ++r)
#pragma GCC unroll 4
    for (int v = 0; v < Shape::vectors; ++v)
      storeLanes(tile + r * stride + v * Shape::width, sums[r][v]);
}

/// Steps of the inner dimension taken per pass over a group's tiles, so
/// that a packed y panel's slice (depth × NR lanes) stays in the first-level
/// cache while every tile of the group uses it; the next pass resumes from
/// the stored sums.
inline constexpr int64_t passDepth = 256;

/// Lanes of scratch one group of `groupRows` rows needs: its packed x rows
/// and its partial sums.
inline int64_t groupScratchLanes(int64_t groupRows, int64_t k, int64_t n, int64_t nr) {
  return groupRows * k + groupRows * ((n + nr - 1) / nr) * nr;
}

/// Output rows [first, last) of the batch at `offsets`, from y packed by
/// packY; `scratch` holds groupScratchLanes lanes.
template <class Policy>
void tiledRows(const MatmulProblem &problem, const BatchOffsets &offsets, const typename Policy::Lane *packedY,
               typename Policy::Lane *scratch, int64_t first, int64_t last, int64_t groupRows) {
  using Shape = TileShape<Policy>;
  using Element = typename Policy::Element;
  using Lane = typename Policy::Lane;
  Element *out = reinterpret_cast<Element *>(problem.out) + offsets.out;
  const int64_t k = problem.k;
  const int64_t panels = (problem.n + Shape::nr - 1) / Shape::nr;
  const int64_t stride = panels * Shape::nr;
  Lane *sums = scratch + groupRows * k;
  for (int64_t group = first; group < last; group += groupRows) {
    const int64_t count = last - group < groupRows ? last - group : groupRows;
    packX<Policy>(problem, offsets.x, group, count, scratch);
    // One pass even when K is 0, which leaves every sum at +0.
    for (int64_t depth = 0; depth == 0 || depth < k; depth += passDepth) {
      const int64_t steps = k - depth < passDepth ? k - depth : passDepth;
      for (int64_t q = 0; q < panels; ++q)
        for (int64_t t = 0; t * Shape::mr < count; ++t)
          computeTile<Policy>(scratch + t * k * Shape::mr + depth * Shape::mr,
                              packedY + q * k * Shape::nr + depth * Shape::nr, steps,
                              sums + t * Shape::mr * stride + q * Shape::nr, stride, depth > 0);
    }
    for (int64_t r = 0; r < count; ++r) {
      Element *o = out + (group + r) * problem.outRow;
      const Lane *row = sums + r * stride;
      for (int64_t c = 0; c < problem.n; ++c)
        o[c * problem.outColumn] = Policy::narrow(row[c]);
    }
  }
}

/// The tiled loop of a policy, its functions taking untyped buffers.
template <class Policy> TiledLoop tiledLoopOf() {
  using Shape = TileShape<Policy>;
  using Lane = typename Policy::Lane;
  TiledLoop loop;
  loop.laneBytes = int64_t(sizeof(Lane));
  loop.tileRows = Shape::mr;
  loop.tileColumns = Shape::nr;
  loop.packY = [](const MatmulProblem &problem, int64_t yOffset, void *packed) {
    Tiles::packY<Policy>(problem, yOffset, static_cast<Lane *>(packed));
  };
  loop.rows = [](const MatmulProblem &problem, const BatchOffsets &offsets, const void *packedY, void *scratch,
                 int64_t first, int64_t last, int64_t groupRows) {
    tiledRows<Policy>(problem, offsets, static_cast<const Lane *>(packedY), static_cast<Lane *>(scratch), first,
                      last, groupRows);
  };
  loop.scratchLanes = [](int64_t groupRows, const MatmulProblem &problem) {
    return groupScratchLanes(groupRows, problem.k, problem.n, Shape::nr);
  };
  return loop;
}

} // namespace TarselRuntime::Matmul::Tiles
