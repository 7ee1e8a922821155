#include "PythonBridge/PythonConversion.h"

namespace PythonBridge {

namespace {
std::optional<int64_t> integerOfLong(PyObject *value) {
  int overflow = 0;
  long long result = PyLong_AsLongLongAndOverflow(value, &overflow);
  if (overflow != 0 || (result == -1 && PyErr_Occurred())) {
    PyErr_Clear();
    return std::nullopt;
  }
  return static_cast<int64_t>(result);
}
} // namespace

std::optional<int64_t> PythonConversion<int64_t>::fromPython(const PythonObject &object) {
  if (PyLong_Check(object.pointer()))
    return integerOfLong(object.pointer());
  PyObject *converted = PyNumber_Long(object.pointer());
  if (!converted) {
    PyErr_Clear();
    return std::nullopt;
  }
  PythonObject owner = PythonObject::consuming(converted);
  return integerOfLong(converted);
}

std::optional<double> PythonConversion<double>::fromPython(const PythonObject &object) {
  PyObject *converted = PyNumber_Float(object.pointer());
  if (!converted) {
    PyErr_Clear();
    return std::nullopt;
  }
  PythonObject owner = PythonObject::consuming(converted);
  return PyFloat_AsDouble(converted);
}

namespace detail {

std::string typeText(PyObject *object) {
  const char *name = Py_TYPE(object)->tp_name;
  return name ? name : "<unnamed type>";
}

void assignSequence(const std::vector<PythonObject> &items, PyObject *target) {
  const auto count = static_cast<Py_ssize_t>(items.size());
  auto mismatch = [&](const char *kind, Py_ssize_t length) {
    fatalError("Can't assign array with " + std::to_string(count) + " elements to " + kind +
               " with " + std::to_string(length) + " elements.");
  };
  if (PyList_Check(target)) {
    if (PyList_Size(target) != count)
      mismatch("list", PyList_Size(target));
    for (Py_ssize_t i = 0; i < count; ++i)
      if (PyList_SetItem(target, i, items[static_cast<std::size_t>(i)].pointerIncreasingReferenceCount()) != 0)
        fatalError("List index out of bounds.");
    return;
  }
  if (PyTuple_Check(target)) {
    if (PyTuple_Size(target) != count)
      mismatch("tuple", PyTuple_Size(target));
    for (Py_ssize_t i = 0; i < count; ++i)
      if (PyTuple_SetItem(target, i, items[static_cast<std::size_t>(i)].pointerIncreasingReferenceCount()) != 0)
        fatalError("Tuple index out of bounds.");
    return;
  }
  if (PySequence_Check(target)) {
    const Py_ssize_t length = PySequence_Size(target);
    if (length != count)
      mismatch("sequence", length);
    for (Py_ssize_t i = 0; i < count; ++i)
      if (PySequence_SetItem(target, i, items[static_cast<std::size_t>(i)].pointer()) != 0)
        fatalError("Sequence index out of bounds.");
    return;
  }
  fatalError("Can't assign array to non-sequence Python object " + typeText(target) + ".");
}

void assignDictionary(const std::vector<std::pair<PythonObject, PythonObject>> &pairs,
                      PyObject *target) {
  if (!PyDict_Check(target))
    fatalError("Can't assign dictionary to Python object of type " + typeText(target) + ".");
  PyDict_Clear(target);
  for (const auto &[key, value] : pairs)
    PyDict_SetItem(target, key.pointer(), value.pointer());
}

} // namespace detail

std::optional<std::vector<PythonObject>> arrayOfObjects(const PythonObject &object) {
  PyObject *pointer = object.pointer();
  std::vector<PythonObject> result;
  if (PyList_Check(pointer)) {
    for (Py_ssize_t i = 0; i < PyList_Size(pointer); ++i)
      result.push_back(PythonObject::retaining(PyList_GetItem(pointer, i)));
    return result;
  }
  if (PyTuple_Check(pointer)) {
    for (Py_ssize_t i = 0; i < PyTuple_Size(pointer); ++i)
      result.push_back(PythonObject::retaining(PyTuple_GetItem(pointer, i)));
    return result;
  }
  if (!PySequence_Check(pointer))
    return std::nullopt;
  Py_ssize_t size = PySequence_Size(pointer);
  if (size < 0) {
    PyErr_Clear();
    return std::nullopt;
  }
  for (Py_ssize_t i = 0; i < size; ++i) {
    PyObject *item = PySequence_GetItem(pointer, i);
    if (!item) {
      // An item that cannot be read fails the whole conversion.
      PyErr_Clear();
      return std::nullopt;
    }
    result.push_back(PythonObject::consuming(item));
  }
  return result;
}

std::optional<std::map<std::string, PythonObject>> dictionaryOfObjects(const PythonObject &object) {
  if (!PyDict_Check(object.pointer()))
    return std::nullopt;
  std::map<std::string, PythonObject> result;
  Py_ssize_t position = 0;
  PyObject *key = nullptr, *value = nullptr;
  while (PyDict_Next(object.pointer(), &position, &key, &value)) {
    auto text = PythonObject::text(key);
    if (!text)
      return std::nullopt;
    result.insert_or_assign(std::move(*text), PythonObject::retaining(value));
  }
  return result;
}

PythonObject dictionaryObject(const std::map<std::string, PythonObject> &entries) {
  PythonDictionary dict;
  for (const auto &[key, value] : entries)
    PyDict_SetItem(dict.pointer(), PythonObject(key).pointer(), value.pointer());
  return dict.pythonObject();
}

} // namespace PythonBridge
