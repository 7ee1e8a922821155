#include "TarselRuntime/Kernels/Matmul/MatmulScalarLoop.h"
#include "TarselRuntime/Kernels/Matmul/MatmulScalarLoops.h"

#include <cstdint>

namespace TarselRuntime::Matmul {

MatmulLoop scalarIntegerLoop(TarselNumerics::ScalarType type) {
  using enum TarselNumerics::ScalarType;
  switch (type) {
  case int8: return scalarMatmul<int8_t>;
  case int16: return scalarMatmul<int16_t>;
  case int32: return scalarMatmul<int32_t>;
  case int64: return scalarMatmul<int64_t>;
  case uint8: return scalarMatmul<uint8_t>;
  case uint16: return scalarMatmul<uint16_t>;
  case uint32: return scalarMatmul<uint32_t>;
  case uint64: return scalarMatmul<uint64_t>;
  default: return nullptr;
  }
}

} // namespace TarselRuntime::Matmul
