#pragma once
// PythonError: the one error the binding layer throws to report a Python
// exception: the exception class and its message. Entry points called by
// CPython catch it (and any other native error, see nativeErrorOf), raise it
// and return CPython's failure value; see `guarded`.

#include "PythonBridge/PythonObject.h"

#include <array>
#include <exception>
#include <optional>
#include <string>

namespace PythonBridge {

class PythonError : public std::exception {
public:
#define PYTHON_BRIDGE_ERROR_KINDS(X)                                                               \
  X(stopAsyncIteration, PyExc_StopAsyncIteration)                                                  \
  X(stopIteration, PyExc_StopIteration)                                                            \
  X(generatorExit, PyExc_GeneratorExit)                                                            \
  X(arithmetic, PyExc_ArithmeticError)                                                             \
  X(lookup, PyExc_LookupError)                                                                     \
  X(assertion, PyExc_AssertionError)                                                               \
  X(attribute, PyExc_AttributeError)                                                               \
  X(buffer, PyExc_BufferError)                                                                     \
  X(eof, PyExc_EOFError)                                                                           \
  X(floatingPoint, PyExc_FloatingPointError)                                                       \
  X(os, PyExc_OSError)                                                                             \
  X(import, PyExc_ImportError)                                                                     \
  X(moduleNotFound, PyExc_ModuleNotFoundError)                                                     \
  X(index, PyExc_IndexError)                                                                       \
  X(key, PyExc_KeyError)                                                                           \
  X(keyboardInterrupt, PyExc_KeyboardInterrupt)                                                    \
  X(memory, PyExc_MemoryError)                                                                     \
  X(name, PyExc_NameError)                                                                         \
  X(overflow, PyExc_OverflowError)                                                                 \
  X(runtime, PyExc_RuntimeError)                                                                   \
  X(recursion, PyExc_RecursionError)                                                               \
  X(notImplemented, PyExc_NotImplementedError)                                                     \
  X(syntax, PyExc_SyntaxError)                                                                     \
  X(indentation, PyExc_IndentationError)                                                           \
  X(tab, PyExc_TabError)                                                                           \
  X(reference, PyExc_ReferenceError)                                                               \
  X(system, PyExc_SystemError)                                                                     \
  X(systemExit, PyExc_SystemExit)                                                                  \
  X(type, PyExc_TypeError)                                                                         \
  X(unboundLocal, PyExc_UnboundLocalError)                                                         \
  X(unicode, PyExc_UnicodeError)                                                                   \
  X(unicodeEncode, PyExc_UnicodeEncodeError)                                                       \
  X(unicodeDecode, PyExc_UnicodeDecodeError)                                                       \
  X(unicodeTranslate, PyExc_UnicodeTranslateError)                                                 \
  X(value, PyExc_ValueError)                                                                       \
  X(zeroDivision, PyExc_ZeroDivisionError)                                                         \
  X(blockingIO, PyExc_BlockingIOError)                                                             \
  X(brokenPipe, PyExc_BrokenPipeError)                                                             \
  X(childProcess, PyExc_ChildProcessError)                                                         \
  X(connection, PyExc_ConnectionError)                                                             \
  X(connectionAborted, PyExc_ConnectionAbortedError)                                               \
  X(connectionRefused, PyExc_ConnectionRefusedError)                                               \
  X(connectionReset, PyExc_ConnectionResetError)                                                   \
  X(fileExists, PyExc_FileExistsError)                                                             \
  X(fileNotFound, PyExc_FileNotFoundError)                                                         \
  X(interrupted, PyExc_InterruptedError)                                                           \
  X(isDirectory, PyExc_IsADirectoryError)                                                          \
  X(isNotDirectory, PyExc_NotADirectoryError)                                                      \
  X(permission, PyExc_PermissionError)                                                             \
  X(processLookup, PyExc_ProcessLookupError)                                                       \
  X(timeout, PyExc_TimeoutError)

  enum class Kind : uint8_t {
#define PYTHON_BRIDGE_KIND_CASE(name, object) name,
    PYTHON_BRIDGE_ERROR_KINDS(PYTHON_BRIDGE_KIND_CASE)
#undef PYTHON_BRIDGE_KIND_CASE
  };
  static const std::array<Kind, 51> allCases;

  /// The CPython exception class of a kind.
  static PyObject *pythonType(Kind kind);
  /// The kind whose class is exactly `exceptionClass` (subclasses have none).
  static std::optional<Kind> kindOf(PyObject *exceptionClass);

  PythonError(PyObject *pythonError, std::string message)
      : pythonError_(pythonError), message_(std::move(message)) {}
  PythonError(Kind kind, std::string message) : PythonError(pythonType(kind), std::move(message)) {}

#define PYTHON_BRIDGE_KIND_FACTORY(name, object)                                                   \
  static PythonError name(std::string message) { return PythonError(Kind::name, std::move(message)); }
  PYTHON_BRIDGE_ERROR_KINDS(PYTHON_BRIDGE_KIND_FACTORY)
#undef PYTHON_BRIDGE_KIND_FACTORY

  PyObject *pythonError() const { return pythonError_; }
  void setPythonError(PyObject *pythonError) { pythonError_ = pythonError; }
  const std::string &message() const { return message_; }
  void setMessage(std::string message) { message_ = std::move(message); }
  std::optional<Kind> kind() const { return kindOf(pythonError_); }
  const char *what() const noexcept override { return message_.c_str(); }

  /// Sets this error as the pending Python exception (replacing any).
  void raise() const;
  static bool hasError();
  /// A pending error that matches the kind's class (subclasses included).
  static bool hasError(Kind kind);
  static void clear();
  /// Prints and clears a pending error; nothing otherwise.
  static void print();
  /// The pending error as a record, clearing it; none when nothing is pending.
  static std::optional<PythonError> fetch();

private:
  PyObject *pythonError_;
  std::string message_;
};

/// Chooses the Python error of a native error that is not a PythonError, or
/// none to leave it to the default.
using NativeErrorTranslator = std::optional<PythonError> (*)(const std::exception &error);

/// Installs the process-wide translator that nativeErrorOf asks first; an
/// extension module installs its own when it is imported.
void setNativeErrorTranslator(NativeErrorTranslator translator) noexcept;

/// The Python error of a native error: what the installed translator gives,
/// otherwise MemoryError for std::bad_alloc and RuntimeError for anything
/// else, with the error's description.
PythonError nativeErrorOf(const std::exception &error);

/// Raises the error a native entry point caught: a PythonError as itself,
/// any other exception as nativeErrorOf says.
void raiseCurrentException() noexcept;

/// Runs the body of an entry point that returns an object; a thrown error is
/// raised and the result is null.
template <class Body> PyObject *guarded(Body &&body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    raiseCurrentException();
    return nullptr;
  }
}
/// The same for entry points that return a status: -1 on failure.
template <class Body> int guardedStatus(Body &&body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    raiseCurrentException();
    return -1;
  }
}

} // namespace PythonBridge
