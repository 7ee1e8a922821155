#include "_tarsel_runtime/CompileIdentifiers.h"

namespace TarselPython {

using namespace PythonBridge;

std::string PythonCompileIdentifiers::description() const {
  return "CompileIdentifiers(id=" + std::to_string(inner.id()) + ", delegate_id=" +
         (inner.delegateId() == noDelegate ? std::string("nil")
                                           : std::to_string(inner.delegateId())) +
         ")";
}

namespace {
int initialize(PyObject *self, PyObject *args, PyObject *kwargs) {
  return guardedStatus([&] {
    ArgumentParser parser("init()", args, kwargs);
    const int64_t identifier = parser.parseMixed<int64_t>("identifier");
    const std::optional<int64_t> delegateId =
        parser.parseMixed<std::optional<int64_t>>("delegate_id", std::optional<int64_t>());
    // Identifiers are unsigned: a negative number has no value to stand for.
    if (identifier < 0)
      throw PythonError::value("init() identifier must not be negative");
    if (delegateId && *delegateId < 0)
      throw PythonError::value("init() delegate_id must not be negative");
    initializeBox(self, PythonCompileIdentifiers{TarselCommon::CompileIdentifiers(
                            static_cast<uint64_t>(identifier),
                            delegateId ? static_cast<uint64_t>(*delegateId)
                                       : PythonCompileIdentifiers::noDelegate)});
    return 0;
  });
}

PyObject *getId(PyObject *self, void *) {
  return guarded([&] {
    auto wrapper = requireWrapper<PythonCompileIdentifiers>(self);
    return PyLong_FromUnsignedLongLong(wrapper->wrapped.inner.id());
  });
}

PyObject *getDelegateId(PyObject *self, void *) {
  return guarded([&]() -> PyObject * {
    auto wrapper = requireWrapper<PythonCompileIdentifiers>(self);
    const uint64_t delegateId = wrapper->wrapped.inner.delegateId();
    if (delegateId == PythonCompileIdentifiers::noDelegate)
      Py_RETURN_NONE;
    return PyLong_FromUnsignedLongLong(delegateId);
  });
}
} // namespace

PythonType::Definition compileIdentifiersTypeDefinition() {
  PythonType::Definition definition =
      AnyWrapper::typeDefinition(qualifiedTypeName(PythonCompileIdentifiers::pythonTypeName));
  definition.setSlot(SlotKey::init, &initialize);
  definition.setGetSet({getterRecord("id", &getId), getterRecord("delegate_id", &getDelegateId)});
  return definition;
}

} // namespace TarselPython
