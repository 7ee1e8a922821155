#include "_tarsel_runtime/InferenceFunctionDescriptor.h"

#include "_tarsel_runtime/ImageDescriptor.h"
#include "_tarsel_runtime/NDArrayDescriptor.h"

#include <algorithm>
#include <cstdio>

namespace TarselPython {

using namespace PythonBridge;

std::string quotedLiteral(std::string_view name) {
  std::string text = "\"";
  for (char c : name) {
    switch (c) {
    case '"': text += "\\\""; break;
    case '\\': text += "\\\\"; break;
    case '\n': text += "\\n"; break;
    case '\r': text += "\\r"; break;
    case '\t': text += "\\t"; break;
    case '\0': text += "\\0"; break;
    default:
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
        char escaped[12];
        std::snprintf(escaped, sizeof escaped, "\\u{%X}", static_cast<unsigned>(static_cast<unsigned char>(c)));
        text += escaped;
      } else {
        text += c;
      }
    }
  }
  return text + "\"";
}

std::string quotedList(const std::vector<std::string> &names) {
  std::string text = "[";
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i ? ", " : "") + quotedLiteral(names[i]);
  return text + "]";
}

std::string PythonInferenceFunctionDescriptor::description() const {
  return inner.name() + "\n\tInputs:  " + quotedList(inner.inputNames()) + "\n\tOutputs: " +
         quotedList(inner.outputNames()) + "\n\tStates:  " + quotedList(inner.stateNames());
}

PythonObject valueDescriptorObject(const TarselRuntime::InferenceValue::Descriptor &descriptor) {
  if (const auto *array = descriptor.ndArray())
    return toPython(PythonNDArrayDescriptor{*array});
  return toPython(PythonImageDescriptor{*descriptor.image()});
}

namespace {
using Lookup = const TarselRuntime::InferenceValue::Descriptor *(
    TarselRuntime::InferenceFunctionDescriptor::*)(std::string_view) const;

PyObject *describe(PyObject *self, PyObject *args, PyObject *kwargs, const char *functionName,
                   Lookup lookup, const char *missing) {
  return guarded([&] {
    ArgumentParser parser(functionName, args, kwargs);
    const std::string name = parser.parseMixed<std::string>("name");
    auto wrapper = requireWrapper<PythonInferenceFunctionDescriptor>(self);
    const auto *descriptor = (wrapper->wrapped.inner.*lookup)(name);
    if (!descriptor)
      throw PythonError::key(missing + name);
    return valueDescriptorObject(*descriptor).pointerIncreasingReferenceCount();
  });
}

PyObject *inputDescriptor(PyObject *self, PyObject *args, PyObject *kwargs) {
  return describe(self, args, kwargs, "input_descriptor()",
                  &TarselRuntime::InferenceFunctionDescriptor::inputDescriptor,
                  "No input descriptor named: ");
}
PyObject *outputDescriptor(PyObject *self, PyObject *args, PyObject *kwargs) {
  // Outputs only: the names of state results are not outputs here.
  return guarded([&] {
    ArgumentParser parser("output_descriptor()", args, kwargs);
    const std::string name = parser.parseMixed<std::string>("name");
    auto wrapper = requireWrapper<PythonInferenceFunctionDescriptor>(self);
    const auto &inner = wrapper->wrapped.inner;
    const auto &outputs = inner.outputNames();
    const auto *descriptor = std::find(outputs.begin(), outputs.end(), name) != outputs.end()
                                 ? inner.outputDescriptor(name)
                                 : nullptr;
    if (!descriptor)
      throw PythonError::key("No output descriptor named: " + name);
    return valueDescriptorObject(*descriptor).pointerIncreasingReferenceCount();
  });
}
PyObject *stateDescriptor(PyObject *self, PyObject *args, PyObject *kwargs) {
  return describe(self, args, kwargs, "state_descriptor()",
                  &TarselRuntime::InferenceFunctionDescriptor::stateDescriptor,
                  "No state descriptor named: ");
}

template <const std::vector<std::string> &(TarselRuntime::InferenceFunctionDescriptor::*Names)() const>
PyObject *getNames(PyObject *self, void *) {
  return guarded([&] {
    auto wrapper = requireWrapper<PythonInferenceFunctionDescriptor>(self);
    return toPython((wrapper->wrapped.inner.*Names)()).pointerIncreasingReferenceCount();
  });
}

PyObject *getName(PyObject *self, void *) {
  return guarded([&] {
    auto wrapper = requireWrapper<PythonInferenceFunctionDescriptor>(self);
    return PythonObject(wrapper->wrapped.inner.name()).pointerIncreasingReferenceCount();
  });
}
} // namespace

PythonType::Definition inferenceFunctionDescriptorTypeDefinition() {
  PythonType::Definition definition = AnyWrapper::typeDefinition(
      qualifiedTypeName(PythonInferenceFunctionDescriptor::pythonTypeName));
  definition.flags |= Py_TPFLAGS_DISALLOW_INSTANTIATION;
  using D = TarselRuntime::InferenceFunctionDescriptor;
  definition.setGetSet({getterRecord("name", &getName),
                        getterRecord("input_names", &getNames<&D::inputNames>),
                        getterRecord("output_names", &getNames<&D::outputNames>),
                        getterRecord("state_names", &getNames<&D::stateNames>)});
  definition.methods = {methodWithKeywords("input_descriptor", &inputDescriptor),
                        methodWithKeywords("output_descriptor", &outputDescriptor),
                        methodWithKeywords("state_descriptor", &stateDescriptor)};
  return definition;
}

} // namespace TarselPython
