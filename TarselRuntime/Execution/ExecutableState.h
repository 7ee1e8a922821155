#pragma once
// ExecutableState: the per-state half of an executable: the call table, the
// context that setup made and prepare and reshape replace, and the register
// file of the value-inference function, which the inference layer binds
// inputs into and reads outputs from.
//
// Creating a state runs setup. A setup that fails makes creation fail with
// its InferenceError, so that no state that looks ready but has no context
// is ever handed out.

#include "TarselRuntime/Execution/CallTable.h"
#include "TarselRuntime/Execution/Context.h"
#include "TarselRuntime/Execution/Executable.h"
#include "TarselRuntime/Execution/Interpreter.h"
#include "TarselRuntime/Kernel/Operand.h"

#include <atomic>
#include <memory>
#include <span>

namespace TarselRuntime {

class ExecutableState {
public:
  /// Runs setup on `callTable` with `workspaceValues` (Executable::runSetup)
  /// and makes one empty register per register of the value-inference
  /// function. Throws what setup throws; a null call table or executable
  /// throws std::invalid_argument.
  ExecutableState(std::shared_ptr<const CallTable> callTable, const std::shared_ptr<const Executable> &executable,
                  std::span<const Register> workspaceValues = {});

  ExecutableState(const ExecutableState &) = delete;
  ExecutableState &operator=(const ExecutableState &) = delete;

  const std::shared_ptr<const CallTable> &callTable() const noexcept { return callTable_; }
  const std::shared_ptr<Context> &context() const noexcept { return context_; }
  void setContext(std::shared_ptr<Context> context) noexcept { context_ = std::move(context); }

  RegisterBank &inferValueRegisters() noexcept { return inferValueRegisters_; }
  const RegisterBank &inferValueRegisters() const noexcept { return inferValueRegisters_; }

private:
  friend class Executable;

  /// Exclusive use of the registers for one execute run; a second run that
  /// overlaps is refused.
  class RunningGuard {
  public:
    explicit RunningGuard(ExecutableState &state);
    ~RunningGuard() { state_.running_.store(false, std::memory_order_release); }
    RunningGuard(const RunningGuard &) = delete;
    RunningGuard &operator=(const RunningGuard &) = delete;

  private:
    ExecutableState &state_;
  };

  std::shared_ptr<const CallTable> callTable_;
  std::shared_ptr<Context> context_;
  RegisterBank inferValueRegisters_;
  std::atomic<bool> running_{false};
};

} // namespace TarselRuntime
