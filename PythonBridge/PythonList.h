#pragma once
// PythonList: a native random-access view of a Python list (or subclass).

#include "PythonBridge/PythonObject.h"

#include <optional>
#include <vector>

namespace PythonBridge {

class PythonList {
public:
  /// A new empty list.
  PythonList();
  /// Nothing unless the object is a list or a subclass of list.
  static std::optional<PythonList> from(const PythonObject &object);

  const PythonObject &pythonObject() const { return object_; }
  PyObject *pointer() const { return object_.pointer(); }

  Py_ssize_t count() const { return PyList_Size(pointer()); }
  Py_ssize_t startIndex() const { return 0; }
  Py_ssize_t endIndex() const { return count(); }

  /// Item i; outside 0..count-1 stops the process.
  PythonObject operator[](Py_ssize_t index) const;
  void set(Py_ssize_t index, const PythonObject &item) const;
  void append(const PythonObject &item) const { PyList_Append(pointer(), item.pointer()); }
  void insert(const PythonObject &item, Py_ssize_t at) const {
    PyList_Insert(pointer(), at, item.pointer());
  }
  void sort() const { PyList_Sort(pointer()); }
  void reverse() const { PyList_Reverse(pointer()); }

  /// Items 0, 1, ... read while the index is below the current length.
  std::vector<PythonObject> items() const;

private:
  explicit PythonList(PythonObject object) : object_(std::move(object)) {}
  PythonObject object_;
};

} // namespace PythonBridge
