#include "_tarsel_runtime/NDArrayDescriptor.h"

namespace TarselPython {

using namespace PythonBridge;

std::string storageKindName(TarselRuntime::NDArrayDescriptor::StorageKind kind) {
  switch (kind) {
  case TarselRuntime::NDArrayDescriptor::StorageKind::bytes: return "bytes";
  }
  return "bytes";
}

std::string PythonNDArrayDescriptor::description() const {
  return bracketedList(inner.shape()) + ", " +
         std::string(TarselNumerics::name(inner.scalarType())) + ", " +
         storageKindName(inner.storageKind());
}

namespace {
PyObject *getShape(PyObject *self, void *) {
  return guarded([&] {
    auto wrapper = requireWrapper<PythonNDArrayDescriptor>(self);
    return toPython(wrapper->wrapped.inner.shape()).pointerIncreasingReferenceCount();
  });
}
PyObject *getStorageKind(PyObject *self, void *) {
  return guarded([&] {
    auto wrapper = requireWrapper<PythonNDArrayDescriptor>(self);
    return PythonObject(storageKindName(wrapper->wrapped.inner.storageKind()))
        .pointerIncreasingReferenceCount();
  });
}
PyObject *getDType(PyObject *self, void *) {
  return guarded([&] {
    auto wrapper = requireWrapper<PythonNDArrayDescriptor>(self);
    return PythonObject(TarselNumerics::name(wrapper->wrapped.inner.scalarType()))
        .pointerIncreasingReferenceCount();
  });
}
PyObject *getRank(PyObject *self, void *) {
  return guarded([&] {
    auto wrapper = requireWrapper<PythonNDArrayDescriptor>(self);
    return PythonObject(wrapper->wrapped.inner.rank()).pointerIncreasingReferenceCount();
  });
}
} // namespace

PythonType::Definition ndArrayDescriptorTypeDefinition() {
  PythonType::Definition definition =
      AnyWrapper::typeDefinition(qualifiedTypeName(PythonNDArrayDescriptor::pythonTypeName));
  definition.flags |= Py_TPFLAGS_DISALLOW_INSTANTIATION;
  definition.setGetSet({getterRecord("shape", &getShape), getterRecord("storage_kind", &getStorageKind),
                        getterRecord("dtype", &getDType), getterRecord("rank", &getRank)});
  return definition;
}

} // namespace TarselPython
