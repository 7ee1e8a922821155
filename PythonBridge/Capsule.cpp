#include "PythonBridge/Capsule.h"

namespace PythonBridge {

namespace {
PythonObject newCapsule(const char *name, void *pointer, PyCapsule_Destructor destructor) {
  PyObject *capsule = PyCapsule_New(pointer, name, destructor);
  if (!capsule)
    fatalError("Failed to create capsule.");
  return PythonObject::consuming(capsule);
}
} // namespace

Capsule::Capsule(const char *name, void *pointer, PyCapsule_Destructor destructor)
    : object_(newCapsule(name, pointer, destructor)) {}

std::optional<Capsule> Capsule::from(const PythonObject &object) {
  if (Py_TYPE(object.pointer()) != &PyCapsule_Type)
    return std::nullopt;
  return Capsule(object);
}

std::optional<std::string> Capsule::name() const {
  const char *name = PyCapsule_GetName(pointer());
  if (!name) {
    PyErr_Clear();
    return std::nullopt;
  }
  return std::string(name);
}

void *Capsule::storedPointer() const {
  void *value = PyCapsule_GetPointer(pointer(), PyCapsule_GetName(pointer()));
  if (!value)
    fatalError("Capsule holds no pointer.");
  return value;
}

} // namespace PythonBridge
