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

struct HalfRounding {
  static Tiles::FloatLanes round(Tiles::FloatLanes value) {
    return _mm256_cvtph_ps(_mm256_cvtps_ph(value, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
  }
};

using Float16Policy = Tiles::NarrowLanePolicy<_Float16, Tiles::FloatLanes, HalfRounding, 4, 2>;
using BFloat16Policy = Tiles::NarrowLanePolicy<TarselNumerics::BFloat16, Tiles::FloatLanes,
                                               Tiles::BFloat16Rounding<Tiles::IntLanes>, 4, 2>;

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
