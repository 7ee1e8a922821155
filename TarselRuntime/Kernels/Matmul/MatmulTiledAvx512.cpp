// The tiled loops of float32, float64, float16 and bfloat16 in 512-bit
// vectors, for processors with AVX-512F: the same steps as the AVX2 loops
// (MatmulTiledWide.cpp, MatmulTiledNarrow.cpp), with twice the lanes per
// instruction and the larger register file holding larger tiles.
#include "TarselRuntime/Kernels/Matmul/MatmulTiled.h"

#include "TarselNumerics/BFloat16.h"

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx512f,avx2,f16c")
#include "TarselRuntime/Kernels/Matmul/MatmulTiles.h"

namespace TarselRuntime::Matmul {
namespace {

struct HalfRounding {
  static Tiles::WideFloatLanes round(Tiles::WideFloatLanes value) {
    return _mm512_cvtph_ps(_mm512_cvtps_ph(value, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
  }
};

using Float32Policy = Tiles::SameLanePolicy<float, Tiles::WideFloatLanes, 8, 3>;
using Float64Policy = Tiles::SameLanePolicy<double, Tiles::WideDoubleLanes, 8, 3>;
using Float16Policy = Tiles::NarrowLanePolicy<_Float16, Tiles::WideFloatLanes, HalfRounding, 6, 2>;
using BFloat16Policy = Tiles::NarrowLanePolicy<TarselNumerics::BFloat16, Tiles::WideFloatLanes,
                                               Tiles::BFloat16Rounding<Tiles::WideIntLanes>, 6, 2>;

} // namespace
} // namespace TarselRuntime::Matmul

#pragma GCC pop_options
#endif

namespace TarselRuntime::Matmul {

TiledLoop avx512TiledLoop(TarselNumerics::ScalarType type) {
#if defined(__x86_64__)
  if (processorRunsAvx512TiledLoops()) {
    switch (type) {
    case TarselNumerics::ScalarType::float32: return Tiles::tiledLoopOf<Float32Policy>();
    case TarselNumerics::ScalarType::float64: return Tiles::tiledLoopOf<Float64Policy>();
    case TarselNumerics::ScalarType::float16: return Tiles::tiledLoopOf<Float16Policy>();
    case TarselNumerics::ScalarType::bfloat16: return Tiles::tiledLoopOf<BFloat16Policy>();
    default: break;
    }
  }
#endif
  (void)type;
  return {};
}

} // namespace TarselRuntime::Matmul
