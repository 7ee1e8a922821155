#include "TarselRuntime/Execution/ExecutableState.h"

#include "TarselRuntime/Program/ProgramValidation.h"
#include "TarselRuntime/Support/TarselError.h"

#include <stdexcept>

namespace TarselRuntime {

namespace {
const std::shared_ptr<const Executable> &requireExecutable(const std::shared_ptr<const Executable> &executable) {
  if (!executable)
    throw std::invalid_argument("An executable state needs an executable.");
  return executable;
}
} // namespace

ExecutableState::ExecutableState(std::shared_ptr<const CallTable> callTable,
                                 const std::shared_ptr<const Executable> &executable,
                                 std::span<const Register> workspaceValues)
    : callTable_(std::move(callTable)),
      inferValueRegisters_(functionRegisterCount(requireExecutable(executable)->inferValue().storage())) {
  if (!callTable_)
    throw std::invalid_argument("An executable state needs a call table.");
  context_ = executable->runSetup(callTable_, workspaceValues);
}

ExecutableState::RunningGuard::RunningGuard(ExecutableState &state) : state_(state) {
  if (state_.running_.exchange(true, std::memory_order_acquire))
    throw TarselError::invalidValue("The executable state is already running a function; runs on one state "
                                    "must not overlap.");
}

} // namespace TarselRuntime
