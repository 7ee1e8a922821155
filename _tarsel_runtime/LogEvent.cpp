#include "_tarsel_runtime/LogEvent.h"

#include "_tarsel_runtime/CompileIdentifiers.h"

namespace TarselPython {

using namespace PythonBridge;

PythonObject metadataObject(const TarselCommon::LogEvent::Metadata &metadata) {
  PythonDictionary dict;
  for (const auto &[key, value] : metadata)
    dict.set(key, PythonObject(value));
  return dict.pythonObject();
}

std::string PythonLogEvent::description() const {
  return "ID: " + inner.eventId() + "\nPhase: " +
         std::string(TarselCommon::description(inner.phase())) + "\nData: " +
         inner.data().description() + "\nTimestamp: " + std::to_string(inner.timestamp()) +
         "\nMetadata: " + metadataObject(inner.metadata()).description() + "\nCompileIds: " +
         PythonCompileIdentifiers{inner.compileIds()}.description();
}

namespace {
PyObject *getTimestamp(PyObject *self, void *) {
  return guarded([&] {
    return PyLong_FromUnsignedLongLong(requireWrapper<PythonLogEvent>(self)->wrapped.inner.timestamp());
  });
}
PyObject *getEventId(PyObject *self, void *) {
  return guarded([&] {
    return PythonObject(requireWrapper<PythonLogEvent>(self)->wrapped.inner.eventId())
        .pointerIncreasingReferenceCount();
  });
}
PyObject *getPhase(PyObject *self, void *) {
  return guarded([&] {
    return PythonObject(
               TarselCommon::description(requireWrapper<PythonLogEvent>(self)->wrapped.inner.phase()))
        .pointerIncreasingReferenceCount();
  });
}
PyObject *getData(PyObject *self, void *) {
  return guarded([&] {
    return PythonObject(requireWrapper<PythonLogEvent>(self)->wrapped.inner.data().description())
        .pointerIncreasingReferenceCount();
  });
}
PyObject *getMetadata(PyObject *self, void *) {
  return guarded([&] {
    return metadataObject(requireWrapper<PythonLogEvent>(self)->wrapped.inner.metadata())
        .pointerIncreasingReferenceCount();
  });
}
PyObject *getCompileIds(PyObject *self, void *) {
  return guarded([&] {
    auto wrapper = requireWrapper<PythonLogEvent>(self);
    return toPython(PythonCompileIdentifiers{wrapper->wrapped.inner.compileIds()})
        .pointerIncreasingReferenceCount();
  });
}
} // namespace

PythonType::Definition logEventTypeDefinition() {
  PythonType::Definition definition =
      AnyWrapper::typeDefinition(qualifiedTypeName(PythonLogEvent::pythonTypeName));
  definition.flags |= Py_TPFLAGS_DISALLOW_INSTANTIATION;
  definition.setGetSet({getterRecord("timestamp", &getTimestamp), getterRecord("event_id", &getEventId),
                        getterRecord("phase", &getPhase), getterRecord("data", &getData),
                        getterRecord("metadata", &getMetadata), getterRecord("compile_ids", &getCompileIds)});
  return definition;
}

} // namespace TarselPython
