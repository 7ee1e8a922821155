#pragma once
// Boxed native values. An instance of a boxed type carries, after the object
// head, a magic word and a pointer to a heap-held shared reference to an
// AnyWrapper, which holds one native value. A record type R joins the
// scheme by declaring
//   static constexpr const char *pythonTypeName;   // e.g. "_NDArray"
//   static constexpr const char *pythonModuleName; // definition name
//   std::string description() const;              // str() of the box
// and then converts to and from Python like any other value (it gets a
// PythonConversion<R>).

#include "PythonBridge/PythonConversion.h"
#include "PythonBridge/PythonError.h"
#include "PythonBridge/PythonModule.h"
#include "PythonBridge/PythonType.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace PythonBridge {

class AnyWrapper {
public:
  static constexpr uint64_t payloadMagic = 0x51756F7276507900ULL;
  static constexpr Py_ssize_t payloadSize = 16;

  virtual ~AnyWrapper() = default;
  /// The text form of the wrapped value.
  virtual std::string description() const = 0;
  /// Attribute hook consulted before the generic lookup; none by default.
  virtual std::optional<PythonObject> attribute(std::string_view name) const {
    return std::nullopt;
  }

  /// The base definition of a boxed type: a 16-byte payload plus the
  /// finalizer, attribute-lookup and text slots.
  static PythonType::Definition typeDefinition(std::string name);

  /// The wrapper of a filled box (a new shared reference), or null.
  static std::shared_ptr<AnyWrapper> fromUnsafeObjectPointer(PyObject *object);
  /// The wrapper word of a box, or null; no reference is taken.
  static void *unsafeRawValuePointer(PyObject *object);
  /// Fills an existing object (normally from __init__); a wrapper it held
  /// before is released.
  static void initialize(PyObject *object, std::shared_ptr<AnyWrapper> wrapper);
  /// A new box of `type` holding `wrapper`.
  static PythonObject newBox(const PythonType &type, std::shared_ptr<AnyWrapper> wrapper);

  static void finalizer(PyObject *object);
  static PyObject *getAttribute(PyObject *object, PyObject *name);
  static PyObject *str(PyObject *object);
};

template <class T> class Wrapper final : public AnyWrapper {
public:
  explicit Wrapper(T value) : wrapped(std::move(value)) {}
  std::string description() const override { return wrapped.description(); }
  T wrapped;
};

template <class T>
concept BoxedRecord = requires(const T &value) {
  { T::pythonTypeName } -> std::convertible_to<const char *>;
  { T::pythonModuleName } -> std::convertible_to<const char *>;
  { value.description() } -> std::convertible_to<std::string>;
};

/// The wrapper of a box holding a T, or null.
template <class T> std::shared_ptr<Wrapper<T>> wrapperOf(PyObject *object) {
  return std::dynamic_pointer_cast<Wrapper<T>>(AnyWrapper::fromUnsafeObjectPointer(object));
}
/// The boxed T of an object, or nothing.
template <class T> std::optional<T> wrappedValue(PyObject *object) {
  if (auto wrapper = wrapperOf<T>(object))
    return wrapper->wrapped;
  return std::nullopt;
}
/// The wrapper of `self` in a slot of T's type; an object made by __new__
/// alone (or finalized) raises TypeError.
template <BoxedRecord T> std::shared_ptr<Wrapper<T>> requireWrapper(PyObject *self) {
  if (auto wrapper = wrapperOf<T>(self))
    return wrapper;
  throw PythonError::type(std::string(T::pythonTypeName) + " object is not initialized");
}

/// Replaces the wrapper of a box of exactly `type`; see PythonConversion::assign.
void assignBox(const PythonType &type, const char *typeName, PyObject *target,
               std::shared_ptr<AnyWrapper> wrapper);

/// The module a record type lives in, found by its definition name.
PythonModule requireModule(const char *moduleName);
/// The type a module created under `typeName`; never looked up through the
/// module's namespace.
PythonType requireRegisteredType(const PythonModule &module, const char *typeName);

template <BoxedRecord T> struct PythonConversion<T> {
  static std::optional<T> fromPython(const PythonObject &object) {
    return wrappedValue<T>(object.pointer());
  }
  static PythonObject toPython(const T &value) {
    PythonModule module = requireModule(T::pythonModuleName);
    PythonType type = requireRegisteredType(module, T::pythonTypeName);
    return AnyWrapper::newBox(type, std::make_shared<Wrapper<T>>(value));
  }
  /// Replaces the value boxed in `target`, which must be an object of the
  /// module's own type for T holding a value (a native caller's fault
  /// otherwise, which stops the process).
  static void assign(const T &value, const PythonObject &target) {
    PythonModule module = requireModule(T::pythonModuleName);
    PythonType type = requireRegisteredType(module, T::pythonTypeName);
    assignBox(type, T::pythonTypeName, target.pointer(), std::make_shared<Wrapper<T>>(value));
  }
  static std::string typeName() { return T::pythonTypeName; }
};

/// Fills `self` with a T from an initializer.
template <BoxedRecord T> void initializeBox(PyObject *self, T value) {
  AnyWrapper::initialize(self, std::make_shared<Wrapper<T>>(std::move(value)));
}

} // namespace PythonBridge
