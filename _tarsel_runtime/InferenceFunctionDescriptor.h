#pragma once
// InferenceFunctionDescriptor: the Python view of an inference function's
// signature: its name, the names of its inputs, outputs and states, and the
// descriptor of each value.

#include "_tarsel_runtime/ModuleTypes.h"

#include "TarselRuntime/Model/InferenceFunctionDescriptor.h"

namespace TarselPython {

struct PythonInferenceFunctionDescriptor {
  static constexpr const char *pythonTypeName = "InferenceFunctionDescriptor";
  static constexpr const char *pythonModuleName = moduleName;

  TarselRuntime::InferenceFunctionDescriptor inner;

  /// The name, then a tab-indented line each for the inputs, outputs and
  /// states, their names written as quoted string literals.
  std::string description() const;
};

/// `name` as a double-quoted literal with backslash escapes.
std::string quotedLiteral(std::string_view name);
/// "[\"a\", \"b\"]": the texts as quoted literals.
std::string quotedList(const std::vector<std::string> &names);

/// The NDArrayDescriptor or ImageDescriptor object of a value descriptor.
PythonBridge::PythonObject valueDescriptorObject(const TarselRuntime::InferenceValue::Descriptor &descriptor);

} // namespace TarselPython
