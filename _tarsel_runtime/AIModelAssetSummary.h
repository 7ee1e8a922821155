#pragma once
// AIModelAssetSummary: a read-only view of a package's program: its
// compatibility version, functions, storage and compute types and
// operation counts. Made only by the asset type.

#include "_tarsel_runtime/ModuleTypes.h"

#include "TarselAsset/AIModelAssetSummary.h"

namespace TarselPython {

struct PythonAIModelAssetSummary {
  static constexpr const char *pythonTypeName = "AIModelAssetSummary";
  static constexpr const char *pythonModuleName = moduleName;

  TarselAsset::Summary inner;

  /// "AIModelAssetSummary:" and one indented line per present part.
  std::string description() const;
};

} // namespace TarselPython
