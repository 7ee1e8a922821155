#pragma once
// Resolving a kernel's name to its phases: a family lists, per op name, its
// type-inference and value-inference functions, and its resolver picks the
// one the call's symbol asks for.

#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelContexts.h"
#include "TarselRuntime/Kernel/KernelOperands.h"
#include "TarselRuntime/Support/KernelError.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace TarselRuntime {

using TypeInferencePhase = void (*)(Kernel::InputTypes, Kernel::OutputTypes, const Kernel::ExecutionContext &);
using ValueInferencePhase = void (*)(Kernel::Inputs, Kernel::Outputs, const Kernel::ExecutionContext &);

/// The phases of one op name. A kernel without type inference has none.
struct KernelPhases {
  std::string_view name;
  TypeInferencePhase inferType;
  ValueInferencePhase inferValue;
};

/// For the entry whose name equals the call's op name exactly: its
/// type-inference phase for a type-inference symbol, its value phase for
/// every other symbol kind. None when no entry has the name. The
/// type-inference symbol of a kernel without type inference throws
/// KernelError (invalidParameters) "<name> does not support type inference",
/// which stops the loading of the program that calls it.
inline std::optional<Callable> resolveKernelPhases(const Kernel::ResolutionContext &context,
                                                   std::span<const KernelPhases> entries) {
  const Kernel::Descriptor &descriptor = context.descriptor();
  const std::string name = descriptor.name();
  for (const KernelPhases &entry : entries) {
    if (entry.name != name)
      continue;
    if (!descriptor.isTypeInference())
      return Callable::make<CallableKind::inferValue>(entry.inferValue);
    if (!entry.inferType)
      throw KernelError::invalidParameters(name, name + " does not support type inference");
    return Callable::make<CallableKind::inferType>(entry.inferType);
  }
  return std::nullopt;
}

} // namespace TarselRuntime
