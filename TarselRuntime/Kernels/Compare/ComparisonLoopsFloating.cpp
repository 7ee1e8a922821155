#include "TarselRuntime/Kernels/Compare/ComparisonLoopBody.h"

namespace TarselRuntime::Compare::detail {

CompareLoop floatingLoop(Rule rule, ScalarType type) {
  switch (type) {
  case ScalarType::float16: return loopOf<_Float16>(rule);
  case ScalarType::bfloat16: return loopOf<TarselNumerics::BFloat16>(rule);
  case ScalarType::float32: return loopOf<float>(rule);
  case ScalarType::float64: return loopOf<double>(rule);
  default: return nullptr;
  }
}

} // namespace TarselRuntime::Compare::detail
