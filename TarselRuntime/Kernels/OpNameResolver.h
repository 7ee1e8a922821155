#pragma once
// Resolution of a kernel family by op name. A family lists its ops with the
// phase functions of each (aliases are rows of their own), and its resolver
// hands the list to resolveByOpName: the row whose name equals the call's op
// name exactly (Kernel::Descriptor::name(), case and length included) gives
// its type-inference function for a type-inference symbol and its
// value-inference function for every other symbol kind. No row matching
// means the family does not claim the symbol.

#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelContexts.h"

#include <optional>
#include <span>
#include <string_view>

namespace TarselRuntime {

struct OpNameEntry {
  std::string_view name;
  CallableSignature<CallableKind::inferType>::type *inferType;
  CallableSignature<CallableKind::inferValue>::type *inferValue;
};

/// The callable of the entry named like the descriptor's op, or none.
std::optional<Callable> resolveByOpName(const Kernel::ResolutionContext &context,
                                        std::span<const OpNameEntry> entries);

/// The same for families that serve only the inference phases: the callable
/// of the entry for type-inference, value-inference and encode symbols, and
/// none for every other symbol kind (initialize, prepare, reshape, ...).
std::optional<Callable> resolveInferenceByOpName(const Kernel::ResolutionContext &context,
                                                 std::span<const OpNameEntry> entries);

} // namespace TarselRuntime
