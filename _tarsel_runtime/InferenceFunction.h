#pragma once
// _InferenceFunction: one loaded inference function. Calling it with the
// keyword dictionaries `inputs` and `state` of _NDArray objects starts the
// run on the runtime's executor and returns an asyncio future that
// completes with a dict of new _NDArray outputs.

#include "_tarsel_runtime/ModuleTypes.h"

#include "TarselRuntime/Model/AIModel.h"

#include <string>

namespace TarselPython {

struct PythonInferenceFunction {
  static constexpr const char *pythonTypeName = "_InferenceFunction";
  static constexpr const char *pythonModuleName = moduleName;

  TarselRuntime::InferenceFunction inner;

  /// "InferenceFunction(<function name>)".
  std::string description() const;
};

/// The Python error a failed run completes its future with: a PythonError
/// unchanged, a missing value as KeyError, anything else as
/// PythonBridge::nativeErrorOf says (MemoryError for refused memory,
/// RuntimeError otherwise).
PythonBridge::PythonError pythonErrorOf(std::exception_ptr error);

} // namespace TarselPython
