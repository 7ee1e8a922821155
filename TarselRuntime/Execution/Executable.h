#pragma once
// Executable: the ready-to-run form of one inference function of a loaded
// program. It is built once, when a model function is loaded, from the
// function's entry points (Zulk::Executable), the programs of the model's
// dependencies, an optional profiler and an optional intermediate logger;
// afterwards it is immutable and shared by every state and every call.
//
// Its functions run in four phases, each one run of a program function on
// the interpreter:
//   setup     initialize or workspaceInitialize, when a state is created;
//             yields the state's context
//   prepare   prepare, with the bound inputs and values; replaces the context
//   reshape   reshape, with the new input types; replaces the context
//   execute   inferValue on the state's registers (encode for a function
//             whose second input is a compute stream)
// Each phase is an activity (a child of the executable's lifecycle
// activity) and a "Function <Phase>" profiling interval while the profiler
// is enabled. A failed run is reported as InferenceError with the location
// of the failing operation; the interval is ended first.

#include "TarselRuntime/Arrays/NDArrayDescriptor.h"
#include "TarselRuntime/Arrays/NDArrayStorage.h"
#include "TarselRuntime/Execution/CallTable.h"
#include "TarselRuntime/Execution/Context.h"
#include "TarselRuntime/Execution/ExecutionInfo.h"
#include "TarselRuntime/Execution/Interpreter.h"
#include "TarselRuntime/Kernel/Operand.h"
#include "TarselRuntime/Program/IntermediateLogger.h"
#include "TarselRuntime/Program/OperandType.h"
#include "TarselRuntime/Program/ZulkExecutable.h"
#include "TarselRuntime/Program/ZulkFunction.h"
#include "TarselRuntime/Program/ZulkProgram.h"

#include "TarselCommon/ActivityIdentifier.h"
#include "TarselCommon/Profiler.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace TarselRuntime {

class ExecutableState;

class Executable {
public:
  /// Builds the executable of `descriptor`. The value-inference entry must
  /// name a function of the descriptor's own program, else
  /// ProgramFileError::malformed. Optional entries that name no function
  /// leave their phase absent. Without a profiler the disabled profiler is
  /// used, without a logger a disabled one. Debug-info readers are opened
  /// beside each program only while the debugger is active; files that
  /// cannot be read are left out.
  static std::shared_ptr<const Executable> make(const Zulk::Executable &descriptor,
                                                std::span<const Zulk::Program> dependencies = {},
                                                std::optional<TarselCommon::Profiler> profiler = std::nullopt,
                                                std::optional<IntermediateLogger> intermediateLogger = std::nullopt);

  Executable(const Executable &) = delete;
  Executable &operator=(const Executable &) = delete;

  const Zulk::Executable &descriptor() const noexcept { return descriptor_; }
  const Zulk::Function &inferValue() const noexcept { return inferValue_; }
  const std::optional<Zulk::Function> &initialize() const noexcept { return initialize_; }
  const std::optional<Zulk::Function> &workspaceInitialize() const noexcept { return workspaceInitialize_; }
  const std::optional<Zulk::Function> &reshape() const noexcept { return reshape_; }
  const std::optional<Zulk::Function> &prepare() const noexcept { return prepare_; }
  const std::optional<Zulk::Function> &inferType() const noexcept { return inferType_; }
  const ExecutionInfo &executionInfo() const noexcept { return executionInfo_; }

  /// The workspaces a state may be set up over: one array descriptor per
  /// input of the workspace initializer. None when there is no workspace
  /// initializer, it takes no inputs, or any input is not an array.
  const std::optional<std::vector<NDArrayDescriptor>> &workspaceDescriptors() const noexcept {
    return workspaceDescriptors_;
  }

  /// Whether the value-inference function takes the state's context first.
  bool takesContext() const noexcept { return takesContext_; }
  /// Whether the value-inference function is an encode function (its
  /// second input is a compute stream).
  bool isEncodeFunction() const noexcept { return isEncodeFunction_; }

