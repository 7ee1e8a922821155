// The tiled loops of float16 and bfloat16. Values are widened to single
// precision when packed (exactly); after every multiply and every add the
// lanes are rounded back to the element type, so each step rounds as the
// element type's own arithmetic does: float16 through the processor's half
// conversions (nearest even), bfloat16 by the bfloat16 narrowing rule
// applied to the lane bits (TarselNumerics/BFloat16.h: nearest even, a NaN
// keeps its upper bits and stays quiet). No bfloat16 instruction of the
// processor is used: its conversion flushes subnormals and its dot product
// sums in single precision.
#include "TarselRuntime/Kernels/Matmul/MatmulTiled.h"

#include "TarselNumerics/BFloat16.h"

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx2,f16c")
#include "TarselRuntime/Kernels/Matmul/MatmulTiles.h"

namespace TarselRuntime::Matmul {
namespace {

struct Float16Policy {
  using Element = _Float16;
  using Lane = float;
  using Vector = Tiles::FloatLanes;
  static constexpr int rows = 4, vectorsPerRow = 2;
  static Lane widen(Element value) { return static_cast<float>(value); }
  static Element narrow(Lane value) { return static_cast<_Float16>(value); }
  static Vector round(Vector value) {
    return _mm256_cvtph_ps(_mm256_cvtps_ph(value, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
  }
};

struct BFloat16Policy {
  using Element = TarselNumerics::BFloat16;
  using Lane = float;
  using Vector = Tiles::FloatLanes;
  static constexpr int rows = 4, vectorsPerRow = 2;
  static Lane widen(Element value) { return value.toFloat(); }
  static Element narrow(Lane value) { return Element(value); }
  static Vector round(Vector value) {
    using Bits = Tiles::IntLanes;
    const Bits bits = reinterpret_cast<Bits>(value);
    const Bits magnitude = bits & 0x7FFFFFFF;
    // Nearest even on the upper 16 bits: add 0x7FFF plus the kept half's
    // lowest bit, then drop the lower half.
    const Bits rounded = (bits + (0x7FFF + ((bits >> 16) & 1))) & int(0xFFFF0000u);
    // A NaN keeps its upper bits; when those read as infinity, the quiet bit
    // is set so that it stays a NaN.
    const Bits upper = bits & int(0xFFFF0000u);
    const Bits nan = upper | ((magnitude & int(0xFFFF0000u)) == 0x7F800000 ? 0x00400000 : 0);
    return reinterpret_cast<Vector>(magnitude > 0x7F800000 ? nan : rounded);
  }
};

} // namespace
} // namespace TarselRuntime::Matmul

#pragma GCC pop_options
#endif

namespace TarselRuntime::Matmul {

TiledLoop narrowTiledLoop(TarselNumerics::ScalarType type) {
#if defined(__x86_64__)
  if (processorRunsTiledLoops()) {
    if (type == TarselNumerics::ScalarType::float16)
      return Tiles::tiledLoopOf<Float16Policy>();
    if (type == TarselNumerics::ScalarType::bfloat16)
      return Tiles::tiledLoopOf<BFloat16Policy>();
  }
#endif
  (void)type;
  return {};
}

} // namespace TarselRuntime::Matmul
