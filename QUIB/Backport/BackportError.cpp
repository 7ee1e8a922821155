#include "QUIB/Backport/BackportError.h"

namespace TarselRuntime {

BackportError BackportError::scalarTypeConversionFailed(uint32_t serializedId) {
  return {Kind::scalarTypeConversionFailed, serializedId,
          "Backport: scalar type conversion failed for serializedId " + std::to_string(serializedId)};
}

} // namespace TarselRuntime
