// The tiled loops of float32 and float64: one rounded multiply and one
// rounded add per step, in 256-bit vectors.
#include "TarselRuntime/Kernels/Matmul/MatmulTiled.h"

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx2,f16c")
#include "TarselRuntime/Kernels/Matmul/MatmulTiles.h"

namespace TarselRuntime::Matmul {
namespace {

// float32 and float64 compute in their own lanes.
using Float32Policy = Tiles::SameLanePolicy<float, Tiles::FloatLanes, 6, 2>;
using Float64Policy = Tiles::SameLanePolicy<double, Tiles::DoubleLanes, 6, 2>;

} // namespace
} // namespace TarselRuntime::Matmul

#pragma GCC pop_options
#endif

namespace TarselRuntime::Matmul {

TiledLoop wideTiledLoop(TarselNumerics::ScalarType type) {
#if defined(__x86_64__)
  if (processorRunsTiledLoops()) {
    if (type == TarselNumerics::ScalarType::float32)
      return Tiles::tiledLoopOf<Float32Policy>();
    if (type == TarselNumerics::ScalarType::float64)
      return Tiles::tiledLoopOf<Float64Policy>();
  }
#endif
  (void)type;
  return {};
}

} // namespace TarselRuntime::Matmul
