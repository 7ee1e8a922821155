#include "TarselRuntime/Kernels/Compare/ComparisonLoopBody.h"

#include <cstdint>

namespace TarselRuntime::Compare::detail {

CompareLoop wideIntegerLoop(Rule rule, ScalarType type) {
  switch (type) {
  case ScalarType::int32: return loopOf<int32_t>(rule);
  case ScalarType::int64: return loopOf<int64_t>(rule);
  case ScalarType::uint32: return loopOf<uint32_t>(rule);
  case ScalarType::uint64: return loopOf<uint64_t>(rule);
  default: return nullptr;
  }
}

} // namespace TarselRuntime::Compare::detail
