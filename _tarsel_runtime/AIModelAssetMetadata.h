#pragma once
// AIModelAssetMetadata: an editable copy of a package's metadata record.
// Setters change the copy only; the asset type writes it.

#include "_tarsel_runtime/ModuleTypes.h"

#include "TarselAsset/AIModelAssetMetadata.h"

#include <optional>

namespace TarselPython {

struct PythonAIModelAssetMetadata {
  static constexpr const char *pythonTypeName = "AIModelAssetMetadata";
  static constexpr const char *pythonModuleName = moduleName;

  TarselAsset::AIModelAssetMetadata inner;

  /// "AIModelAssetMetadata(author: A, license: L, ...)" with the parts that
  /// are set.
  std::string description() const;
};

/// A creator-defined value from a Python object (bool, str, float, int
/// within 64 bits, list or tuple, dict with str keys, nested). Throws
/// TypeError naming the type of the first value that does not convert and
/// RecursionError for self-containing containers.
TarselAsset::CreatorDefinedValue creatorDefinedValueFromPython(const PythonBridge::PythonObject &object);

/// The Python form of a creator-defined value (new str, int, float, bool,
/// list or dict).
PythonBridge::PythonObject creatorDefinedValueToPython(const TarselAsset::CreatorDefinedValue &value);

} // namespace TarselPython
