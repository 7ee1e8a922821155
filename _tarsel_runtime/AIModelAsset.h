#pragma once
// _AIModelAsset: the handle of a model asset package: open, create,
// validate, summarise, update the metadata through a callback and remove
// derived artifacts.

#include "_tarsel_runtime/ModuleTypes.h"

#include "TarselAsset/AIModelAsset.h"

namespace TarselPython {

struct PythonAIModelAsset {
  static constexpr const char *pythonTypeName = "_AIModelAsset";
  static constexpr const char *pythonModuleName = moduleName;

  TarselAsset::AIModelAsset inner;

  /// "AIModelAsset(path: <package directory>)".
  std::string description() const;
};

} // namespace TarselPython
