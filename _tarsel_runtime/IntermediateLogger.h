#pragma once
// IntermediateLogger: Python watches the intermediate values of an
// inference. Constructed with a list of CompileIdentifiers naming the
// operations to watch and a callable; holds the runtime logger that
// `load_function` hands to the runtime, whose callback calls the callable
// with the operation's arrays.
//
// Also here: SendablePythonCallback, the holder through which runtime
// threads call Python objects (the profiler uses it as well).

#include "_tarsel_runtime/ModuleTypes.h"

#include "PythonBridge/InterpreterGate.h"

#include "TarselRuntime/Program/Intermediate.h"
#include "TarselRuntime/Program/IntermediateLogger.h"

#include <memory>
#include <optional>
#include <string>

namespace TarselPython {

/// A reference-counted holder of one Python object (normally a callable)
/// for calls from runtime threads. Copies of a closure share one holder; the
/// object is released under the interpreter lock on whichever thread drops
/// the last reference (by its handle, which leaves it to the interpreter's
/// teardown when the interpreter gate refuses that thread).
class SendablePythonCallback final {
public:
  static std::shared_ptr<SendablePythonCallback> make(PythonBridge::PythonObject object);
  SendablePythonCallback(const SendablePythonCallback &) = delete;
  SendablePythonCallback &operator=(const SendablePythonCallback &) = delete;

  /// The held object; stops the process with "Callback has been released"
  /// when it is gone (it is kept until the holder is destroyed).
  const PythonBridge::PythonObject &callable() const;

  /// Runs `body(callable())` holding the interpreter lock, when the
  /// interpreter gate lets the thread in (nothing runs otherwise). A Python
  /// exception left pending by the body, and any native error it throws, is
  /// reported as unraisable against the callable and cleared: it never
  /// reaches the runtime nor a later, unrelated Python call. An exception
  /// the calling thread had pending before (the runtime may call from a
  /// Python thread) is set aside for the call and restored afterwards.
  template <class Body> void call(Body &&body) const {
    PythonBridge::withLiveInterpreter([&] {
      PyObject *earlier = PyErr_GetRaisedException();
      try {
        body(callable());
      } catch (...) {
        PythonBridge::raiseCurrentException();
      }
      reportPendingError();
      PyErr_SetRaisedException(earlier);
    });
  }

private:
  explicit SendablePythonCallback(PythonBridge::PythonObject object) : inner_(std::move(object)) {}
  void reportPendingError() const;

  std::optional<PythonBridge::PythonObject> inner_;
};

/// The module's record: the runtime logger.
struct PythonIntermediateLogger {
  static constexpr const char *pythonTypeName = "IntermediateLogger";
  static constexpr const char *pythonModuleName = moduleName;

  TarselRuntime::IntermediateLogger inner;

  /// "IntermediateLogger(is_enabled=<bool>, requested_intermediates=<n>)".
  std::string description() const;
};

/// The runtime logger's callback around a holder: calls the held object
/// with (values, kind, compile_ids), where values holds, per value of the
/// operation in position order, a new _NDArray over a copy of the array (so
/// that it stays valid when the runtime reuses its buffers) or None.
TarselRuntime::IntermediateLogger::Callback
intermediateCallback(std::shared_ptr<SendablePythonCallback> holder);

} // namespace TarselPython
