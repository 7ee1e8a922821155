#include "_tarsel_runtime/AIModelAssetSummary.h"

#include "_tarsel_runtime/InferenceFunctionDescriptor.h"

#include <algorithm>

namespace TarselPython {

using namespace PythonBridge;
using TarselAsset::Summary;

namespace {

/// "(name, count)" of each entry.
template <class Entries, class Name>
std::vector<std::string> countedTexts(const Entries &entries, Name name) {
  std::vector<std::string> texts;
  for (const auto &entry : entries)
    texts.push_back("(" + name(entry) + ", " + std::to_string(entry.count) + ")");
  return texts;
}

std::vector<std::string> functionNames(const Summary &summary) {
  std::vector<std::string> names;
  for (const auto &function : summary.functions)
    names.push_back(function.name);
  return names;
}

} // namespace

std::string PythonAIModelAssetSummary::description() const {
  std::string text = "AIModelAssetSummary:";
  if (inner.compatibilityVersion)
    text += "\n  _compatibility_version: " + inner.compatibilityVersion->description();
  text += "\n  functions: " + quotedList(functionNames(inner));
  if (!inner.storageTypes.empty())
    text += "\n  storage_types: " +
            quotedList(countedTexts(inner.storageTypes, [](const auto &entry) { return entry.typeName; }));
  if (!inner.computeTypes.empty())
    text += "\n  compute_types: " + quotedList(inner.computeTypes);
  if (!inner.operationDistribution.empty())
    text += "\n  operation_distribution: " +
            quotedList(countedTexts(inner.operationDistribution,
                                    [](const auto &entry) { return entry.operationName; }));
  return text;
}

namespace {

const Summary &summaryOf(PyObject *self) {
  return requireWrapper<PythonAIModelAssetSummary>(self)->wrapped.inner;
}

/// A list of (name, count) tuples.
template <class Entries, class Name> PythonObject countedList(const Entries &entries, Name name) {
  std::vector<PythonObject> items;
  for (const auto &entry : entries)
    items.push_back(PythonObject::tuple({PythonObject(name(entry)), PythonObject(entry.count)}));
  return PythonObject(items);
}

PyObject *getCompatibilityVersion(PyObject *self, void *) {
  return guarded([&] {
    const auto &version = summaryOf(self).compatibilityVersion;
    return (version ? PythonObject(version->description()) : PythonObject::none())
        .pointerIncreasingReferenceCount();
  });
}
PyObject *getFunctionNames(PyObject *self, void *) {
  return guarded([&] { return toPython(functionNames(summaryOf(self))).pointerIncreasingReferenceCount(); });
}
PyObject *getStorageTypes(PyObject *self, void *) {
  return guarded([&] {
    return countedList(summaryOf(self).storageTypes, [](const auto &entry) { return entry.typeName; })
        .pointerIncreasingReferenceCount();
  });
}
PyObject *getComputeTypes(PyObject *self, void *) {
  return guarded([&] { return toPython(summaryOf(self).computeTypes).pointerIncreasingReferenceCount(); });
}
PyObject *getOperationDistribution(PyObject *self, void *) {
  return guarded([&] {
    return countedList(summaryOf(self).operationDistribution,
                       [](const auto &entry) { return entry.operationName; })
        .pointerIncreasingReferenceCount();
  });
}

/// The (name, type name) tuples of one kind of value of the first function
/// of the given name.
template <std::vector<TarselAsset::ValueDescriptor> TarselAsset::FunctionDescriptor::*Values>
PyObject *functionValues(PyObject *self, PyObject *args, PyObject *kwargs, const char *functionName) {
  return guarded([&] {
    const Summary &summary = summaryOf(self);
    ArgumentParser parser(functionName, args, kwargs);
    const std::string name = parser.parseMixed<std::string>("function_name");
    auto function = std::find_if(summary.functions.begin(), summary.functions.end(),
                                 [&](const auto &candidate) { return candidate.name == name; });
    if (function == summary.functions.end())
      throw PythonError::key("No function named '" + name + "'");
    std::vector<PythonObject> items;
    for (const auto &value : (*function).*Values)
      items.push_back(PythonObject::tuple({PythonObject(value.name), PythonObject(value.typeName)}));
    return PythonObject(items).pointerIncreasingReferenceCount();
  });
}
PyObject *functionInputs(PyObject *self, PyObject *args, PyObject *kwargs) {
  return functionValues<&TarselAsset::FunctionDescriptor::inputs>(self, args, kwargs, "function_inputs()");
}
PyObject *functionOutputs(PyObject *self, PyObject *args, PyObject *kwargs) {
  return functionValues<&TarselAsset::FunctionDescriptor::outputs>(self, args, kwargs, "function_outputs()");
}
PyObject *functionStates(PyObject *self, PyObject *args, PyObject *kwargs) {
  return functionValues<&TarselAsset::FunctionDescriptor::states>(self, args, kwargs, "function_states()");
}

} // namespace

PythonType::Definition aiModelAssetSummaryTypeDefinition() {
  PythonType::Definition definition =
      AnyWrapper::typeDefinition(qualifiedTypeName(PythonAIModelAssetSummary::pythonTypeName));
  definition.flags |= Py_TPFLAGS_DISALLOW_INSTANTIATION;
  definition.setGetSet({getterRecord("_compatibility_version", &getCompatibilityVersion),
                        getterRecord("function_names", &getFunctionNames),
                        getterRecord("storage_types", &getStorageTypes),
                        getterRecord("compute_types", &getComputeTypes),
                        getterRecord("operation_distribution", &getOperationDistribution)});
  definition.methods = {methodWithKeywords("function_inputs", &functionInputs),
                        methodWithKeywords("function_outputs", &functionOutputs),
                        methodWithKeywords("function_states", &functionStates)};
  return definition;
}

} // namespace TarselPython
