#pragma once
// PythonArrayObject: direct read access to a NumPy 2 array, read in place
// through NumPy's published C layout of the array object and its dtype. The
// object is recognised by its type name "numpy.ndarray" and accepted only
// when its layout checks out (see `from`); NumPy is never imported.

#include "PythonBridge/PythonObject.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace PythonBridge {

/// NumPy 2's array object layout, after the object head.
struct NumPyArrayFields {
  PyObject_HEAD
  char *data;
  int nd;
  Py_ssize_t *dimensions;
  Py_ssize_t *strides;
  PyObject *base;
  PyObject *descr;
  int flags;
  PyObject *weakreflist;
  void *bufferInfo;
  PyObject *memHandler;
};

/// NumPy 2's dtype (descriptor) layout, up to the fields read here.
struct NumPyDescriptorFields {
  PyObject_HEAD
  PyTypeObject *typeobj;
  char kind;
  char type;
  char byteorder;
  char formerFlags;
  int typeNum;
  uint64_t flags;
  Py_ssize_t elsize;
  Py_ssize_t alignment;
};

class PythonArrayObject {
public:
  /// The array, or nothing unless all of these hold: the type's name is
  /// exactly "numpy.ndarray" and it is a static (not a heap) type; its basic size covers the array structure; the
  /// rank is 0..64 with dimension and stride pointers present when the rank
  /// is positive; the object's `dtype` attribute is the descriptor the
  /// structure points at, whose type's basic size covers the descriptor
  /// structure; and `dtype.itemsize` equals the descriptor's element size.
  /// Objects that merely carry the name are refused instead of being read
  /// at wild offsets.
  static std::optional<PythonArrayObject> from(const PythonObject &object);

  const PythonObject &pythonObject() const { return object_; }
  NumPyArrayFields *pointer() const {
    return reinterpret_cast<NumPyArrayFields *>(object_.pointer());
  }
  void *dataPointer() const { return pointer()->data; }
  int64_t rank() const { return pointer()->nd; }
  std::vector<int64_t> shape() const;
  /// Byte strides.
  std::vector<int64_t> strides() const;
  int64_t elementSize() const { return descriptor()->elsize; }
  int64_t alignment() const { return descriptor()->alignment; }
  PythonObject dtype() const { return PythonObject::retaining(pointer()->descr); }

private:
  explicit PythonArrayObject(PythonObject object) : object_(std::move(object)) {}
  NumPyDescriptorFields *descriptor() const {
    return reinterpret_cast<NumPyDescriptorFields *>(pointer()->descr);
  }
  PythonObject object_;
};

} // namespace PythonBridge
