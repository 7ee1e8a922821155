#include "PythonBridge/DLPackTensor.h"

#include <limits>

namespace PythonBridge {

namespace {
PythonError notDLPack() { return PythonError::type("Argument must conform to the DLPack protocol."); }

PythonObject obtainCapsuleObject(const PythonObject &object) {
  PythonObject name("__dlpack__");
  PythonObject version = PythonObject::tuple({PythonObject(int64_t{1}), PythonObject(int64_t{1})});
  PythonObject keywordNames = PythonObject::tuple({PythonObject("max_version")});
  PyObject *arguments[] = {object.pointer(), version.pointer()};
  PyObject *result =
      PyObject_VectorcallMethod(name.pointer(), arguments, 1, keywordNames.pointer());
  if (!result && PyErr_ExceptionMatches(PyExc_TypeError)) {
    // An exporter that predates the max_version keyword.
    PyErr_Clear();
    result = PyObject_CallMethodNoArgs(object.pointer(), name.pointer());
  }
  if (!result) {
    PyErr_Clear();
    throw notDLPack();
  }
  return PythonObject::consuming(result);
}

Capsule checkedCapsule(const PythonObject &object) {
  auto capsule = Capsule::from(obtainCapsuleObject(object));
  if (!capsule || !(capsule->isValid(DLPackNames::versionedCapsule) ||
                    capsule->isValid(DLPackNames::capsule)))
    throw notDLPack();
  return *capsule;
}
} // namespace

DLPackTensor::DLPackTensor(const PythonObject &object) : capsule_(checkedCapsule(object)) {
  if (tensor().device.device_type != dlpackCPUDevice)
    throw PythonError::runtime("Unsupported device in DLTensor.");
  if (auto *versioned = managedVersioned(); versioned && versioned->version.major != 1)
    throw PythonError::runtime("Unsupported DLPack version " +
                               std::to_string(versioned->version.major) + "." +
                               std::to_string(versioned->version.minor));
  if (tensor().dtype.lanes != 1)
    throw PythonError::runtime("Unsupported lanes in DLTensor dtype.");
}

DLPackTensor::~DLPackTensor() {
  if (auto *versioned = managedVersioned()) {
    if (versioned->deleter) {
      capsule_.rename(DLPackNames::versionedUsedCapsule);
      versioned->deleter(versioned);
    }
  } else if (auto *legacy = managed()) {
    if (legacy->deleter) {
      capsule_.rename(DLPackNames::usedCapsule);
      legacy->deleter(legacy);
    }
  }
}

DLManagedTensor *DLPackTensor::managed() const {
  if (!capsule_.isValid(DLPackNames::capsule))
    return nullptr;
  return static_cast<DLManagedTensor *>(capsule_.storedPointer());
}

DLManagedTensorVersioned *DLPackTensor::managedVersioned() const {
  if (!capsule_.isValid(DLPackNames::versionedCapsule))
    return nullptr;
  return static_cast<DLManagedTensorVersioned *>(capsule_.storedPointer());
}

const DLTensor &DLPackTensor::tensor() const {
  if (auto *versioned = managedVersioned())
    return versioned->dl_tensor;
  if (auto *legacy = managed())
    return legacy->dl_tensor;
  fatalError("DLPack capsule was consumed.");
}

bool DLPackTensor::readOnly() const {
  auto *versioned = managedVersioned();
  return versioned && (versioned->flags & dlpackFlagReadOnly);
}

std::vector<int64_t> DLPackTensor::shape() const {
  const DLTensor &t = tensor();
  if (t.ndim < 0)
    throw PythonError::buffer("DLPack tensor has a negative number of dimensions.");
  if (t.ndim > 0 && !t.shape)
    throw PythonError::buffer("DLPack tensor has no shape.");
  std::vector<int64_t> result(t.shape, t.shape + t.ndim);
  for (int64_t extent : result)
    if (extent < 0)
      throw PythonError::value("DLPack tensor has a negative dimension.");
  return result;
}

std::optional<std::vector<int64_t>> DLPackTensor::strides() const {
  const DLTensor &t = tensor();
  if (!t.strides || t.ndim <= 0)
    return std::nullopt;
  return std::vector<int64_t>(t.strides, t.strides + t.ndim);
}

int64_t DLPackTensor::size() const {
  int64_t bits = 1;
  for (int64_t extent : shape())
    if (__builtin_mul_overflow(bits, extent, &bits))
      throw PythonError::value("DLPack tensor size overflows.");
  if (__builtin_mul_overflow(bits, int64_t{tensor().dtype.bits} * tensor().dtype.lanes, &bits) ||
      __builtin_add_overflow(bits, int64_t{7}, &bits))
    throw PythonError::value("DLPack tensor size overflows.");
  return bits / 8;
}

std::optional<std::span<const std::byte>> DLPackTensor::data() const {
  const DLTensor &t = tensor();
  if (!t.data)
    return std::nullopt;
  if (t.byte_offset > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
    throw PythonError::buffer("DLPack tensor byte offset is out of range.");
  const auto *start = static_cast<const std::byte *>(t.data) + t.byte_offset;
  return std::span<const std::byte>(start, static_cast<std::size_t>(size()));
}

} // namespace PythonBridge
