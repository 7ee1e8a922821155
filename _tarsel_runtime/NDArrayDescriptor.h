#pragma once
// NDArrayDescriptor: the Python view of the type of an array value.

#include "_tarsel_runtime/ModuleTypes.h"

#include "TarselRuntime/Arrays/NDArrayDescriptor.h"

namespace TarselPython {

struct PythonNDArrayDescriptor {
  static constexpr const char *pythonTypeName = "NDArrayDescriptor";
  static constexpr const char *pythonModuleName = moduleName;

  TarselRuntime::NDArrayDescriptor inner;

  /// "[1, 3], float32, bytes".
  std::string description() const;
};

/// The storage kind's case name.
std::string storageKindName(TarselRuntime::NDArrayDescriptor::StorageKind kind);

} // namespace TarselPython
