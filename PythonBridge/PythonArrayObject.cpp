#include "PythonBridge/PythonArrayObject.h"

#include "PythonBridge/PythonConversion.h"

#include <cstring>

namespace PythonBridge {

namespace {
constexpr int maximumRank = 64;
}

std::optional<PythonArrayObject> PythonArrayObject::from(const PythonObject &object) {
  PyTypeObject *type = Py_TYPE(object.pointer());
  if (!type->tp_name || std::strcmp(type->tp_name, "numpy.ndarray") != 0)
    return std::nullopt;
  // NumPy's array type is a static type; a class made in Python with the
  // same name is not an array, whatever its size.
  if (type->tp_flags & Py_TPFLAGS_HEAPTYPE)
    return std::nullopt;
  if (type->tp_basicsize < static_cast<Py_ssize_t>(sizeof(NumPyArrayFields)))
    return std::nullopt;
  auto *fields = reinterpret_cast<NumPyArrayFields *>(object.pointer());
  if (fields->nd < 0 || fields->nd > maximumRank)
    return std::nullopt;
  if (fields->nd > 0 && (!fields->dimensions || !fields->strides))
    return std::nullopt;
  if (!fields->descr)
    return std::nullopt;
  auto dtype = object.attribute("dtype");
  if (!dtype || dtype->pointer() != fields->descr)
    return std::nullopt;
  if (Py_TYPE(fields->descr)->tp_basicsize < static_cast<Py_ssize_t>(sizeof(NumPyDescriptorFields)))
    return std::nullopt;
  auto itemSizeObject = dtype->attribute("itemsize");
  if (!itemSizeObject || !PyLong_Check(itemSizeObject->pointer()))
    return std::nullopt;
  auto itemSize = fromPython<int64_t>(*itemSizeObject);
  auto *descriptor = reinterpret_cast<NumPyDescriptorFields *>(fields->descr);
  if (!itemSize || *itemSize != descriptor->elsize || descriptor->elsize < 0)
    return std::nullopt;
  return PythonArrayObject(object);
}

std::vector<int64_t> PythonArrayObject::shape() const {
  const NumPyArrayFields *fields = pointer();
  return std::vector<int64_t>(fields->dimensions, fields->dimensions + fields->nd);
}

std::vector<int64_t> PythonArrayObject::strides() const {
  const NumPyArrayFields *fields = pointer();
  return std::vector<int64_t>(fields->strides, fields->strides + fields->nd);
}

} // namespace PythonBridge
