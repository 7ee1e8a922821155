#include "PythonBridge/Tensor.h"

#include "PythonBridge/AnyWrapper.h"
#include "PythonBridge/Capsule.h"
#include "PythonBridge/PythonConversion.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace PythonBridge {

namespace {

struct ManagerContext {
  std::span<std::byte> data;
  Tensor::Deallocator deallocator;
};
using ManagerContextReference = std::shared_ptr<ManagerContext>;

template <class Record> void releaseManaged(Record *record) {
  if (!record)
    fatalError("DLPack deleter called without a tensor.");
  // After interpreter shutdown nothing may be touched.
  if (!Py_IsInitialized())
    return;
  withGIL([&] {
    auto *context = static_cast<ManagerContextReference *>(record->manager_ctx);
    if ((*context)->deallocator)
      (*context)->deallocator((*context)->data);
    std::free(record->dl_tensor.shape);
    std::free(record);
    delete context;
  });
}

void versionedDeleter(DLManagedTensorVersioned *record) { releaseManaged(record); }
void legacyDeleter(DLManagedTensor *record) { releaseManaged(record); }

/// Runs when the capsule object dies: a capsule nobody consumed still bears
/// its original name and frees its record; a consumed one belongs to its
/// consumer.
void capsuleDestructor(PyObject *capsule) {
  if (PyCapsule_IsValid(capsule, DLPackNames::versionedCapsule)) {
    auto *record = static_cast<DLManagedTensorVersioned *>(
        PyCapsule_GetPointer(capsule, DLPackNames::versionedCapsule));
    if (record && record->deleter)
      record->deleter(record);
  } else if (PyCapsule_IsValid(capsule, DLPackNames::capsule)) {
    auto *record =
        static_cast<DLManagedTensor *>(PyCapsule_GetPointer(capsule, DLPackNames::capsule));
    if (record && record->deleter)
      record->deleter(record);
  }
}

void fillTensor(DLTensor &tensor, const Tensor &source, int64_t *shapeAndStrides) {
  const std::size_t n = source.shape.size();
  tensor.data = source.data.data();
  tensor.device = {dlpackCPUDevice, 0};
  tensor.ndim = static_cast<int32_t>(n);
  tensor.dtype = {source.dataType.rawValue, static_cast<uint8_t>(source.bitWidth), 1};
  tensor.shape = shapeAndStrides;
  tensor.strides = shapeAndStrides + n;
  tensor.byte_offset = 0;
}

PyObject *dlpackMethod(PyObject *self, PyObject *args, PyObject *kwargs) {
  return guarded([&]() -> PyObject * {
    auto wrapper = wrapperOf<Tensor>(self);
    if (!wrapper)
      throw PythonError::type("_DLTensor object is not initialized");
    std::map<std::string, PythonObject> keywords;
    if (kwargs) {
      if (auto read = dictionaryOfObjects(PythonObject::retaining(kwargs)))
        keywords = std::move(*read);
    }
    bool versioned = false;
    if (auto maxVersion = keywords.find("max_version"); maxVersion != keywords.end()) {
      if (auto items = arrayOfObjects(maxVersion->second)) {
        std::optional<int64_t> major;
        if (!items->empty())
          major = fromPython<int64_t>(items->front());
        if (!major)
          throw PythonError::type("max_version should be a tuple of integers.");
        if (*major <= 0)
          throw PythonError::buffer(
              "__dlpack__(): the requested maximum DLPack major version (" +
              std::to_string(*major) + ") is not supported.");
        versioned = true;
      }
    }
    if (keywords.count("copy"))
      versioned = true;
    return wrapper->wrapped.makeCapsule(versioned).pythonObject().pointerIncreasingReferenceCount();
  });
}

PyObject *dlpackDeviceMethod(PyObject *self, PyObject *, PyObject *) {
  return guarded([&] {
    return PythonObject::tuple({PythonObject(int64_t{dlpackCPUDevice}), PythonObject(int64_t{0})})
        .pointerIncreasingReferenceCount();
  });
}

} // namespace

Capsule Tensor::makeCapsule(bool versioned) const {
  const std::size_t n = shape.size();
  if (n > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
    fatalError("Too many dimensions for a DLPack tensor.");
  if (bitWidth < 0 || bitWidth > 255)
    fatalError("Bit width out of range for a DLPack tensor.");
  if (strides.size() < n)
    fatalError("A DLPack tensor needs a stride per dimension.");
  auto *shapeAndStrides = static_cast<int64_t *>(std::malloc(sizeof(int64_t) * (2 * n + 1)));
  if (!shapeAndStrides)
    fatalError("Out of memory while exporting a tensor.");
  std::copy(shape.begin(), shape.end(), shapeAndStrides);
  std::copy(strides.begin(), strides.begin() + static_cast<std::ptrdiff_t>(n), shapeAndStrides + n);
  auto *context = new ManagerContextReference(std::make_shared<ManagerContext>(ManagerContext{data, deallocator}));

  if (versioned) {
    auto *record = static_cast<DLManagedTensorVersioned *>(std::calloc(1, sizeof(DLManagedTensorVersioned)));
    if (!record)
      fatalError("Out of memory while exporting a tensor.");
    record->version = {1, 1};
    record->manager_ctx = context;
    record->deleter = &versionedDeleter;
    record->flags = isUniquelyReferenced ? dlpackFlagIsCopied : 0;
    fillTensor(record->dl_tensor, *this, shapeAndStrides);
    return Capsule(DLPackNames::versionedCapsule, record, &capsuleDestructor);
  }
  auto *record = static_cast<DLManagedTensor *>(std::calloc(1, sizeof(DLManagedTensor)));
  if (!record)
    fatalError("Out of memory while exporting a tensor.");
  fillTensor(record->dl_tensor, *this, shapeAndStrides);
  record->manager_ctx = context;
  record->deleter = &legacyDeleter;
  return Capsule(DLPackNames::capsule, record, &capsuleDestructor);
}

PythonObject Tensor::createTensorObject(const PythonModule &module) const {
  std::optional<PythonType> type = module.registeredType("_DLTensor");
  if (!type) {
    PythonType::Definition definition = AnyWrapper::typeDefinition(module.name() + "._DLTensor");
    definition.methods = {methodWithKeywords("__dlpack__", &dlpackMethod),
                          methodWithKeywords("__dlpack_device__", &dlpackDeviceMethod)};
    type = module.addType(definition);
  }
  return AnyWrapper::newBox(*type, std::make_shared<Wrapper<Tensor>>(*this));
}

std::string Tensor::description() const {
  std::string text = "DLPack tensor [";
  for (std::size_t i = 0; i < shape.size(); ++i)
    text += (i ? ", " : "") + std::to_string(shape[i]);
  return text + "], code " + std::to_string(dataType.rawValue) + ", bits " +
         std::to_string(bitWidth);
}

} // namespace PythonBridge
