#pragma once
// How the runtime's errors reach Python where their kind decides the class:
// memory the runtime could not allocate is MemoryError, with the runtime's
// message ("Cannot allocate <n> bytes for <what>.").

#include "PythonBridge/PythonError.h"

#include <exception>
#include <optional>

namespace TarselPython {

/// MemoryError for a TarselError of kind outOfMemory; none for any other
/// error. The translator the module installs in PythonBridge.
std::optional<PythonBridge::PythonError> translateRuntimeError(const std::exception &error);

/// Makes every entry point of the bridge translate runtime errors.
void installRuntimeErrorTranslation();

} // namespace TarselPython
