#pragma once
// The idle states of one inference function. A call takes a state and gives
// it back when it ends, whether it succeeded or failed; the pool makes a new
// state (call table resolved, setup run) only when it has none idle, so it
// holds as many states as the greatest number of calls that ran at once.
// The most recently given back state is taken first, since its caches are
// warm. The pool's mutex is held while a state is taken, given back or
// made.

#include "TarselRuntime/Execution/CallTable.h"
#include "TarselRuntime/Execution/Executable.h"
#include "TarselRuntime/Model/AIModel.h"
#include "TarselRuntime/Model/InferenceFunctionDescriptor.h"
#include "TarselRuntime/Model/InferenceFunctionState.h"

#include <memory>
#include <mutex>
#include <vector>

namespace TarselRuntime {

/// Resolves the executable's call table over its program and the
/// dependencies' programs with `resolver`, records it in the debugger's list
/// of call tables, and creates a state on it, which runs the setup phase.
/// Resolution and setup errors are thrown.
///
/// Workspaces are used only when the executable has workspace descriptors
/// and `workspaces` is not empty: then there must be one per descriptor
/// (else TarselError (invalidValue) "Expected <required> workspace(s) but
/// got <supplied>"), each becomes the setup's array operand through
/// workspaceOperand(), and the call table gets a memory context. Otherwise
/// `workspaces` is ignored and setup runs without them.
std::shared_ptr<ExecutableState> makeExecutableState(const std::shared_ptr<const Executable> &executable,
                                                     const CallTableResolver &resolver,
                                                     std::span<const AIModel> dependencies,
                                                     std::span<const NDArraySharedStorage> workspaces = {});

class FunctionStatePool {
public:
  /// Makes the pool with one idle state; the errors of making that state
  /// are thrown and no pool is made.
  FunctionStatePool(std::shared_ptr<const Executable> executable, CallTableResolver resolver,
                    std::vector<AIModel> dependencies, InferenceFunctionDescriptor descriptor);

  FunctionStatePool(const FunctionStatePool &) = delete;
  FunctionStatePool &operator=(const FunctionStatePool &) = delete;

  /// The last state given back, or a new one when none is idle; the errors
  /// of making a state are thrown and the pool is unchanged.
  InferenceFunctionState take();
  void giveBack(InferenceFunctionState state);

  const std::shared_ptr<const Executable> &executable() const noexcept { return executable_; }
  const std::vector<AIModel> &dependencies() const noexcept { return dependencies_; }
  const InferenceFunctionDescriptor &descriptor() const noexcept { return descriptor_; }

private:
  InferenceFunctionState makeState() const;

  const std::shared_ptr<const Executable> executable_;
  const std::vector<AIModel> dependencies_;
  const InferenceFunctionDescriptor descriptor_;
  std::mutex mutex_;
  std::vector<InferenceFunctionState> functionStates_;
  CallTableResolver resolver_;
};

} // namespace TarselRuntime
