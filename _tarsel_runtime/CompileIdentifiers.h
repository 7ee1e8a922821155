#pragma once
// CompileIdentifiers: names a compiled operation and, when it was handed to
// a delegate, the delegate. Constructible from Python.

#include "_tarsel_runtime/ModuleTypes.h"

#include "TarselCommon/CompileIdentifiers.h"

#include <limits>

namespace TarselPython {

struct PythonCompileIdentifiers {
  static constexpr const char *pythonTypeName = "CompileIdentifiers";
  static constexpr const char *pythonModuleName = moduleName;
  /// The delegate identifier that means "no delegate".
  static constexpr uint64_t noDelegate = std::numeric_limits<uint64_t>::max();

  TarselCommon::CompileIdentifiers inner;

  /// "CompileIdentifiers(id=<id>, delegate_id=<id or nil>)".
  std::string description() const;
};

} // namespace TarselPython
