#include "PythonBridge/PythonError.h"

#include <atomic>
#include <new>

namespace PythonBridge {

const std::array<PythonError::Kind, 51> PythonError::allCases = {
#define PYTHON_BRIDGE_KIND_LIST(name, object) Kind::name,
    PYTHON_BRIDGE_ERROR_KINDS(PYTHON_BRIDGE_KIND_LIST)
#undef PYTHON_BRIDGE_KIND_LIST
};

PyObject *PythonError::pythonType(Kind kind) {
  PyObject *object = nullptr;
  switch (kind) {
#define PYTHON_BRIDGE_KIND_OBJECT(name, exception)                                                 \
  case Kind::name:                                                                                 \
    object = exception;                                                                            \
    break;
    PYTHON_BRIDGE_ERROR_KINDS(PYTHON_BRIDGE_KIND_OBJECT)
#undef PYTHON_BRIDGE_KIND_OBJECT
  }
  if (!object)
    fatalError("Python exception class is missing.");
  return object;
}

std::optional<PythonError::Kind> PythonError::kindOf(PyObject *exceptionClass) {
  for (Kind kind : allCases)
    if (pythonType(kind) == exceptionClass)
      return kind;
  return std::nullopt;
}

void PythonError::raise() const { PyErr_SetString(pythonError_, message_.c_str()); }

bool PythonError::hasError() { return PyErr_Occurred() != nullptr; }

bool PythonError::hasError(Kind kind) {
  return PyErr_Occurred() != nullptr && PyErr_ExceptionMatches(pythonType(kind)) != 0;
}

void PythonError::clear() { PyErr_Clear(); }

void PythonError::print() {
  if (PyErr_Occurred())
    PyErr_Print();
}

std::optional<PythonError> PythonError::fetch() {
  if (!PyErr_Occurred())
    return std::nullopt;
  PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  Py_XDECREF(traceback);
  if (!type || !value) {
    Py_XDECREF(type);
    Py_XDECREF(value);
    return std::nullopt;
  }
  std::string message = "An unknown Python error occurred";
  if (PyObject *s = PyObject_Str(value)) {
    if (auto text = PythonObject::text(s))
      message = *text;
    Py_DecRef(s);
  } else {
    PyErr_Clear();
  }
  Py_DecRef(value);
  // The record keeps the class reference the fetch took.
  return PythonError(type, std::move(message));
}

namespace {
std::atomic<NativeErrorTranslator> nativeErrorTranslator{nullptr};
} // namespace

void setNativeErrorTranslator(NativeErrorTranslator translator) noexcept {
  nativeErrorTranslator.store(translator);
}

PythonError nativeErrorOf(const std::exception &error) {
  if (NativeErrorTranslator translator = nativeErrorTranslator.load())
    if (std::optional<PythonError> translated = translator(error))
      return *translated;
  if (dynamic_cast<const std::bad_alloc *>(&error))
    return PythonError::memory(error.what());
  return PythonError::runtime(error.what());
}

void raiseCurrentException() noexcept {
  try {
    throw;
  } catch (const PythonError &error) {
    error.raise();
  } catch (const std::exception &error) {
    try {
      nativeErrorOf(error).raise();
    } catch (...) {
      // Building the error needs memory too.
      PyErr_NoMemory();
    }
  } catch (...) {
    PyErr_SetString(PyExc_RuntimeError, "An unknown native error occurred");
  }
}

} // namespace PythonBridge
