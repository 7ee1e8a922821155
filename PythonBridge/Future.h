#pragma once
// Future: an asyncio future of the calling thread's running loop that native
// work completes from any thread. From another thread, completion is posted
// to the loop with one call_soon_threadsafe (one wake-up of the loop) and
// applied on the loop's thread only if the future is still pending; a closed
// loop or a cancelled future makes it a no-op. The loop's own thread may
// complete the future at once instead.

#include "PythonBridge/PythonError.h"
#include "PythonBridge/PythonObject.h"

namespace PythonBridge {

class Future {
public:
  /// The running loop of the calling thread; RuntimeError "Failed to create
  /// future." when none runs. Needs the interpreter lock.
  static PythonObject runningLoop();
  /// A new future on the running loop. Needs the interpreter lock.
  Future();

  /// Completes the future with `value`. Any thread; takes the lock itself.
  void fulfill(const PythonObject &value) const;
  /// Fails the future with the error's exception type and message.
  void fail(const PythonError &error) const;

  /// The same, applied at once rather than posted: only on the loop's
  /// thread while the loop runs, holding the lock (as in the call that made
  /// the future). A future that is done already is left alone.
  void fulfillNow(const PythonObject &value) const;
  void failNow(const PythonError &error) const;

  const PythonObject &object() const { return future_; }
  const PythonObject &loop() const { return loop_; }

private:
  void post(bool isException, const PythonObject &payload) const;
  PythonObject loop_;
  PythonObject future_;
};

} // namespace PythonBridge
