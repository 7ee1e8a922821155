#include "QUIB/Backport/BackportExecutionContext.h"

#include "QUIB/Backport/BackportError.h"
#include "TarselRuntime/Support/TarselError.h"

namespace TarselRuntime {

BackportProgram::BackportProgram(std::shared_ptr<const Zulk::Program> program) : program_(std::move(program)) {
  if (!program_)
    throw TarselError::invalidValue("A backport program needs a loaded runtime program");
}

ExecutionContext backportExecutionContext(const QUIB::ExecutionContext &context) {
  const auto *program = dynamic_cast<const BackportProgram *>(context.descriptor.program.get());
  if (!program)
    throw BackportError::unsupportedValue();
  return ExecutionContext(KernelDescriptor(program->runtimeProgram(), context.descriptor.symbolIndex,
                                           context.descriptor.operationId, Location::unknown()),
                          TarselCommon::Profiler(), TarselCommon::ActivityIdentifier(0, 0), IntermediateLogger(),
                          context.kernelState);
}

} // namespace TarselRuntime
