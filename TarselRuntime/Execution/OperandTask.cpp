#include "TarselRuntime/Execution/OperandTask.h"

#include "TarselRuntime/Support/TarselError.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace TarselRuntime {

std::shared_ptr<OperandTask> OperandTask::start(Task<Results> task) {
  auto operandTask = std::make_shared<OperandTask>();
  std::move(task).start([operandTask](TaskOutcome<Results> outcome) {
    if (outcome.failed())
      operandTask->fail(outcome.error);
    else
      operandTask->succeed(std::move(*outcome.value));
  });
  return operandTask;
}

bool OperandTask::succeed(Results results) {
  {
    std::lock_guard lock(completionMutex_);
    if (completed_)
      return false;
    completed_ = true;
    results_ = std::move(results);
  }
  return event_->markReady();
}

bool OperandTask::fail(std::exception_ptr error) {
  if (!error)
    throw std::invalid_argument("A failed task needs an error.");
  {
    std::lock_guard lock(completionMutex_);
    if (completed_)
      return false;
    completed_ = true;
  }
  return event_->markFailed(std::move(error));
}

const OperandTask::Results &OperandTask::results() const {
  if (!event_->isCompleted())
    throw TarselError::invalidValue("The results of a task were read before the task completed.");
  event_->rethrowIfFailed();
  return results_;
}

const Operand &OperandTask::result(int64_t index) const {
  const Results &all = results();
  if (index < 0 || static_cast<uint64_t>(index) >= all.size())
    throw TarselError::invalidValue("Task result index " + std::to_string(index) + " is out of range; the task has " +
                                    std::to_string(all.size()) + " results.");
  const Register &value = all[static_cast<std::size_t>(index)];
  if (!value)
    throw TarselError::invalidValue("Task result " + std::to_string(index) + " is empty.");
  return *value;
}

} // namespace TarselRuntime
