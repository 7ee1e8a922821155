#include "PythonBridge/Future.h"

#include "PythonBridge/InterpreterGate.h"

namespace PythonBridge {

namespace {

/// An interned name, made once and kept for the life of the process.
PyObject *internedName(PyObject *&cache, const char *text) {
  if (!cache)
    cache = PyUnicode_InternFromString(text);
  return cache;
}

PyObject *doneName = nullptr;
PyObject *setResultName = nullptr;
PyObject *setExceptionName = nullptr;
PyObject *callSoonThreadsafeName = nullptr;

/// Sets the result or exception of `future` unless it is done already
/// (cancelled). Returns a new reference to None, or null with the error set.
PyObject *completeUnlessDone(PyObject *future, bool isException, PyObject *payload) {
  PyObject *doneMethod = internedName(doneName, "done");
  PyObject *setMethod = isException ? internedName(setExceptionName, "set_exception")
                                    : internedName(setResultName, "set_result");
  if (!doneMethod || !setMethod)
    return nullptr;
  PyObject *done = PyObject_CallMethodNoArgs(future, doneMethod);
  if (!done)
    return nullptr;
  const int isDone = PyObject_IsTrue(done);
  Py_DecRef(done);
  if (isDone < 0)
    return nullptr;
  if (isDone)
    Py_RETURN_NONE;
  return PyObject_CallMethodOneArg(future, setMethod, payload);
}

/// Runs on the loop's thread: (future, is_exception, payload).
PyObject *completePendingFuture(PyObject *, PyObject *const *args, Py_ssize_t count) {
  if (count != 3) {
    PyErr_SetString(PyExc_TypeError, "_complete_pending_future takes 3 arguments");
    return nullptr;
  }
  const int isException = PyObject_IsTrue(args[1]);
  if (isException < 0)
    return nullptr;
  return completeUnlessDone(args[0], isException != 0, args[2]);
}

PyMethodDef completePendingFutureDefinition = {
    "_complete_pending_future", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&completePendingFuture)),
    METH_FASTCALL, nullptr};

/// The completion function, made once and kept for the life of the process,
/// so that a completion makes no function object of its own.
PyObject *completePendingFutureFunction() {
  static PyObject *function = nullptr;
  if (!function)
    function = PyCFunction_New(&completePendingFutureDefinition, nullptr);
  return function;
}

/// The exception object that fails a future with `error`; null (error
/// cleared) when none can be made.
PyObject *exceptionOf(const PythonError &error) {
  PythonObject exceptionType = PythonObject::retaining(error.pythonError());
  auto exception = exceptionType.callAsFunction({PythonObject(error.message())});
  if (!exception) {
    // A class that cannot be built from a message: report the text as a
    // RuntimeError rather than lose it.
    PyErr_Clear();
    exception = PythonObject::retaining(PyExc_RuntimeError).callAsFunction({PythonObject(error.message())});
    if (!exception) {
      PyErr_Clear();
      return nullptr;
    }
  }
  return exception->pointerIncreasingReferenceCount();
}

} // namespace

PythonObject Future::runningLoop() {
  PyObject *asyncio = PyImport_ImportModule("asyncio");
  if (!asyncio) {
    PyErr_Print();
    fatalError("Failed to inport asyncio.");
  }
  PythonObject module = PythonObject::consuming(asyncio);
  auto getRunningLoop = module.attribute("get_running_loop");
  std::optional<PythonObject> loop = getRunningLoop ? getRunningLoop->callAsFunction() : std::nullopt;
  if (!loop) {
    PyErr_Clear();
    throw PythonError::runtime("Failed to create future.");
  }
  return *loop;
}

Future::Future() : loop_(runningLoop()), future_(PythonObject::none()) {
  // Completions come from runtime threads, which must stay out of an
  // interpreter that is shutting down.
  InterpreterGate::install();
  auto createFuture = loop_.attribute("create_future");
  std::optional<PythonObject> future = createFuture ? createFuture->callAsFunction() : std::nullopt;
  if (!future) {
    PyErr_Clear();
    throw PythonError::runtime("Failed to create future.");
  }
  future_ = *future;
}

void Future::post(bool isException, const PythonObject &payload) const {
  PyObject *name = internedName(callSoonThreadsafeName, "call_soon_threadsafe");
  PyObject *complete = completePendingFutureFunction();
  if (!name || !complete) {
    PyErr_Clear();
    return;
  }
  PyObject *arguments[] = {loop_.pointer(), complete, future_.pointer(), isException ? Py_True : Py_False,
                           payload.pointer()};
  PyObject *handle = PyObject_VectorcallMethod(name, arguments, 5 | PY_VECTORCALL_ARGUMENTS_OFFSET, nullptr);
  // A closed loop refuses the call: the task has nobody left to tell, so the
  // completion is dropped.
  if (!handle)
    PyErr_Clear();
  Py_XDECREF(handle);
}

// A completion refused by the interpreter gate is dropped: the interpreter
// is on its way out and nobody is left to tell.
void Future::fulfill(const PythonObject &value) const {
  withLiveInterpreter([&] { post(false, value); });
}

void Future::fail(const PythonError &error) const {
  withLiveInterpreter([&] {
    if (PyObject *exception = exceptionOf(error))
      post(true, PythonObject::consuming(exception));
  });
}

void Future::fulfillNow(const PythonObject &value) const {
  PyObject *none = completeUnlessDone(future_.pointer(), false, value.pointer());
  if (!none)
    PyErr_WriteUnraisable(future_.pointer());
  Py_XDECREF(none);
}

void Future::failNow(const PythonError &error) const {
  PyObject *exception = exceptionOf(error);
  if (!exception)
    return;
  PyObject *none = completeUnlessDone(future_.pointer(), true, exception);
  if (!none)
    PyErr_WriteUnraisable(future_.pointer());
  Py_XDECREF(none);
  Py_DecRef(exception);
}

} // namespace PythonBridge
