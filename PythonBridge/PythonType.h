#pragma once
// Heap types made at run time from a native definition, and PythonType, the
// handle on an existing type object.

#include "PythonBridge/PythonObject.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace PythonBridge {

class PythonModule;

/// CPython slot numbers used by definitions.
namespace SlotKey {
inline constexpr int32_t base = Py_tp_base, doc = Py_tp_doc, init = Py_tp_init,
                         finalize = Py_tp_finalize, traverse = Py_tp_traverse,
                         clear = Py_tp_clear, getset = Py_tp_getset,
                         getAttribute = Py_tp_getattro, setAttribute = Py_tp_setattro,
                         getDescriptor = Py_tp_descr_get, setDescriptor = Py_tp_descr_set,
                         repr = Py_tp_repr, str = Py_tp_str, call = Py_tp_call, iter = Py_tp_iter,
                         iternext = Py_tp_iternext, hash = Py_tp_hash,
                         richCompare = Py_tp_richcompare, bufferGetBuffer = Py_bf_getbuffer,
                         bufferReleaseBuffer = Py_bf_releasebuffer, newObject = Py_tp_new,
                         dealloc = Py_tp_dealloc, methods = Py_tp_methods,
                         members = Py_tp_members;
} // namespace SlotKey

/// Makers of CPython's method records; names and documentation are static
/// literals.
PyMethodDef methodWithKeywords(const char *name, PyCFunctionWithKeywords function,
                               const char *documentation = nullptr);
PyMethodDef methodWithoutArguments(const char *name, PyCFunction function,
                                   const char *documentation = nullptr);
PyMethodDef staticMethodWithKeywords(const char *name, PyCFunctionWithKeywords function,
                                     const char *documentation = nullptr);
PyGetSetDef getterRecord(const char *name, getter function, const char *documentation = nullptr,
                   void *context = nullptr);

class PythonType {
public:
  struct Definition {
    /// A definition with the default new, dealloc, traverse and clear slots.
    Definition(std::string name, Py_ssize_t size);

    std::string name;
    Py_ssize_t size;
    Py_ssize_t itemSize = 0;
    uint32_t flags = 0;
    std::map<int32_t, void *> slots;
    std::vector<PyMethodDef> methods;
    std::vector<PyMemberDef> members;

    template <class Function> void setSlot(int32_t key, Function *function) {
      slots[key] = reinterpret_cast<void *>(function);
    }
    void removeSlot(int32_t key) { slots.erase(key); }
    template <class Function> Function *slot(int32_t key) const {
      auto it = slots.find(key);
      return it == slots.end() ? nullptr : reinterpret_cast<Function *>(it->second);
    }

    /// The getter/setter records; an empty list removes the slot.
    void setGetSet(std::vector<PyGetSetDef> records);
    std::span<const PyGetSetDef> getset() const;

  private:
    friend class PythonType;
    std::shared_ptr<std::vector<PyGetSetDef>> getset_;
  };

  /// Nothing unless the object is a type.
  static std::optional<PythonType> from(const PythonObject &object);
  /// Creates the heap type of a definition for a module (not yet added to
  /// its namespace).
  static PythonType create(const Definition &definition, const PythonModule &module);

  const PythonObject &pythonObject() const { return object_; }
  PyTypeObject *typePointer() const { return reinterpret_cast<PyTypeObject *>(object_.pointer()); }
  PyObject *pointer() const { return object_.pointer(); }

  std::string name() const;
  Py_ssize_t basicSize() const { return typePointer()->tp_basicsize; }
  Py_ssize_t itemSize() const { return typePointer()->tp_itemsize; }
  unsigned long flags() const { return typePointer()->tp_flags; }
  /// The module the type was made for, if any.
  std::optional<PythonModule> module() const;

  /// A fresh instance whose payload is not initialised (zeroed by CPython's
  /// allocator only when it says so).
  PythonObject newInstance() const;
  /// The payload bytes of an instance: after the object head, up to the
  /// type's basic size.
  static std::span<std::byte> customTypePayload(PyObject *instance);

private:
  explicit PythonType(PythonObject object) : object_(std::move(object)) {}
  PythonObject object_;
};

} // namespace PythonBridge
