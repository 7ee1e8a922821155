#include "TarselRuntime/Program/KernelType.h"

namespace TarselRuntime {

std::string_view name(KernelType type) noexcept {
  switch (type) {
  case KernelType::valueInference: return "valueInference";
  case KernelType::encodingValueInference: return "encodingValueInference";
  case KernelType::typeInference: return "typeInference";
  case KernelType::initialize: return "initialize";
  case KernelType::reshape: return "reshape";
  case KernelType::prepare: return "prepare";
  }
  return "unknown";
}

} // namespace TarselRuntime
