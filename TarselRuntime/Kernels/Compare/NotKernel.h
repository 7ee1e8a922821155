#pragma once
// "tarsel.not": the logical negation of a bool, int8 or uint8 array, element
// i of the output being 1 where input element i is 0 and 0 elsewhere.
//
// - Resolution: type-inference symbols get the type inference,
//   value-inference and encode symbols the value inference, other symbol
//   kinds nothing.
// - Type inference: one array input; output 0 gets its scalar type and
//   shape (the scalar type is not checked here).
// - Value inference: another input type is refused with unsupportedType;
//   the output must have the input's scalar type and shape. Elements are
//   paired by index through both arrays' strides, so transposed, strided and
//   broadcast inputs give the negation in their logical order.

#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelContexts.h"

#include <optional>

namespace TarselRuntime::Compare {

std::optional<Callable> resolveNotKernel(const Kernel::ResolutionContext &context);

} // namespace TarselRuntime::Compare
