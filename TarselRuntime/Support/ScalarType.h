#pragma once
// The runtime's name for the shared scalar-type enumeration.

#include "TarselNumerics/ScalarType.h"

namespace TarselRuntime {
using ScalarType = TarselNumerics::ScalarType;
} // namespace TarselRuntime
