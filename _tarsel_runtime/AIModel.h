#pragma once
// _AIModel: a loaded model. Loaded synchronously by the constructor or on
// the runtime's executor by the static `load`; lists its function names and
// debug information and loads inference functions by name.

#include "_tarsel_runtime/ModuleTypes.h"

#include "TarselRuntime/Model/AIModel.h"

#include <string>

namespace TarselPython {

struct PythonAIModel {
  static constexpr const char *pythonTypeName = "_AIModel";
  static constexpr const char *pythonModuleName = moduleName;

  TarselRuntime::AIModel inner;

  /// "Function Names:" and a newline-tab-name per function.
  std::string description() const;
};

/// The path text of a Python path argument: the object's str(). A failing
/// str() throws the Python error it raised.
std::string pathArgument(const PythonBridge::PythonObject &object);

} // namespace TarselPython
