#pragma once
// CPUEvent: the readiness event of a tensor that is produced asynchronously
// on the CPU. Tasks that need the tensor wait on it; whoever produces the
// tensor completes it once, either as ready or as failed, and every waiter is
// resumed exactly once with that outcome.
//
// A waiter is a plain callable. It runs on the thread that completes the
// event, after the event's lock has been released, or at once on the
// registering thread when the event has already completed. A waiter reads
// the outcome from the event (isReady(), error(), rethrowIfFailed()); the
// outcome never changes once set. Nothing here blocks a thread: a task that
// must wait hands over its continuation and returns.
//
// An awaiter for coroutines sits on top of registerWaiter(): await_ready()
// is isCompleted(), await_suspend() registers a continuation that resumes the
// coroutine and returns registerWaiter()'s result, await_resume() is
// rethrowIfFailed().

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

namespace TarselRuntime {

class CPUEvent {
public:
  /// The continuation of a suspended waiter. Must be non-empty.
  using Continuation = std::function<void()>;

  /// A new event, not completed, without waiters.
  CPUEvent() = default;
  /// Destroys the continuations that are still registered without running
  /// them.
  ~CPUEvent() = default;

  CPUEvent(const CPUEvent &) = delete;
  CPUEvent &operator=(const CPUEvent &) = delete;

  /// Whether the tensor's contents are complete.
  bool isReady() const noexcept { return state_.load(std::memory_order_acquire) == State::ready; }
  /// Whether the event was completed, as ready or as failed.
  bool isCompleted() const noexcept { return state_.load(std::memory_order_acquire) != State::pending; }
  /// The error the event failed with; null while pending or when ready.
  std::exception_ptr error() const noexcept;
  /// Throws the error the event failed with; returns when the event is
  /// ready or still pending.
  void rethrowIfFailed() const;

  /// Registers `continuation` when the event has not completed yet and
  /// returns true: it then runs exactly once, when the event completes.
  /// Returns false when the event has already completed; `continuation` is
  /// then left as it was and the caller goes on by itself. The decision is
  /// taken under the event's lock, so no completion can slip in between.
  [[nodiscard]] bool registerWaiter(Continuation &continuation);

  /// The continuation form of waiting until ready: registers `continuation`,
  /// or runs it at once on this thread when the event has already completed
  /// (an exception it throws then reaches the caller).
  void suspendUntilReady(Continuation continuation);

  /// Completes the event as ready and resumes every registered waiter. See
  /// complete() for the protocol.
  bool markReady();
  /// Completes the event as failed with `error` (non-null) and resumes every
  /// registered waiter. See complete().
  bool markFailed(std::exception_ptr error);

private:
  enum class State : std::uint8_t { pending, ready, failed };

  /// Sets the outcome and takes the registered continuations under the lock,
  /// then runs them, in registration order, after releasing it. Returns
  /// false, changing nothing, when the event had already completed: each
  /// waiter runs once, with the first outcome. When continuations throw, the
  /// others still run, and the first exception is rethrown afterwards.
  bool complete(State outcome, std::exception_ptr error);

  mutable std::mutex mutex_;
  /// Written under mutex_; read without it as a fast path.
  std::atomic<State> state_{State::pending};
  /// Written once, under mutex_, before state_ becomes failed.
  std::exception_ptr error_;
  std::vector<Continuation> continuations_;
};

} // namespace TarselRuntime
