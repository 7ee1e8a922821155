#include "TarselRuntime/Kernels/Compare/ComparisonLoopBody.h"

#include <cstdint>

namespace TarselRuntime::Compare::detail {

CompareLoop narrowIntegerLoop(Rule rule, ScalarType type) {
  switch (type) {
  case ScalarType::bool_: return loopOf<bool>(rule);
  case ScalarType::int8: return loopOf<int8_t>(rule);
  case ScalarType::int16: return loopOf<int16_t>(rule);
  case ScalarType::uint8: return loopOf<uint8_t>(rule);
  case ScalarType::uint16: return loopOf<uint16_t>(rule);
  default: return nullptr;
  }
}

} // namespace TarselRuntime::Compare::detail
