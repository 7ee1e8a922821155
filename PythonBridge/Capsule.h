#pragma once
// Capsule: a Python capsule carrying a native pointer under a name. Names
// must be static texts: CPython keeps the pointer and does not copy them.

#include "PythonBridge/PythonObject.h"

#include <optional>
#include <string>

namespace PythonBridge {

class Capsule {
public:
  /// A new capsule; a null pointer or an allocation failure stops the process.
  Capsule(const char *name, void *pointer, PyCapsule_Destructor destructor = nullptr);
  /// Nothing unless the object's type is exactly the capsule type.
  static std::optional<Capsule> from(const PythonObject &object);

  const PythonObject &pythonObject() const { return object_; }
  PyObject *pointer() const { return object_.pointer(); }

  std::optional<std::string> name() const;
  bool isValid(const char *name) const { return PyCapsule_IsValid(pointer(), name) != 0; }
  /// The pointer, read under the capsule's own current name.
  void *storedPointer() const;
  void setStoredPointer(void *value) const { PyCapsule_SetPointer(pointer(), value); }
  void *context() const { return PyCapsule_GetContext(pointer()); }
  void setContext(void *value) const { PyCapsule_SetContext(pointer(), value); }
  PyCapsule_Destructor destructor() const { return PyCapsule_GetDestructor(pointer()); }
  void setDestructor(PyCapsule_Destructor value) const {
    PyCapsule_SetDestructor(pointer(), value);
  }
  void rename(const char *name) const { PyCapsule_SetName(pointer(), name); }

private:
  explicit Capsule(PythonObject object) : object_(std::move(object)) {}
  PythonObject object_;
};

} // namespace PythonBridge
