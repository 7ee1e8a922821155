#include "PythonBridge/PythonDictionary.h"

namespace PythonBridge {

PythonDictionary::PythonDictionary() : object_(PythonObject::none()) {
  PyObject *dict = PyDict_New();
  if (!dict)
    fatalError("Failed to create a Python dict.");
  object_ = PythonObject::consuming(dict);
}

std::optional<PythonDictionary> PythonDictionary::from(const PythonObject &object) {
  if (!PyDict_Check(object.pointer()))
    return std::nullopt;
  return PythonDictionary(object);
}

PythonList PythonDictionary::keys() const {
  return *PythonList::from(PythonObject::consuming(PyDict_Keys(pointer())));
}

PythonList PythonDictionary::values() const {
  return *PythonList::from(PythonObject::consuming(PyDict_Values(pointer())));
}

std::optional<PythonObject> PythonDictionary::operator[](std::string_view key) const {
  return (*this)[PythonObject(key)];
}

std::optional<PythonObject> PythonDictionary::operator[](const PythonObject &key) const {
  PyObject *value = PyDict_GetItemWithError(pointer(), key.pointer());
  if (!value) {
    PyErr_Clear();
    return std::nullopt;
  }
  return PythonObject::retaining(value);
}

void PythonDictionary::set(std::string_view key, const std::optional<PythonObject> &value) const {
  set(PythonObject(key), value);
}

void PythonDictionary::set(const PythonObject &key,
                           const std::optional<PythonObject> &value) const {
  if (value) {
    PyDict_SetItem(pointer(), key.pointer(), value->pointer());
  } else if (PyDict_DelItem(pointer(), key.pointer()) != 0) {
    PyErr_Clear();
  }
}

} // namespace PythonBridge
