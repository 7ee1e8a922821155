#include "TarselRuntime/Kernels/Matmul/MatmulScalarLoop.h"
#include "TarselRuntime/Kernels/Matmul/MatmulScalarLoops.h"

#include "TarselNumerics/BFloat16.h"
#include "TarselNumerics/Float8.h"

namespace TarselRuntime::Matmul {

MatmulLoop scalarFloatLoop(TarselNumerics::ScalarType type) {
  using enum TarselNumerics::ScalarType;
  switch (type) {
  case float16: return batchMatmulKernel<_Float16>;
  case float32: return batchMatmulKernel<float>;
  case float64: return batchMatmulKernel<double>;
  case bfloat16: return batchMatmulKernel<TarselNumerics::BFloat16>;
  case float8e5m2: return batchMatmulKernel<TarselNumerics::Float8E5M2>;
  case float8e4m3fn: return batchMatmulKernel<TarselNumerics::Float8E4M3FN>;
  default: return nullptr;
  }
}

} // namespace TarselRuntime::Matmul
