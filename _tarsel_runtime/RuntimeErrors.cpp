#include "_tarsel_runtime/RuntimeErrors.h"

#include "TarselRuntime/Support/TarselError.h"

namespace TarselPython {

std::optional<PythonBridge::PythonError> translateRuntimeError(const std::exception &error) {
  const auto *runtimeError = dynamic_cast<const TarselRuntime::TarselError *>(&error);
  if (runtimeError && runtimeError->kind() == TarselRuntime::TarselError::Kind::outOfMemory)
    return PythonBridge::PythonError::memory(runtimeError->message());
  return std::nullopt;
}

void installRuntimeErrorTranslation() { PythonBridge::setNativeErrorTranslator(&translateRuntimeError); }

} // namespace TarselPython
