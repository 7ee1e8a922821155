#pragma once
// OperandTask: an asynchronous run whose result is a list of optional
// operands (the registers an asynchronous function call returns), or the
// error it failed with. Its completion is a CPUEvent, so waiting for it is
// waiting for an event: coroutines `co_await awaitEvent(task->event())`,
// other code registers a continuation on the event.

#include "TarselRuntime/Execution/Task.h"
#include "TarselRuntime/Kernel/Operand.h"
#include "TarselRuntime/Program/CPUEvent.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace TarselRuntime {

class OperandTask {
public:
  using Results = std::vector<Register>;

  /// A task that has not completed.
  OperandTask() = default;
  OperandTask(const OperandTask &) = delete;
  OperandTask &operator=(const OperandTask &) = delete;

  /// Starts `task` on the executor and returns the operand task that
  /// completes with its outcome.
  static std::shared_ptr<OperandTask> start(Task<Results> task);

  /// Completes the task with `results`, or as failed with `error`
  /// (non-null). Only the first completion counts; later ones return false
  /// and change nothing.
  bool succeed(Results results);
  bool fail(std::exception_ptr error);

  /// Completes when the task does; fails with the task's error.
  const std::shared_ptr<CPUEvent> &event() const noexcept { return event_; }
  bool isCompleted() const noexcept { return event_->isCompleted(); }

  /// The results of a task that succeeded. Rethrows the error of a failed
  /// task; a task that has not completed throws TarselError (invalidValue).
  const Results &results() const;
  /// Element `index` of the results, which must exist and be non-empty,
  /// else TarselError (invalidValue). Rethrows as results() does.
  const Operand &result(int64_t index) const;

private:
  std::mutex completionMutex_;
  bool completed_ = false;
  /// Written once, before the event is marked ready; read only after.
  Results results_;
  std::shared_ptr<CPUEvent> event_ = std::make_shared<CPUEvent>();
};

} // namespace TarselRuntime
