#include "_tarsel_runtime/NDArray.h"

#include "_tarsel_runtime/NDArrayDescriptor.h"

#include "PythonBridge/DLPackTensor.h"
#include "PythonBridge/PythonArrayObject.h"
#include "PythonBridge/Tensor.h"
#include "TarselRuntime/Arrays/BitPacking.h"
#include "TarselRuntime/Arrays/LayoutIndexing.h"

#include <cstring>

namespace TarselPython {

using namespace PythonBridge;
using TarselRuntime::NDArray;
using TarselRuntime::ScalarType;

std::string PythonNDArray::description() const {
  const NDArray &array = inner->ndArray;
  return bracketedList(array.shape()) + ", " + std::string(TarselNumerics::name(array.scalarType()));
}

std::optional<std::pair<uint8_t, uint8_t>> dlpackDataType(ScalarType scalarType) {
  using S = ScalarType;
  switch (scalarType) {
  case S::bool_: return std::pair<uint8_t, uint8_t>{6, 8};
  case S::uint1: return std::pair<uint8_t, uint8_t>{6, 1};
  case S::int4: return std::pair<uint8_t, uint8_t>{0, 4};
  case S::int8: return std::pair<uint8_t, uint8_t>{0, 8};
  case S::int16: return std::pair<uint8_t, uint8_t>{0, 16};
  case S::int32: return std::pair<uint8_t, uint8_t>{0, 32};
  case S::int64: return std::pair<uint8_t, uint8_t>{0, 64};
  case S::uint4: return std::pair<uint8_t, uint8_t>{1, 4};
  case S::uint8: return std::pair<uint8_t, uint8_t>{1, 8};
  case S::uint16: return std::pair<uint8_t, uint8_t>{1, 16};
  case S::uint32: return std::pair<uint8_t, uint8_t>{1, 32};
  case S::uint64: return std::pair<uint8_t, uint8_t>{1, 64};
  case S::float8e5m2: return std::pair<uint8_t, uint8_t>{12, 8};
  case S::float8e4m3fn: return std::pair<uint8_t, uint8_t>{10, 8};
  case S::float16: return std::pair<uint8_t, uint8_t>{2, 16};
  case S::float32: return std::pair<uint8_t, uint8_t>{2, 32};
  case S::float64: return std::pair<uint8_t, uint8_t>{2, 64};
  case S::bfloat16: return std::pair<uint8_t, uint8_t>{4, 16};
  case S::cfloat16: return std::pair<uint8_t, uint8_t>{5, 32};
  case S::cfloat32: return std::pair<uint8_t, uint8_t>{5, 64};
  case S::cfloat64: return std::pair<uint8_t, uint8_t>{5, 128};
  default: return std::nullopt;
  }
}

std::optional<ScalarType> scalarTypeOfDLPack(uint8_t code, uint8_t bits) {
  // Booleans are accepted as bytes only (a wider bool would not fit the
  // one-byte elements), and 1-bit booleans are the packed uint1 arrays this
  // module exports.
  if (code == 6) {
    if (bits == 8)
      return ScalarType::bool_;
    if (bits == 1)
      return ScalarType::uint1;
    return std::nullopt;
  }
  for (ScalarType type : TarselNumerics::allScalarTypes) {
    if (type == ScalarType::bool_ || type == ScalarType::uint1)
      continue;
    if (auto pair = dlpackDataType(type); pair && pair->first == code && pair->second == bits)
      return type;
  }
  return std::nullopt;
}

namespace {

/// Dense row-major strides of `shape` in units of `unit` (ValueError on
/// overflow).
std::vector<int64_t> packedStrides(const std::vector<int64_t> &shape, int64_t unit) {
  std::vector<int64_t> strides(shape.size());
  int64_t stride = unit;
  for (std::size_t i = shape.size(); i-- > 0;) {
    strides[i] = stride;
    if (__builtin_mul_overflow(stride, shape[i], &stride))
      throw PythonError::value("Array size overflows.");
  }
  return strides;
}

int64_t elementCount(const std::vector<int64_t> &shape) {
  int64_t count = 1;
  for (int64_t extent : shape) {
    if (extent < 0)
      throw PythonError::value("Array dimensions must not be negative.");
    if (__builtin_mul_overflow(count, extent, &count))
      throw PythonError::value("Array size overflows.");
  }
  return count;
}

/// Visits the source byte offset of every element in row-major order.
template <class Visit>
void forEachSourceOffset(const std::vector<int64_t> &shape, const std::vector<int64_t> &byteStrides,
                         Visit &&visit) {
  const int64_t count = elementCount(shape);
  std::vector<int64_t> index(shape.size(), 0);
  for (int64_t i = 0; i < count; ++i) {
    int64_t offset = 0;
    for (std::size_t d = 0; d < shape.size(); ++d) {
      int64_t term = 0;
      if (__builtin_mul_overflow(index[d], byteStrides[d], &term) ||
          __builtin_add_overflow(offset, term, &offset))
        throw PythonError::value("Array stride overflows.");
    }
    visit(i, offset);
    for (std::size_t d = shape.size(); d-- > 0;) {
      if (++index[d] < shape[d])
        break;
      index[d] = 0;
    }
  }
}

/// Copies element i (s bytes) from source + its strided offset to
/// destination + i·s.
void stridedCopy(const std::byte *source, std::byte *destination, const std::vector<int64_t> &shape,
                 const std::vector<int64_t> &byteStrides, int64_t elementSize) {
  forEachSourceOffset(shape, byteStrides, [&](int64_t i, int64_t offset) {
    std::memcpy(destination + i * elementSize, source + offset, static_cast<std::size_t>(elementSize));
  });
}

struct Destination {
  std::byte *start;
  int64_t byteCount;
};

Destination destinationOf(NDArray &array) {
  auto view = array.mutableRawView();
  return {view._start(), array.storage().availableByteCount()};
}

std::optional<NDArray> arrayFromDLPack(const PythonObject &data) {
  std::optional<DLPackTensor> tensor;
  try {
    tensor.emplace(data);
  } catch (const PythonError &) {
    // Not a usable DLPack producer: the NumPy path gets its turn.
    PyErr_Clear();
    return std::nullopt;
  }
  const int code = tensor->dataType().rawValue, bits = tensor->bitWidth();
  std::optional<ScalarType> scalarType =
      scalarTypeOfDLPack(static_cast<uint8_t>(code), static_cast<uint8_t>(bits));
  if (!scalarType)
    throw PythonError::type("DLPack data type (code " + std::to_string(code) + ", bits " +
                            std::to_string(bits) + ") is not supported.");
  const std::vector<int64_t> shape = tensor->shape();
  const int64_t size = tensor->size();
  const int64_t count = elementCount(shape);
  NDArray array(TarselRuntime::NDArrayDescriptor(*scalarType, shape));
  if (count == 0)
    return array;
  auto source = tensor->data();
  if (!source)
    throw PythonError::buffer("DLPack tensor has no data.");
  Destination destination = destinationOf(array);
  auto strides = tensor->strides();
  if (!strides || TarselRuntime::isContiguousLayout(shape, *strides)) {
    if (size > destination.byteCount)
      throw PythonError::buffer("DLPack tensor is larger than its shape.");
    std::memcpy(destination.start, source->data(), static_cast<std::size_t>(size));
    return array;
  }
  if (bits % 8 != 0)
    throw PythonError::buffer("Strided DLPack tensors of types narrower than a byte are not supported.");
  const int64_t elementSize = bits / 8;
  std::vector<int64_t> byteStrides(strides->size());
  for (std::size_t d = 0; d < strides->size(); ++d)
    if (__builtin_mul_overflow((*strides)[d], elementSize, &byteStrides[d]))
      throw PythonError::value("DLPack tensor stride overflows.");
  stridedCopy(source->data(), destination.start, shape, byteStrides, elementSize);
  return array;
}

std::optional<ScalarType> scalarTypeOfNumPyDType(std::string_view name) {
  static const std::pair<std::string_view, ScalarType> table[] = {
      {"numpy.dtype[bfloat16]", ScalarType::bfloat16},
      {"numpy.dtype[float8_e4m3fn]", ScalarType::float8e4m3fn},
      {"numpy.dtype[float8_e5m2]", ScalarType::float8e5m2},
      {"numpy.dtype[float8_e8m0fnu]", ScalarType::float8e8m0fn},
      {"numpy.dtype[float4_e2m1fn]", ScalarType::float4e2m1fn},
      {"numpy.dtype[int2]", ScalarType::int2},
      {"numpy.dtype[uint2]", ScalarType::uint2},
      {"numpy.dtype[int4]", ScalarType::int4},
      {"numpy.dtype[uint4]", ScalarType::uint4},
  };
  for (const auto &[dtypeName, scalarType] : table)
    if (dtypeName == name)
      return scalarType;
  return std::nullopt;
}

std::optional<NDArray> arrayFromNumPy(const PythonObject &data) {
  auto source = PythonArrayObject::from(data);
  if (!source)
    return std::nullopt;
  const char *dtypeName = Py_TYPE(source->dtype().pointer())->tp_name;
  std::optional<ScalarType> scalarType = scalarTypeOfNumPyDType(dtypeName ? dtypeName : "");
  if (!scalarType) {
    PySys_FormatStdout("dtype %s is not supported\n", dtypeName ? dtypeName : "");
    return std::nullopt;
  }
  if (!source->dataPointer())
    return std::nullopt;
  const int64_t elementSize = source->elementSize();
  const bool subByte = TarselNumerics::isSubByte(*scalarType);
  // Sub-byte sources hold one element per byte.
  const int64_t expectedSize = subByte ? 1 : TarselNumerics::byteCount(*scalarType);
  if (elementSize != expectedSize)
    throw PythonError::type(std::string("dtype ") + dtypeName + " has elements of " +
                            std::to_string(elementSize) + " bytes, expected " +
                            std::to_string(expectedSize) + ".");
  const std::vector<int64_t> shape = source->shape();
  const int64_t count = elementCount(shape);
  NDArray array(TarselRuntime::NDArrayDescriptor(*scalarType, shape));
  if (count == 0)
    return array;
  Destination destination = destinationOf(array);
  const auto *start = static_cast<const std::byte *>(source->dataPointer());
  const std::vector<int64_t> sourceStrides = source->strides();
  if (subByte) {
    // Sources that are not C-contiguous are read through their strides, so
    // nothing outside their buffer is touched.
    const uint8_t mask = TarselRuntime::subByteMask(*scalarType);
    std::span<std::byte> bytes(destination.start, static_cast<std::size_t>(destination.byteCount));
    forEachSourceOffset(shape, sourceStrides, [&](int64_t i, int64_t offset) {
      TarselRuntime::storePackedElement(static_cast<uint8_t>(start[offset]) & mask, i, *scalarType,
                                        bytes);
    });
    return array;
  }
  if (sourceStrides == packedStrides(shape, elementSize)) {
    std::memcpy(destination.start, start, static_cast<std::size_t>(destination.byteCount));
    return array;
  }
  stridedCopy(start, destination.start, shape, sourceStrides, elementSize);
  return array;
}

int initialize(PyObject *self, PyObject *args, PyObject *kwargs) {
  return guardedStatus([&] {
    ArgumentParser parser("init()", args, kwargs);
    PythonObject data = parser.parseMixed("data");
    const std::string backing = parser.parseMixed<std::string>("backing");
    if (backing != "bytes")
      throw PythonError::runtime("Backing of kind '" + backing + "' is not supported");
    std::optional<NDArray> array = arrayFromDLPack(data);
    if (!array)
      array = arrayFromNumPy(data);
    if (!array) {
      std::string text = data.description();
      PyErr_Clear();
      throw PythonError::type("Unable to create NDArray from " + text + ".");
    }
    initializeBox(self, PythonNDArray{std::make_shared<NDArrayWrapper>(std::move(*array))});
    return 0;
  });
}

PyObject *getDType(PyObject *self, void *) {
  return guarded([&] {
    auto wrapper = requireWrapper<PythonNDArray>(self);
    return PythonObject(TarselNumerics::name(wrapper->wrapped.inner->ndArray.scalarType()))
        .pointerIncreasingReferenceCount();
  });
}

PyObject *tupleOf(const TarselRuntime::DimensionArray &values) {
  std::vector<PythonObject> items;
  for (int64_t value : values)
    items.push_back(PythonObject(value));
  return PythonObject::tuple(items).pointerIncreasingReferenceCount();
}

PyObject *getShape(PyObject *self, void *) {
  return guarded([&] { return tupleOf(requireWrapper<PythonNDArray>(self)->wrapped.inner->ndArray.shape()); });
}

PyObject *getStrides(PyObject *self, void *) {
  return guarded([&] { return tupleOf(requireWrapper<PythonNDArray>(self)->wrapped.inner->ndArray.strides()); });
}

PyObject *fromDescriptor(PyObject *, PyObject *args, PyObject *kwargs) {
  return guarded([&] {
    ArgumentParser parser("from_descriptor()", args, kwargs);
    auto descriptor = parser.parseMixed<PythonNDArrayDescriptor>("descriptor");
    if (descriptor.inner.hasDynamicShape())
      throw PythonError::value("Cannot create NDArray from descriptor with dynamic shapes.");
    NDArray array(descriptor.inner);
    return toPython(PythonNDArray{std::make_shared<NDArrayWrapper>(std::move(array))})
        .pointerIncreasingReferenceCount();
  });
}

PyObject *toDLPack(PyObject *self, PyObject *, PyObject *) {
  return guarded([&] {
    auto wrapper = requireWrapper<PythonNDArray>(self);
    const NDArray &array = wrapper->wrapped.inner->ndArray;
    auto dataType = dlpackDataType(array.scalarType());
    if (!dataType)
      throw PythonError::runtime("dtype " + std::string(TarselNumerics::name(array.scalarType())) +
                                 " is not supported by DLPack");
    // DLPack strides cannot describe interleaved placement.
    if (!array.unownedView().hasTrivialInterleave())
      throw PythonError::buffer("DLPack can't represent interleaved arrays");
    // A private copy: the copy's first mutable view moves it to storage of
    // its own, so the export never aliases the array.
    NDArray copy = array;
    auto view = copy.mutableRawView();
    auto keep = std::make_shared<NDArrayWrapper>(copy);
    Tensor tensor;
    const int64_t byteCount = elementCount(copy.shape().toVector()) == 0 ? 0 : view.storageByteCount();
    tensor.data = std::span<std::byte>(view._start(), static_cast<std::size_t>(byteCount));
    tensor.deallocator = [keep](std::span<std::byte>) {};
    tensor.shape = copy.shape().toVector();
    tensor.strides = copy.strides().toVector();
    tensor.dataType = {dataType->first};
    tensor.bitWidth = dataType->second;
    tensor.isUniquelyReferenced = true;
    return tensor.createTensorObject(requireModule(moduleName)).pointerIncreasingReferenceCount();
  });
}

int getBuffer(PyObject *self, Py_buffer *view, int flags) {
  if (!view) {
    PyErr_SetString(PyExc_BufferError, "view argument can't be nil");
    return -1;
  }
  view->obj = nullptr;
  return guardedStatus([&] {
    if (flags & PyBUF_WRITABLE)
      throw PythonError::buffer("array buffer is not writable");
    auto wrapper = requireWrapper<PythonNDArray>(self);
    const NDArray &array = wrapper->wrapped.inner->ndArray;
    auto raw = array.rawView();
    for (int64_t factor : raw.interleave())
      if (factor != 1)
        throw PythonError::buffer("buffer can't represent non-contiguous arrays");
    const std::vector<int64_t> shape = array.shape().toVector();
    // Dense row-major placement; extents of 0 and 1 leave strides free.
    if (!TarselRuntime::isContiguousLayout(shape, raw.strides()))
      throw PythonError::buffer("buffer can't represent non-packed arrays");
    const ScalarType scalarType = array.scalarType();
    const int64_t count = elementCount(shape);
    // Packed sub-byte elements take (count × bits + 7) / 8 bytes, not one
    // byte each: the length never reaches past the storage.
    int64_t length = 0;
    if (TarselNumerics::isSubByte(scalarType))
      length = (count * TarselNumerics::bitCount(scalarType) + 7) / 8;
    else if (__builtin_mul_overflow(count, int64_t{TarselNumerics::byteCount(scalarType)}, &length))
      throw PythonError::buffer("Array size overflows.");
    static std::byte emptyBuffer[1];
    std::byte *start = raw._view().startAddress();
    // The view keeps the storage itself alive (the _NDArray may be given a
    // new array while the view lives); released in releaseBuffer.
    view->internal = new NDArray(array);
    view->buf = start && length > 0 ? start : emptyBuffer;
    view->obj = Py_NewRef(self);
    view->len = length;
    view->itemsize = TarselNumerics::byteCount(scalarType);
    view->readonly = 1;
    view->ndim = 1;
    view->format = nullptr;
    view->shape = nullptr;
    view->strides = nullptr;
    view->suboffsets = nullptr;
    return 0;
  });
}

void releaseBuffer(PyObject *, Py_buffer *view) {
  delete static_cast<NDArray *>(view->internal);
  view->internal = nullptr;
}

} // namespace

PythonType::Definition ndArrayTypeDefinition() {
  PythonType::Definition definition =
      AnyWrapper::typeDefinition(qualifiedTypeName(PythonNDArray::pythonTypeName));
  definition.setSlot(SlotKey::init, &initialize);
  definition.setSlot(SlotKey::bufferGetBuffer, &getBuffer);
  definition.setSlot(SlotKey::bufferReleaseBuffer, &releaseBuffer);
  definition.setGetSet({getterRecord("dtype", &getDType), getterRecord("shape", &getShape),
                        getterRecord("strides", &getStrides)});
  definition.methods = {staticMethodWithKeywords("from_descriptor", &fromDescriptor),
                        methodWithKeywords("to_dlpack", &toDLPack)};
  return definition;
}

} // namespace TarselPython
