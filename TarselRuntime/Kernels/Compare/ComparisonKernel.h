#pragma once
// The elementwise comparisons "tarsel.equal", "tarsel.not_equal" and
// "tarsel.greater", each also resolved from its
// "tarsel.decomposable.broadcasting_" name; every error names the plain op.
//
// - Type inference: two array inputs of one scalar type ("Expected inputs to
//   have the same type."); output 0 becomes a bool array whose shape is the
//   broadcast of the two input shapes ("Cannot broadcast shapes [2, 3] and
//   [3, 2]").
// - Value inference: input 0's scalar type selects the rule (bool, the 8- to
//   64-bit integers, float16, bfloat16, float32, float64; any other type is
//   refused with unsupportedType). The output must be a bool array without
//   interleave, input 1 must have input 0's scalar type, and both inputs
//   must stretch to the output's shape; the broadcast driver then writes
//   output element i as 1 or 0 through the output's strides.
//
// Floating-point rules are IEEE: NaN is unequal to everything and greater
// than nothing, +0 equals -0; float16 and bfloat16 compare their exact
// binary32 values.

#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelContexts.h"

#include <optional>

namespace TarselRuntime::Compare {

/// The resolver of the built-in kernel table: the callable of one of the six
/// comparison op names, or none.
std::optional<Callable> resolveComparisonKernel(const Kernel::ResolutionContext &context);

} // namespace TarselRuntime::Compare
