#include "TarselRuntime/Kernels/Matmul/MatmulScalarLoop.h"
#include "TarselRuntime/Kernels/Matmul/MatmulScalarLoops.h"

#include <cstdint>

namespace TarselRuntime::Matmul {

MatmulLoop scalarIntegerLoop(TarselNumerics::ScalarType type) {
  using enum TarselNumerics::ScalarType;
  switch (type) {
  case int8: return batchMatmulKernel<int8_t>;
  case int16: return batchMatmulKernel<int16_t>;
  case int32: return batchMatmulKernel<int32_t>;
  case int64: return batchMatmulKernel<int64_t>;
  case uint8: return batchMatmulKernel<uint8_t>;
  case uint16: return batchMatmulKernel<uint16_t>;
  case uint32: return batchMatmulKernel<uint32_t>;
  case uint64: return batchMatmulKernel<uint64_t>;
  default: return nullptr;
  }
}

} // namespace TarselRuntime::Matmul
