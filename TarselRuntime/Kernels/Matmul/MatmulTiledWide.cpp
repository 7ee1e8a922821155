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

/// float32 and float64 compute in their own lanes, which round every
/// multiply and add as the element type does.
template <class T, class V> struct WidePolicy {
  using Element = T;
  using Lane = T;
  using Vector = V;
  static constexpr int rows = 6, vectorsPerRow = 2;
  static Lane widen(Element value) { return value; }
  static Element narrow(Lane value) { return value; }
  static Vector round(Vector value) { return value; }
};

using Float32Policy = WidePolicy<float, Tiles::FloatLanes>;
using Float64Policy = WidePolicy<double, Tiles::DoubleLanes>;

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