  /// Setup: runs workspaceInitialize when `workspaceValues` is not empty,
  /// else initialize, and returns the context it leaves in the register
  /// after its inputs; none when the value-inference function takes no
  /// context, the chosen function is absent, or it leaves no context. The
  /// values must be as many as the function's inputs, and a workspace setup
  /// must yield a context (TarselError otherwise). A failed run throws
  /// InferenceError.
  std::shared_ptr<Context> runSetup(const std::shared_ptr<const CallTable> &callTable,
                                    std::span<const Register> workspaceValues) const;

  /// Prepare: registers [0, p) get `inputs`, [p, p+q) `values`, register
  /// p+q the state's context; afterwards the state's context is what that
  /// register holds (none when it holds no context). Skipped when prepare
  /// is absent or the value-inference function takes no context. A failed
  /// run throws InferenceError and leaves the context as it was.
  void runPrepare(std::span<const Register> inputs, std::span<const Register> values, ExecutableState &state) const;

  /// Reshape: input j gets a type operand of `inputTypes[j]` when the
  /// reshape symbol declares it a type parameter, else a copy of
  /// `values[j]`; the register after the symbol's inputs gets `context`,
  /// which afterwards is what that register holds. Skipped when reshape is
  /// absent. A failed run throws InferenceError and leaves `context` as it
  /// was.
  void runReshape(std::span<const std::optional<OperandType>> inputTypes, std::span<const Register> values,
                  std::shared_ptr<Context> &context, const std::shared_ptr<const CallTable> &callTable) const;

  /// Execute or encode: runs the value-inference function on the state's
  /// registers; the outputs stay there. With the profiler enabled, a new
  /// activity is made when `startsActivity` is true, else `activity` is
  /// used; an encode function started with a parent activity is also logged
  /// as that parent's child. A failed run throws InferenceError. Two runs
  /// on one state must not overlap: the second is refused with TarselError.
  void runInferValue(ExecutableState &state, TarselCommon::ActivityIdentifier activity, bool startsActivity,
                     std::optional<TarselCommon::ActivityIdentifier> parentActivity = std::nullopt) const;

  /// Type inference: runs the type-inference function on `registers`,
  /// which the caller has loaded with its inputs and reads its results
  /// from. With the profiler enabled the run is a new "Function Type
  /// Inference" activity, a child of the lifecycle activity, and an interval
  /// of that name when runtime events are wanted. Without a type-inference
  /// function it throws TarselError; a failed run throws InferenceError.
  void runInferType(RegisterBank &registers, const std::shared_ptr<const CallTable> &callTable) const;

private:
  Executable(Zulk::Executable descriptor, Zulk::Function inferValue, std::optional<Zulk::Function> initialize,
             std::optional<Zulk::Function> workspaceInitialize, std::optional<Zulk::Function> reshape,
             std::optional<Zulk::Function> inferType, std::optional<Zulk::Function> prepare,
             ExecutionInfo executionInfo);

  Zulk::Executable descriptor_;
  Zulk::Function inferValue_;
  std::optional<Zulk::Function> initialize_;
  std::optional<Zulk::Function> workspaceInitialize_;
  std::optional<Zulk::Function> reshape_;
  std::optional<Zulk::Function> prepare_;
  std::optional<Zulk::Function> inferType_;
  ExecutionInfo executionInfo_;
  std::optional<std::vector<NDArrayDescriptor>> workspaceDescriptors_;
  bool takesContext_;
  bool isEncodeFunction_;
};

/// Returns `function` unchanged, within a "Function Load" interval when the
/// profiler wants runtime events (metadata: the function's symbol name and
/// the program's package directory, "unknown" without one).
Zulk::Function loadZulkFunction(const Zulk::Function &function, const TarselCommon::Profiler &profiler,
                                TarselCommon::ActivityIdentifier activity);

/// The compile identifiers of a function's events: its stored identifier as
/// an unsigned 32-bit value, and no delegate.
TarselCommon::CompileIdentifiers functionCompileIdentifiers(const Zulk::Function &function) noexcept;

/// The array operand a state's setup gets for one workspace: a shared array
/// over `storage` at its offset with the descriptor's default layout.
/// Storage with fewer bytes past its offset than the descriptor needs is
/// refused with TarselError (invalidValue) "Workspace passed was <available>
/// bytes, but <required> are required".
Operand workspaceOperand(const NDArraySharedStorage &storage, const NDArrayDescriptor &descriptor);

} // namespace TarselRuntime
