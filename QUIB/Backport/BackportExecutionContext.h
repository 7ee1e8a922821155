#pragma once
// The runtime's view of an engine kernel call: engine programs that the
// bridge hands to the engine carry the runtime program they were loaded
// from, and an engine execution context converts into the runtime's
// ExecutionContext of the same call.

#include "QUIB/ExecutionContext.h"
#include "TarselRuntime/Kernel/ExecutionContext.h"
#include "TarselRuntime/Program/ZulkProgram.h"

#include <memory>

namespace TarselRuntime {

/// An engine program backed by a loaded runtime program.
class BackportProgram final : public QUIB::Program {
public:
  /// A null program is refused (TarselError::invalidValue).
  explicit BackportProgram(std::shared_ptr<const Zulk::Program> program);

  const std::shared_ptr<const Zulk::Program> &runtimeProgram() const noexcept { return program_; }

private:
  std::shared_ptr<const Zulk::Program> program_;
};

/// The runtime context of the same call: the descriptor names the engine
/// descriptor's symbol and operation with the unknown location; a new
/// default profiler, activity identifier zero, a logger with an empty
/// configuration, and the engine context's kernel state (the same object).
/// A descriptor whose program is not a BackportProgram is refused with
/// BackportError::unsupportedValue; a symbol index outside the program with
/// ProgramFileError::malformed.
ExecutionContext backportExecutionContext(const QUIB::ExecutionContext &context);

} // namespace TarselRuntime
