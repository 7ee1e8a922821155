#pragma once
// Shared pieces of the module's types: the definition name every record
// names, and the definitions of the types in the order the module adds them.

#include "PythonBridge/AnyWrapper.h"
#include "PythonBridge/ArgumentParser.h"
#include "PythonBridge/PythonType.h"

#include <string>
#include <vector>

namespace TarselPython {

inline constexpr const char *moduleName = "_tarsel_runtime";

/// "_tarsel_runtime.<name>".
inline std::string qualifiedTypeName(const char *name) {
  return std::string(moduleName) + "." + name;
}

PythonBridge::PythonType::Definition aiModelAssetTypeDefinition();
PythonBridge::PythonType::Definition aiModelAssetMetadataTypeDefinition();
PythonBridge::PythonType::Definition aiModelAssetSummaryTypeDefinition();
PythonBridge::PythonType::Definition aiModelTypeDefinition();
PythonBridge::PythonType::Definition inferenceFunctionTypeDefinition();
PythonBridge::PythonType::Definition ndArrayTypeDefinition();
PythonBridge::PythonType::Definition inferenceFunctionDescriptorTypeDefinition();
PythonBridge::PythonType::Definition imageDescriptorTypeDefinition();
PythonBridge::PythonType::Definition ndArrayDescriptorTypeDefinition();
PythonBridge::PythonType::Definition compileIdentifiersTypeDefinition();
PythonBridge::PythonType::Definition intermediateLoggerTypeDefinition();
PythonBridge::PythonType::Definition logEventTypeDefinition();
PythonBridge::PythonType::Definition profilerTypeDefinition();

/// The definitions of the module's types, in the order they are added.
std::vector<PythonBridge::PythonType::Definition> moduleTypeDefinitions();

/// "[a, b, c]" of integers.
template <class Integers> std::string bracketedList(const Integers &values) {
  std::string text = "[";
  bool first = true;
  for (auto value : values) {
    text += (first ? "" : ", ") + std::to_string(value);
    first = false;
  }
  return text + "]";
}

} // namespace TarselPython
