#include "TarselRuntime/Model/FunctionStatePool.h"

#include "TarselRuntime/Debugging/Debugger.h"
#include "TarselRuntime/Kernel/MemoryContext.h"
#include "TarselRuntime/Support/TarselError.h"

#include <stdexcept>
#include <string>

namespace TarselRuntime {

std::shared_ptr<ExecutableState> makeExecutableState(const std::shared_ptr<const Executable> &executable,
                                                     const CallTableResolver &resolver,
                                                     std::span<const AIModel> dependencies,
                                                     std::span<const NDArraySharedStorage> workspaces) {
  if (!executable)
    throw std::invalid_argument("A function state needs an executable.");
  std::vector<Zulk::Program> programs;
  programs.reserve(dependencies.size());
  for (const AIModel &model : dependencies)
    programs.push_back(model.program());
  Loader::Loaded loaded = buildCallTable(executable->descriptor(), programs, resolver);

  std::vector<Register> workspaceOperands;
  const std::optional<std::vector<NDArrayDescriptor>> &descriptors = executable->workspaceDescriptors();
  if (descriptors && !workspaces.empty()) {
    if (descriptors->size() != workspaces.size())
      throw TarselError::invalidValue("Expected " + std::to_string(descriptors->size()) + " workspace(s) but got " +
                                      std::to_string(workspaces.size()));
    workspaceOperands.reserve(workspaces.size());
    for (std::size_t i = 0; i < workspaces.size(); ++i)
      workspaceOperands.emplace_back(workspaceOperand(workspaces[i], (*descriptors)[i]));
    // The table was made by buildCallTable above and nobody else holds it
    // yet, so it may still be changed.
    std::const_pointer_cast<CallTable>(loaded.callTable)->setMemoryContext(MemoryContext{});
  }

  // Recorded while it lives, so that the debugger sees every table in use.
  registerCallTable(loaded.callTable);
  return std::make_shared<ExecutableState>(std::move(loaded.callTable), executable, workspaceOperands);
}

FunctionStatePool::FunctionStatePool(std::shared_ptr<const Executable> executable, CallTableResolver resolver,
                                     std::vector<AIModel> dependencies, InferenceFunctionDescriptor descriptor)
    : executable_(std::move(executable)), dependencies_(std::move(dependencies)), descriptor_(std::move(descriptor)),
      resolver_(std::move(resolver)) {
  functionStates_.reserve(1);
  functionStates_.push_back(makeState());
}

InferenceFunctionState FunctionStatePool::makeState() const {
  return InferenceFunctionState(executable_, makeExecutableState(executable_, resolver_, dependencies_), descriptor_);
}

InferenceFunctionState FunctionStatePool::take() {
  std::lock_guard lock(mutex_);
  if (!functionStates_.empty()) {
    InferenceFunctionState state = std::move(functionStates_.back());
    functionStates_.pop_back();
    return state;
  }
  return makeState();
}

void FunctionStatePool::giveBack(InferenceFunctionState state) {
  // A state that was moved away on a failure path has nothing left to reuse.
  if (!state.executable() || !state.executableState())
    return;
  std::lock_guard lock(mutex_);
  functionStates_.push_back(std::move(state));
}

} // namespace TarselRuntime
