#include "PythonBridge/Future.h"

#include "PythonBridge/InterpreterGate.h"

namespace PythonBridge {

namespace {
/// Runs on the loop's thread: (future, is_exception, payload). Sets the
/// result or exception unless the future is already done (cancelled).
PyObject *completePendingFuture(PyObject *, PyObject *args) {
  PyObject *future = nullptr, *isException = nullptr, *payload = nullptr;
  if (!PyArg_UnpackTuple(args, "complete", 3, 3, &future, &isException, &payload))
    return nullptr;
  PyObject *done = PyObject_CallMethod(future, "done", nullptr);
  if (!done)
    return nullptr;
  const int isDone = PyObject_IsTrue(done);
  Py_DecRef(done);
  if (isDone < 0)
    return nullptr;
  if (isDone)
    Py_RETURN_NONE;
  const char *method = PyObject_IsTrue(isException) ? "set_exception" : "set_result";
  return PyObject_CallMethod(future, method, "O", payload);
}

PyMethodDef completePendingFutureDefinition = {"_complete_pending_future", &completePendingFuture,
                                               METH_VARARGS, nullptr};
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
  auto callSoon = loop_.attribute("call_soon_threadsafe");
  PyObject *complete = PyCFunction_New(&completePendingFutureDefinition, nullptr);
  if (!callSoon || !complete) {
    Py_XDECREF(complete);
    PyErr_Clear();
    return;
  }
  PythonObject completeObject = PythonObject::consuming(complete);
  // A closed loop refuses the call: the task has nobody left to tell, so the
  // completion is dropped.
  if (!callSoon->callAsFunction({completeObject, future_,
                                 PythonObject::retaining(isException ? Py_True : Py_False), payload}))
    PyErr_Clear();
}

// A completion refused by the interpreter gate is dropped: the interpreter
// is on its way out and nobody is left to tell.
void Future::fulfill(const PythonObject &value) const {
  withLiveInterpreter([&] { post(false, value); });
}

void Future::fail(const PythonError &error) const {
  withLiveInterpreter([&] {
    PythonObject exceptionType = PythonObject::retaining(error.pythonError());
    auto exception = exceptionType.callAsFunction({PythonObject(error.message())});
    if (!exception) {
      // A class that cannot be built from a message: report the text as a
      // RuntimeError rather than lose it.
      PyErr_Clear();
      exception = PythonObject::retaining(PyExc_RuntimeError)
                      .callAsFunction({PythonObject(error.message())});
      if (!exception) {
        PyErr_Clear();
        return;
      }
    }
    post(true, *exception);
  });
}

} // namespace PythonBridge
