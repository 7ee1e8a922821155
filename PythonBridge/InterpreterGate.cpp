#include "PythonBridge/InterpreterGate.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace PythonBridge {

namespace InterpreterGate {
namespace {

struct State {
  std::mutex mutex;
  std::condition_variable allLeft;
  int64_t inside = 0;
  bool closed = false;
  bool installed = false;
};

State &state() {
  // Never destroyed: runtime threads may still knock after static
  // destructors have run.
  static State *shared = new State;
  return *shared;
}

PyObject *close(PyObject *, PyObject *) {
  State &gate = state();
  {
    std::lock_guard lock(gate.mutex);
    gate.closed = true;
  }
  // The calls inside may be waiting for the lock this thread holds.
  Py_BEGIN_ALLOW_THREADS {
    std::unique_lock lock(gate.mutex);
    gate.allLeft.wait(lock, [&] { return gate.inside == 0; });
  }
  Py_END_ALLOW_THREADS
  Py_RETURN_NONE;
}

PyMethodDef closeDefinition = {"_close_interpreter_gate", &close, METH_NOARGS, nullptr};

} // namespace

void install() {
  State &gate = state();
  {
    std::lock_guard lock(gate.mutex);
    if (gate.installed)
      return;
    gate.installed = true;
  }
  PyObject *atexit = PyImport_ImportModule("atexit");
  PyObject *closeFunction = atexit ? PyCFunction_New(&closeDefinition, nullptr) : nullptr;
  PyObject *registered =
      closeFunction ? PyObject_CallMethod(atexit, "register", "O", closeFunction) : nullptr;
  Py_XDECREF(registered);
  Py_XDECREF(closeFunction);
  Py_XDECREF(atexit);
  if (!registered)
    fatalError("Failed to register the interpreter exit callback.");
}

bool enter() {
  // Without the exit callback (never installed) the finalising flag is the
  // best there is; the public form of this test arrives with CPython 3.13.
  if (!Py_IsInitialized() || _Py_IsFinalizing())
    return false;
  State &gate = state();
  std::lock_guard lock(gate.mutex);
  if (gate.closed)
    return false;
  ++gate.inside;
  return true;
}

void leave() {
  State &gate = state();
  std::lock_guard lock(gate.mutex);
  if (--gate.inside == 0)
    gate.allLeft.notify_all();
}

} // namespace InterpreterGate

} // namespace PythonBridge
