#include "PythonBridge/PythonType.h"

#include "PythonBridge/PythonModule.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace PythonBridge {

PyMethodDef methodWithKeywords(const char *name, PyCFunctionWithKeywords function,
                               const char *documentation) {
  return {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void *>(function)),
          METH_VARARGS | METH_KEYWORDS, documentation};
}
PyMethodDef methodWithoutArguments(const char *name, PyCFunction function,
                                   const char *documentation) {
  return {name, function, METH_NOARGS, documentation};
}
PyMethodDef staticMethodWithKeywords(const char *name, PyCFunctionWithKeywords function,
                                     const char *documentation) {
  return {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void *>(function)),
          METH_STATIC | METH_VARARGS | METH_KEYWORDS, documentation};
}
PyGetSetDef getterRecord(const char *name, ::getter function, const char *documentation,
                   void *context) {
  return {name, function, nullptr, documentation, context};
}

namespace {
PyObject *defaultNew(PyTypeObject *type, PyObject *, PyObject *) {
  if (!type->tp_alloc)
    fatalError("Type has no allocator.");
  return type->tp_alloc(type, 0);
}

void defaultDealloc(PyObject *object) {
  PyObject_GC_UnTrack(object);
  PyTypeObject *type = Py_TYPE(object);
  if (PyObject_CallFinalizerFromDealloc(object) != 0)
    return; // resurrected
  if (!type->tp_free)
    fatalError("Type has no deallocator.");
  type->tp_free(object);
  Py_DecRef(reinterpret_cast<PyObject *>(type));
}

int defaultTraverse(PyObject *object, visitproc visit, void *argument) {
  return visit(reinterpret_cast<PyObject *>(Py_TYPE(object)), argument);
}

int defaultClear(PyObject *) { return 0; }
} // namespace

PythonType::Definition::Definition(std::string name, Py_ssize_t size)
    : name(std::move(name)), size(size) {
  setSlot(SlotKey::newObject, &defaultNew);
  setSlot(SlotKey::dealloc, &defaultDealloc);
  setSlot(SlotKey::traverse, &defaultTraverse);
  setSlot(SlotKey::clear, &defaultClear);
}

void PythonType::Definition::setGetSet(std::vector<PyGetSetDef> records) {
  if (records.empty()) {
    getset_.reset();
    return;
  }
  records.push_back(PyGetSetDef{nullptr, nullptr, nullptr, nullptr, nullptr});
  getset_ = std::make_shared<std::vector<PyGetSetDef>>(std::move(records));
}

std::span<const PyGetSetDef> PythonType::Definition::getset() const {
  if (!getset_)
    return {};
  return {getset_->data(), getset_->size() - 1};
}

std::optional<PythonType> PythonType::from(const PythonObject &object) {
  if (!(Py_TYPE(object.pointer())->tp_flags & Py_TPFLAGS_TYPE_SUBCLASS))
    return std::nullopt;
  return PythonType(object);
}

namespace {
/// Copies `records` plus an all-zero terminator into a heap block that the
/// module frees when it goes.
template <class Record>
Record *moduleOwnedCopy(std::span<const Record> records, const PythonModule &module) {
  auto *copy = static_cast<Record *>(std::calloc(records.size() + 1, sizeof(Record)));
  if (!copy)
    fatalError("Out of memory while creating a type.");
  if (!records.empty())
    std::memcpy(copy, records.data(), records.size() * sizeof(Record));
  module.addDestructor([copy](PyObject *) { std::free(copy); });
  return copy;
}
} // namespace

PythonType PythonType::create(const Definition &definition, const PythonModule &module) {
  char *name = moduleOwnedCopy<char>(std::span<const char>(definition.name), module);

  std::vector<PyMemberDef> members(definition.members);
  members.push_back(PyMemberDef{nullptr, 0, 0, 0, nullptr});

  std::vector<PyType_Slot> slots;
  for (const auto &[key, pointer] : definition.slots)
    slots.push_back({key, pointer});
  if (definition.getset_)
    slots.push_back({SlotKey::getset, moduleOwnedCopy<PyGetSetDef>(definition.getset(), module)});
  if (!definition.methods.empty())
    slots.push_back(
        {SlotKey::methods,
         moduleOwnedCopy<PyMethodDef>(std::span<const PyMethodDef>(definition.methods), module)});
  slots.push_back({SlotKey::members, members.data()});
  slots.push_back({0, nullptr});

  const Py_ssize_t basicSize = definition.size + static_cast<Py_ssize_t>(sizeof(PyObject));
  if (basicSize > std::numeric_limits<int>::max() || definition.itemSize < 0 ||
      definition.itemSize > std::numeric_limits<int>::max())
    fatalError("Type size does not fit 32 bits.");
  PyType_Spec spec{name, static_cast<int>(basicSize), static_cast<int>(definition.itemSize),
                   static_cast<unsigned int>(definition.flags | Py_TPFLAGS_HAVE_GC), slots.data()};
  PyObject *type = PyType_FromModuleAndSpec(module.pointer(), &spec, nullptr);
  if (!type) {
    PyErr_Print();
    fatalError("Failed to create type " + definition.name + ".");
  }
  auto result = from(PythonObject::consuming(type));
  if (!result)
    fatalError("Created type is not a type.");
  return *result;
}

std::string PythonType::name() const {
  const char *name = typePointer()->tp_name;
  if (!name)
    fatalError("Type has no name.");
  return name;
}

std::optional<PythonModule> PythonType::module() const {
  PyObject *module = PyType_GetModule(typePointer());
  if (!module)
    return std::nullopt;
  return PythonModule(PythonObject::retaining(module));
}

PythonObject PythonType::newInstance() const {
  PyTypeObject *type = typePointer();
  PyObject *object = nullptr;
  if (type->tp_flags & Py_TPFLAGS_HAVE_GC) {
    object = _PyObject_GC_New(type);
    if (object)
      PyObject_GC_Track(object);
  } else {
    object = _PyObject_New(type);
  }
  if (!object)
    fatalError("Failed to allocate a Python object.");
  return PythonObject::consuming(object);
}

std::span<std::byte> PythonType::customTypePayload(PyObject *instance) {
  auto *start = reinterpret_cast<std::byte *>(instance) + sizeof(PyObject);
  Py_ssize_t size = Py_TYPE(instance)->tp_basicsize - static_cast<Py_ssize_t>(sizeof(PyObject));
  return {start, static_cast<std::size_t>(size > 0 ? size : 0)};
}

} // namespace PythonBridge
