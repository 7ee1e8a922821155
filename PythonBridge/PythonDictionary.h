#pragma once
// PythonDictionary: a view of a Python dict (or subclass).

#include "PythonBridge/PythonList.h"
#include "PythonBridge/PythonObject.h"

#include <optional>
#include <string_view>

namespace PythonBridge {

class PythonDictionary {
public:
  /// A new empty dict.
  PythonDictionary();
  /// Nothing unless the object is a dict or a subclass of dict.
  static std::optional<PythonDictionary> from(const PythonObject &object);

  const PythonObject &pythonObject() const { return object_; }
  PyObject *pointer() const { return object_.pointer(); }

  Py_ssize_t count() const { return PyDict_Size(pointer()); }
  void removeAll() const { PyDict_Clear(pointer()); }
  PythonList keys() const;
  PythonList values() const;

  /// The value of a key, or none; raises nothing.
  std::optional<PythonObject> operator[](std::string_view key) const;
  std::optional<PythonObject> operator[](const PythonObject &key) const;
  /// Stores a value; none removes the key (an absent key is no error).
  void set(std::string_view key, const std::optional<PythonObject> &value) const;
  void set(const PythonObject &key, const std::optional<PythonObject> &value) const;

private:
  explicit PythonDictionary(PythonObject object) : object_(std::move(object)) {}
  PythonObject object_;
};

} // namespace PythonBridge
