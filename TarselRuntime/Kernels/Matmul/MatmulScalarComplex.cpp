#include "TarselRuntime/Kernels/Matmul/MatmulScalarLoop.h"
#include "TarselRuntime/Kernels/Matmul/MatmulScalarLoops.h"

#include "TarselNumerics/Complex.h"

namespace TarselRuntime::Matmul {

MatmulLoop scalarComplexLoop(TarselNumerics::ScalarType type) {
  using enum TarselNumerics::ScalarType;
  switch (type) {
  case cfloat16: return batchMatmulKernel<TarselNumerics::Complex<_Float16>>;
  case cfloat32: return batchMatmulKernel<TarselNumerics::Complex<float>>;
  case cfloat64: return batchMatmulKernel<TarselNumerics::Complex<double>>;
  default: return nullptr;
  }
}

} // namespace TarselRuntime::Matmul
