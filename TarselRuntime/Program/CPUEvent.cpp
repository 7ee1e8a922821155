#include "TarselRuntime/Program/CPUEvent.h"

#include "TarselRuntime/Support/TarselError.h"

#include <utility>

namespace TarselRuntime {

std::exception_ptr CPUEvent::error() const noexcept {
  // error_ is written before state_ is released as failed and never again.
  if (state_.load(std::memory_order_acquire) != State::failed)
    return nullptr;
  return error_;
}

void CPUEvent::rethrowIfFailed() const {
  if (std::exception_ptr failure = error())
    std::rethrow_exception(failure);
}

bool CPUEvent::registerWaiter(Continuation &continuation) {
  if (!continuation)
    throw TarselError::invalidValue("A CPU event waiter needs a continuation.");
  if (isCompleted())
    return false;
  std::lock_guard<std::mutex> lock(mutex_);
  // Tested again under the lock: a completion between the fast path and here
  // has already taken the list, and would never see this continuation.
  if (state_.load(std::memory_order_relaxed) != State::pending)
    return false;
  continuations_.push_back(std::move(continuation));
  return true;
}

void CPUEvent::suspendUntilReady(Continuation continuation) {
  if (!registerWaiter(continuation))
    continuation();
}

bool CPUEvent::markReady() { return complete(State::ready, nullptr); }

bool CPUEvent::markFailed(std::exception_ptr error) {
  if (!error)
    throw TarselError::invalidValue("A CPU event can only fail with an error.");
  return complete(State::failed, std::move(error));
}

bool CPUEvent::complete(State outcome, std::exception_ptr error) {
  std::vector<Continuation> waiters;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_.load(std::memory_order_relaxed) != State::pending)
      return false;
    error_ = std::move(error);
    state_.store(outcome, std::memory_order_release);
    waiters.swap(continuations_);
  }
  // Run outside the lock: a continuation may wait on this event again (it
  // then runs at once) or complete other events.
  std::exception_ptr firstFailure;
  for (Continuation &waiter : waiters) {
    try {
      waiter();
    } catch (...) {
      if (!firstFailure)
        firstFailure = std::current_exception();
    }
  }
  if (firstFailure)
    std::rethrow_exception(firstFailure);
  return true;
}

} // namespace TarselRuntime
