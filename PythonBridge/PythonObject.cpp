#include "PythonBridge/PythonObject.h"

#include "PythonBridge/InterpreterGate.h"
#include "PythonBridge/PythonType.h"

#include <cstdio>
#include <cstdlib>

namespace PythonBridge {

void fatalError(std::string_view message) {
  std::fprintf(stderr, "Fatal error: %.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

PythonObject::Holder::~Holder() {
  // A thread the interpreter gate refuses (interpreter gone or on its way
  // out) touches nothing: the reference is left to the interpreter's
  // teardown.
  withLiveInterpreter([&] { Py_DecRef(pointer); });
}

PythonObject PythonObject::retaining(PyObject *pointer) {
  if (!pointer)
    fatalError("PythonObject made from a null pointer.");
  withGIL([&] { Py_IncRef(pointer); });
  return PythonObject(std::make_shared<Holder>(pointer));
}

PythonObject PythonObject::consuming(PyObject *pointer) {
  if (!pointer)
    fatalError("PythonObject made from a null pointer.");
  return PythonObject(std::make_shared<Holder>(pointer));
}

PythonObject PythonObject::none() {
  // None is immortal in CPython 3.12: the handle takes no reference and the
  // decrement at its end has no effect.
  return PythonObject(std::make_shared<Holder>(Py_None));
}

PythonObject::PythonObject(std::string_view text) {
  PyObject *s = PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
  if (!s)
    fatalError("Failed to create a Python string.");
  holder_ = std::make_shared<Holder>(s);
}

PythonObject::PythonObject(int64_t value) {
  PyObject *o = PyLong_FromLongLong(value);
  if (!o)
    fatalError("Failed to create a Python int.");
  holder_ = std::make_shared<Holder>(o);
}

PythonObject::PythonObject(float value) : PythonObject(static_cast<double>(value)) {}

PythonObject::PythonObject(double value) {
  PyObject *o = PyFloat_FromDouble(value);
  if (!o)
    fatalError("Failed to create a Python float.");
  holder_ = std::make_shared<Holder>(o);
}

PythonObject::PythonObject(const std::vector<PythonObject> &items) {
  PyObject *list = PyList_New(static_cast<Py_ssize_t>(items.size()));
  if (!list)
    fatalError("Failed to create a Python list.");
  for (std::size_t i = 0; i < items.size(); ++i)
    PyList_SetItem(list, static_cast<Py_ssize_t>(i), items[i].pointerIncreasingReferenceCount());
  holder_ = std::make_shared<Holder>(list);
}

PythonObject PythonObject::tuple(const std::vector<PythonObject> &items) {
  PyObject *tuple = PyTuple_New(static_cast<Py_ssize_t>(items.size()));
  if (!tuple)
    fatalError("Failed to create a Python tuple.");
  for (std::size_t i = 0; i < items.size(); ++i)
    PyTuple_SetItem(tuple, static_cast<Py_ssize_t>(i), items[i].pointerIncreasingReferenceCount());
  return consuming(tuple);
}

PythonObject PythonObject::dictionaryLiteral(
    const std::vector<std::pair<std::string, PythonObject>> &pairs) {
  PyObject *dict = PyDict_New();
  if (!dict)
    fatalError("Failed to create a Python dict.");
  PythonObject result = consuming(dict);
  for (const auto &[key, value] : pairs)
    PyDict_SetItem(dict, PythonObject(key).pointer(), value.pointer());
  return result;
}

PythonType PythonObject::type() const { return pythonType(pointer()); }

PythonType pythonType(PyObject *object) {
  PyObject *type = reinterpret_cast<PyObject *>(Py_TYPE(object));
  if (!(Py_TYPE(type)->tp_flags & Py_TPFLAGS_TYPE_SUBCLASS))
    fatalError("Object type is not a type.");
  return *PythonType::from(PythonObject::retaining(type));
}

std::optional<PythonObject> PythonObject::attribute(std::string_view name) const {
  PythonObject key(name);
  PyObject *result = PyObject_GetAttr(pointer(), key.pointer());
  if (!result) {
    PyErr_Clear();
    return std::nullopt;
  }
  return consuming(result);
}

std::optional<PythonObject> PythonObject::callAsFunction() const {
  PyObject *result = PyObject_CallNoArgs(pointer());
  if (!result)
    return std::nullopt;
  return consuming(result);
}

std::optional<PythonObject>
PythonObject::callAsFunction(const std::vector<PythonObject> &arguments) const {
  PythonObject args = tuple(arguments);
  PyObject *result = PyObject_CallObject(pointer(), args.pointer());
  if (!result)
    return std::nullopt;
  return consuming(result);
}

PythonObject PythonObject::operator[](Py_ssize_t index) const {
  PyObject *self = pointer();
  unsigned long flags = Py_TYPE(self)->tp_flags;
  PyObject *item = nullptr;
  if (flags & Py_TPFLAGS_LIST_SUBCLASS) {
    item = PyList_GetItem(self, index);
    if (!item)
      fatalError("List index out of bounds.");
    return retaining(item);
  }
  if (flags & Py_TPFLAGS_TUPLE_SUBCLASS) {
    item = PyTuple_GetItem(self, index);
    if (!item)
      fatalError("Tuple index out of bounds.");
    return retaining(item);
  }
  if (PySequence_Check(self)) {
    item = PySequence_GetItem(self, index);
    if (!item)
      fatalError("Sequence index out of bounds.");
    return consuming(item);
  }
  fatalError("object does not support indexing");
}

std::string PythonObject::description() const {
  PyObject *s = PyObject_Str(pointer());
  if (!s)
    return {};
  PythonObject string = consuming(s);
  return text(string.pointer()).value_or(std::string());
}

std::optional<std::string> PythonObject::text() const { return text(pointer()); }

std::optional<std::string> PythonObject::text(PyObject *pointer) {
  if (!pointer || !(Py_TYPE(pointer)->tp_flags & Py_TPFLAGS_UNICODE_SUBCLASS))
    return std::nullopt;
  Py_ssize_t size = 0;
  const char *bytes = PyUnicode_AsUTF8AndSize(pointer, &size);
  if (!bytes) {
    // Lone surrogates have no UTF-8 form; report no text, leave no error.
    PyErr_Clear();
    return std::nullopt;
  }
  return std::string(bytes, static_cast<std::size_t>(size));
}

} // namespace PythonBridge
