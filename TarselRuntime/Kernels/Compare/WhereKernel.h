#pragma once
// "tarsel.where": output element i is element i of the true values where
// condition element i is non-zero, element i of the false values otherwise,
// copied bit for bit for every one of the 35 scalar types (WhereDispatch.h).
//
// - Resolution: type-inference symbols get the type inference,
//   value-inference and encode symbols the value inference, other symbol
//   kinds nothing.
// - Type inference: three inputs; the true and false values (inputs 1 and 2)
//   must be arrays of one shape and scalar type ("true_values and
//   false_values must have matching shape and scalar type"), and output 0
//   becomes an array of that type and shape. The condition is not examined.
// - Value inference: three inputs and one output; true and false values of
//   different scalar types are refused ("true_values type float32 does not
//   match false_values type float16"), then the dispatch runs.

#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelContexts.h"

#include <optional>

namespace TarselRuntime::Compare {

std::optional<Callable> resolveWhereKernel(const Kernel::ResolutionContext &context);

} // namespace TarselRuntime::Compare
