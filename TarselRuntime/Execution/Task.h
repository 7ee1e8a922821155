#pragma once
// Task<T>: an asynchronous run on the process-wide executor, written as a
// C++20 coroutine. A task is lazy: nothing runs until it is started
// (start() posts its first step to the executor; startInline() runs it on
// the calling thread up to its first suspension) or awaited by another task.
// A suspended task holds no thread: what it waits for keeps its
// continuation and posts it back to the executor once it can go on.
//
// A task can await another task (`co_await std::move(task)`, which runs the
// awaited task at once on the same thread; the awaiting task goes on at once
// when it ends without suspending, else on the executor when it ends) and a CPUEvent (`co_await
// awaitEvent(event)`, which continues at once when the event has completed
// and rethrows the error it failed with). An exception that leaves a task's
// body becomes its outcome and is rethrown where the task is awaited.
//
// Code that is not a coroutine takes a task's outcome through the
// completion callback given to start(); nothing here blocks a thread.

#include "TarselRuntime/Program/CPUEvent.h"
#include "TarselRuntime/Support/Executor.h"
#include "TarselRuntime/Support/Log.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace TarselRuntime {

/// The value a Task<T> produces; a task of void produces std::monostate.
template <class T> using TaskValue = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

/// How a task ended: with a value, or with the error that left its body.
template <class T> struct TaskOutcome {
  std::exception_ptr error;
  std::optional<TaskValue<T>> value;

  bool failed() const noexcept { return error != nullptr; }
  /// The value; rethrows the error of a failed task.
  TaskValue<T> get() && {
    if (error)
      std::rethrow_exception(error);
    return std::move(*value);
  }
};

template <class T> class Task;

namespace detail {

/// Where a task's outcome is published and its single consumer waits. It
/// outlives the coroutine frame, which destroys itself when the body ends.
template <class T> class TaskState {
public:
  /// Runs `waiter` once the task has finished, on the finishing thread;
  /// returns false, leaving `waiter` as it was, when it already has.
  bool addWaiter(std::function<void()> &waiter) {
    std::lock_guard lock(mutex_);
    if (done_)
      return false;
    waiters_.push_back(std::move(waiter));
    return true;
  }

  void complete(TaskOutcome<T> outcome) noexcept {
    std::vector<std::function<void()>> waiters;
    {
      std::lock_guard lock(mutex_);
      outcome_ = std::move(outcome);
      done_ = true;
      waiters.swap(waiters_);
    }
    for (auto &waiter : waiters) {
      try {
        waiter();
      } catch (const std::exception &error) {
        Log::emit(std::string("A task's completion handler failed: ") + error.what(), Log::Severity::error);
      } catch (...) {
        Log::emit("A task's completion handler failed with an unknown error.", Log::Severity::error);
      }
    }
  }

  /// The outcome, moved out; only after the task has finished.
  TaskOutcome<T> take() {
    std::lock_guard lock(mutex_);
    return std::move(outcome_);
  }

private:
  std::mutex mutex_;
  bool done_ = false;
  TaskOutcome<T> outcome_;
  std::vector<std::function<void()>> waiters_;
};

template <class T> struct TaskPromiseBase {
  std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
  TaskOutcome<T> outcome;

  std::suspend_always initial_suspend() noexcept { return {}; }

  /// Destroys the frame first, then publishes the outcome, so that whoever
  /// resumes from the outcome never meets a half-finished frame.
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class Promise> void await_suspend(std::coroutine_handle<Promise> handle) noexcept {
      std::shared_ptr<TaskState<T>> state = std::move(handle.promise().state);
      TaskOutcome<T> outcome = std::move(handle.promise().outcome);
      handle.destroy();
      state->complete(std::move(outcome));
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }

  void unhandled_exception() noexcept { outcome.error = std::current_exception(); }
};

template <class T> struct TaskPromise : TaskPromiseBase<T> {
  Task<T> get_return_object();
  template <class U = T> void return_value(U &&value) { this->outcome.value.emplace(std::forward<U>(value)); }
};

template <> struct TaskPromise<void> : TaskPromiseBase<void> {
  Task<void> get_return_object();
  void return_void() { this->outcome.value.emplace(); }
};

/// Resumes `handle` on the process-wide executor.
inline void resumeOnExecutor(std::coroutine_handle<> handle) {
  post([handle] { handle.resume(); });
}

} // namespace detail

