#include "PythonBridge/AnyWrapper.h"

#include <cstring>

namespace PythonBridge {

namespace {
struct BoxPayload {
  uint64_t magic;
  std::shared_ptr<AnyWrapper> *wrapper;
};
static_assert(sizeof(BoxPayload) == AnyWrapper::payloadSize);

/// The payload of an object whose type has the box size and whose magic
/// word matches; null otherwise.
BoxPayload *boxPayload(PyObject *object) {
  if (!object || Py_TYPE(object)->tp_basicsize !=
                     static_cast<Py_ssize_t>(sizeof(PyObject)) + AnyWrapper::payloadSize)
    return nullptr;
  auto *payload = reinterpret_cast<BoxPayload *>(reinterpret_cast<std::byte *>(object) +
                                                 sizeof(PyObject));
  return payload->magic == AnyWrapper::payloadMagic ? payload : nullptr;
}

BoxPayload *payloadForWriting(PyObject *object) {
  return reinterpret_cast<BoxPayload *>(reinterpret_cast<std::byte *>(object) + sizeof(PyObject));
}
} // namespace

PythonType::Definition AnyWrapper::typeDefinition(std::string name) {
  PythonType::Definition definition(std::move(name), payloadSize);
  definition.setSlot(SlotKey::finalize, &AnyWrapper::finalizer);
  definition.setSlot(SlotKey::getAttribute, &AnyWrapper::getAttribute);
  definition.setSlot(SlotKey::str, &AnyWrapper::str);
  return definition;
}

std::shared_ptr<AnyWrapper> AnyWrapper::fromUnsafeObjectPointer(PyObject *object) {
  BoxPayload *payload = boxPayload(object);
  if (!payload || !payload->wrapper)
    return nullptr;
  return *payload->wrapper;
}

void *AnyWrapper::unsafeRawValuePointer(PyObject *object) {
  BoxPayload *payload = boxPayload(object);
  return payload ? payload->wrapper : nullptr;
}

void AnyWrapper::initialize(PyObject *object, std::shared_ptr<AnyWrapper> wrapper) {
  if (Py_TYPE(object)->tp_basicsize !=
      static_cast<Py_ssize_t>(sizeof(PyObject)) + AnyWrapper::payloadSize)
    fatalError("Object is not a box.");
  BoxPayload *payload = payloadForWriting(object);
  // A second __init__ replaces the value; the earlier wrapper is released
  // (those who still need it hold their own references).
  std::shared_ptr<AnyWrapper> *previous =
      payload->magic == payloadMagic ? payload->wrapper : nullptr;
  payload->magic = payloadMagic;
  payload->wrapper = new std::shared_ptr<AnyWrapper>(std::move(wrapper));
  delete previous;
}

PythonObject AnyWrapper::newBox(const PythonType &type, std::shared_ptr<AnyWrapper> wrapper) {
  PythonObject object = type.newInstance();
  BoxPayload *payload = payloadForWriting(object.pointer());
  payload->magic = payloadMagic;
  payload->wrapper = new std::shared_ptr<AnyWrapper>(std::move(wrapper));
  return object;
}

void AnyWrapper::finalizer(PyObject *object) {
  BoxPayload *payload = boxPayload(object);
  if (!payload || !payload->wrapper)
    return;
  delete payload->wrapper;
  payload->wrapper = nullptr;
}

PyObject *AnyWrapper::getAttribute(PyObject *object, PyObject *name) {
  if (auto wrapper = fromUnsafeObjectPointer(object)) {
    if (auto text = PythonObject::text(name)) {
      try {
        if (auto value = wrapper->attribute(*text))
          return value->pointerIncreasingReferenceCount();
      } catch (...) {
        raiseCurrentException();
        return nullptr;
      }
    }
  }
  return PyObject_GenericGetAttr(object, name);
}

PyObject *AnyWrapper::str(PyObject *object) {
  if (auto wrapper = fromUnsafeObjectPointer(object)) {
    return guarded([&] { return PythonObject(wrapper->description()).pointerIncreasingReferenceCount(); });
  }
  // Not a str: CPython's str() refuses it with TypeError.
  Py_RETURN_NONE;
}

void assignBox(const PythonType &type, const char *typeName, PyObject *target,
               std::shared_ptr<AnyWrapper> wrapper) {
  if (reinterpret_cast<PyObject *>(Py_TYPE(target)) != type.pointer())
    fatalError(std::string("Can't assign value of type ") + typeName +
               " to Python object of type " + detail::typeText(target));
  BoxPayload *payload = boxPayload(target);
  if (!payload || !payload->wrapper)
    fatalError(std::string("Can't assign value of type ") + typeName +
               " to an empty Python object");
  *payload->wrapper = std::move(wrapper);
}

PythonModule requireModule(const char *moduleName) {
  auto module = PythonModule::named(moduleName);
  if (!module || !module->state())
    throw PythonError::runtime(std::string("Module '") + moduleName + "' not found");
  return *module;
}

PythonType requireRegisteredType(const PythonModule &module, const char *typeName) {
  auto type = module.registeredType(typeName);
  if (!type)
    throw PythonError::runtime(std::string("Python type '") + typeName + "' not found");
  return *type;
}

} // namespace PythonBridge
