#pragma once
// PythonObject: the one native handle on a CPython object. It owns exactly
// one strong reference, shared by every copy of the handle and dropped once,
// under the interpreter lock, when the last copy goes. Making a handle
// "retaining" takes a new reference; making it "consuming" adopts one the
// caller owns. Apart from making and dropping handles, every operation here
// needs the caller to hold the interpreter lock.

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace PythonBridge {

class PythonType;

/// Runs `body` holding the interpreter lock (PyGILState_Ensure/Release, which
/// nest); the lock is released when the body throws too.
template <class Body> decltype(auto) withGIL(Body &&body) {
  struct Guard {
    PyGILState_STATE state = PyGILState_Ensure();
    ~Guard() { PyGILState_Release(state); }
  } guard;
  return std::forward<Body>(body)();
}
template <class Body> decltype(auto) withGlobalInterpreterLock(Body &&body) {
  return withGIL(std::forward<Body>(body));
}

/// Stops the process for a broken precondition of a native caller.
[[noreturn]] void fatalError(std::string_view message);

class PythonObject {
public:
  /// Takes a new reference to `pointer` (non-null).
  static PythonObject retaining(PyObject *pointer);
  /// Adopts the caller's reference to `pointer` (non-null).
  static PythonObject consuming(PyObject *pointer);
  /// A handle on None.
  static PythonObject none();

  /// A Python str of the UTF-8 text.
  explicit PythonObject(std::string_view text);
  /// Numbers.
  explicit PythonObject(int64_t value);
  explicit PythonObject(float value);
  explicit PythonObject(double value);
  /// A list of the items.
  explicit PythonObject(const std::vector<PythonObject> &items);
  /// A tuple of the items.
  static PythonObject tuple(const std::vector<PythonObject> &items);
  /// A dict of the pairs; a later pair with an equal key replaces an earlier.
  static PythonObject dictionaryLiteral(
      const std::vector<std::pair<std::string, PythonObject>> &pairs);

  PyObject *pointer() const { return holder_->pointer; }
  /// A new reference for CPython (the usual way a slot returns its result).
  PyObject *pointerIncreasingReferenceCount() const {
    Py_IncRef(pointer());
    return pointer();
  }
  template <class Body> decltype(auto) withPointer(Body &&body) const {
    return std::forward<Body>(body)(pointer());
  }

  bool isNone() const { return pointer() == Py_None; }
  PythonType type() const;

  /// The attribute, or none (with the Python error cleared).
  std::optional<PythonObject> attribute(std::string_view name) const;
  /// The call's result, or none with the Python error left pending.
  std::optional<PythonObject> callAsFunction() const;
  std::optional<PythonObject> callAsFunction(const std::vector<PythonObject> &arguments) const;
  template <class... Arguments>
  std::optional<PythonObject> operator()(const Arguments &...arguments) const {
    if constexpr (sizeof...(Arguments) == 0)
      return callAsFunction();
    else
      return callAsFunction(std::vector<PythonObject>{arguments...});
  }
  /// Item `index` of a list, tuple or other sequence (must be in range).
  PythonObject operator[](Py_ssize_t index) const;

  /// str() of the object; empty text (with the error pending) when that fails.
  std::string description() const;
  /// The text of a str (embedded NULs included); none for other objects and
  /// for strings without a UTF-8 form (the error is then cleared).
  std::optional<std::string> text() const;
  static std::optional<std::string> text(PyObject *pointer);

  /// How many native handles share this reference (for tests).
  long useCount() const { return holder_.use_count(); }

private:
  struct Holder {
    explicit Holder(PyObject *p) : pointer(p) {}
    ~Holder();
    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;
    PyObject *pointer;
  };
  explicit PythonObject(std::shared_ptr<Holder> holder) : holder_(std::move(holder)) {}
  std::shared_ptr<Holder> holder_;
};

/// The type of a raw object, made retaining.
PythonType pythonType(PyObject *object);

} // namespace PythonBridge
