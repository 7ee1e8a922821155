#pragma once
// The gate through which threads that do not hold the interpreter lock
// (runtime workers) enter the interpreter. CPython ends, or corrupts the
// state of, a thread that takes the lock while the interpreter finalises,
// and finalisation does not wait for native threads. So the gate closes at
// interpreter exit, among the exit callbacks that run before finalisation:
// closing waits, with the lock released, until every call inside has left,
// and refuses every call after. A thread that holds the lock already is
// never refused.

#include "PythonBridge/PythonObject.h"

#include <utility>

namespace PythonBridge {

namespace InterpreterGate {
/// Registers the closing at interpreter exit; idempotent. Needs the lock.
void install();
/// Counts the calling thread in and returns true, unless the gate is closed
/// or the interpreter is not running. Every successful enter is followed by
/// one leave.
bool enter();
void leave();
} // namespace InterpreterGate

/// Runs `body` holding the interpreter lock, taking it (withGIL) when the
/// gate lets the thread in; returns whether the body ran.
template <class Body> bool withLiveInterpreter(Body &&body) {
  if (Py_IsInitialized() && PyGILState_Check()) {
    std::forward<Body>(body)();
    return true;
  }
  if (!InterpreterGate::enter())
    return false;
  struct Leave {
    ~Leave() { InterpreterGate::leave(); }
  } leave;
  withGIL(std::forward<Body>(body));
  return true;
}

/// Runs native `body` with the interpreter lock released, taking it back
/// before returning or passing on a thrown error. The body must not touch
/// Python objects; the caller holds the lock.
template <class Body> decltype(auto) withoutGIL(Body &&body) {
  struct Released {
    PyThreadState *state = PyEval_SaveThread();
    ~Released() { PyEval_RestoreThread(state); }
  } released;
  return std::forward<Body>(body)();
}

} // namespace PythonBridge
