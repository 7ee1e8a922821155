#pragma once
// The runtime's approximate-equality test, for use by the kernels and by
// the modules built on the runtime.

#include "TarselNumerics/ApproximateEquality.h"

namespace TarselRuntime {

using TarselNumerics::isApproximatelyEqual;
using TarselNumerics::isNotApproximatelyZero;

} // namespace TarselRuntime
