#include "TarselRuntime/Kernels/OpNameResolver.h"

#include <algorithm>
#include <string>

namespace TarselRuntime {

std::optional<Callable> resolveByOpName(const Kernel::ResolutionContext &context,
                                        std::span<const OpNameEntry> entries) {
  const Kernel::Descriptor &descriptor = context.descriptor();
  const std::string name = descriptor.name();
  const auto entry =
      std::ranges::find_if(entries, [&name](const OpNameEntry &candidate) { return candidate.name == name; });
  if (entry == entries.end())
    return std::nullopt;
  if (descriptor.isTypeInference())
    return Callable::make<CallableKind::inferType>(entry->inferType);
  return Callable::make<CallableKind::inferValue>(entry->inferValue);
}

std::optional<Callable> resolveInferenceByOpName(const Kernel::ResolutionContext &context,
                                                 std::span<const OpNameEntry> entries) {
  const Kernel::Kind kind = context.descriptor().kind();
  if (kind != Kernel::Kind::inferType && kind != Kernel::Kind::inferValue && kind != Kernel::Kind::encode)
    return std::nullopt;
  return resolveByOpName(context, entries);
}

} // namespace TarselRuntime