template <class T> class [[nodiscard]] Task {
public:
  using promise_type = detail::TaskPromise<T>;
  using Completion = std::function<void(TaskOutcome<T>)>;

  Task(Task &&other) noexcept
      : handle_(std::exchange(other.handle_, nullptr)), state_(std::move(other.state_)) {}
  Task &operator=(Task &&other) noexcept {
    if (this != &other) {
      destroyUnstarted();
      handle_ = std::exchange(other.handle_, nullptr);
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Task(const Task &) = delete;
  Task &operator=(const Task &) = delete;
  /// A task that was never started is destroyed without running.
  ~Task() { destroyUnstarted(); }

  /// Whether the task can still be started or awaited.
  bool valid() const noexcept { return static_cast<bool>(handle_); }

  /// Starts the task on the executor. `completion` runs once with the
  /// outcome, on the thread that finishes the task.
  void start(Completion completion) && {
    std::coroutine_handle<> handle = prepare(std::move(completion));
    detail::resumeOnExecutor(handle);
  }

  /// Runs the task on the calling thread until it first suspends (or
  /// finishes: `completion` may then run before this returns).
  void startInline(Completion completion) && { prepare(std::move(completion)).resume(); }

  /// Awaiting a task runs it and takes its outcome.
  auto operator co_await() && {
    struct Awaiter {
      std::coroutine_handle<promise_type> child;
      std::shared_ptr<detail::TaskState<T>> state;

      bool await_ready() const noexcept { return false; }
      bool await_suspend(std::coroutine_handle<> awaiting) {
        // Runs the child on this thread until it first suspends or ends. A
        // child that ended lets the awaiting task go on at once, on this
        // thread, without growing the stack; otherwise the child's end
        // resumes it on the executor.
        std::shared_ptr<detail::TaskState<T>> childState = state;
        std::exchange(child, nullptr).resume();
        std::function<void()> resume = [awaiting] { detail::resumeOnExecutor(awaiting); };
        return childState->addWaiter(resume);
      }
      T await_resume() {
        if constexpr (std::is_void_v<T>)
          (void)state->take().get();
        else
          return state->take().get();
      }
    };
    if (!handle_)
      throw std::logic_error("A task can be started or awaited only once.");
    return Awaiter{std::exchange(handle_, nullptr), state_};
  }

private:
  friend struct detail::TaskPromise<T>;
  Task(std::coroutine_handle<promise_type> handle, std::shared_ptr<detail::TaskState<T>> state)
      : handle_(handle), state_(std::move(state)) {}

  std::coroutine_handle<> prepare(Completion completion) {
    if (!handle_)
      throw std::logic_error("A task can be started or awaited only once.");
    if (!completion)
      throw std::invalid_argument("A task needs a completion handler to be started.");
    std::function<void()> waiter = [state = state_, completion = std::move(completion)] {
      completion(state->take());
    };
    (void)state_->addWaiter(waiter);
    return std::exchange(handle_, nullptr);
  }

  void destroyUnstarted() noexcept {
    if (handle_)
      std::exchange(handle_, nullptr).destroy();
  }

  std::coroutine_handle<promise_type> handle_;
  std::shared_ptr<detail::TaskState<T>> state_;
};

namespace detail {
template <class T> Task<T> TaskPromise<T>::get_return_object() {
  return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this), this->state);
}
inline Task<void> TaskPromise<void>::get_return_object() {
  return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this), this->state);
}
} // namespace detail

/// What `co_await awaitEvent(event)` waits with: continues at once when the
/// event has completed; otherwise registers a continuation that resumes the
/// task on the executor. Rethrows the error the event failed with.
class CPUEventAwaiter {
public:
  explicit CPUEventAwaiter(std::shared_ptr<CPUEvent> event) : event_(std::move(event)) {
    if (!event_)
      throw std::invalid_argument("Cannot wait for a null CPU event.");
  }

  bool await_ready() const noexcept { return event_->isCompleted(); }
  bool await_suspend(std::coroutine_handle<> handle) {
    CPUEvent::Continuation resume = [handle] { detail::resumeOnExecutor(handle); };
    // Decided under the event's lock: false means it completed meanwhile and
    // the task goes on at once.
    return event_->registerWaiter(resume);
  }
  void await_resume() const { event_->rethrowIfFailed(); }

private:
  std::shared_ptr<CPUEvent> event_;
};

inline CPUEventAwaiter awaitEvent(std::shared_ptr<CPUEvent> event) { return CPUEventAwaiter(std::move(event)); }

} // namespace TarselRuntime
