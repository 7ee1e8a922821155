#include "TarselRuntime/Execution/Executable.h"

#include "TarselRuntime/Arrays/SharedNDArray.h"
#include "TarselRuntime/Arrays/UnsafeNDArrayReference.h"
#include "TarselRuntime/Execution/DebuggerAttachment.h"
#include "TarselRuntime/Execution/DebuggerState.h"
#include "TarselRuntime/Execution/ExecutableState.h"
#include "TarselRuntime/Execution/Interpreter.h"
#include "TarselRuntime/Kernel/ActivityCodes.h"
#include "TarselRuntime/Program/DebugInfoReader.h"
#include "TarselRuntime/Program/ProgramFileError.h"
#include "TarselRuntime/Program/ProgramValidation.h"
#include "TarselRuntime/Support/TarselError.h"

#include "TarselCommon/LogEventKind.h"

#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace TarselRuntime {

using TarselCommon::ActivityIdentifier;
using TarselCommon::CompileIdentifiers;
using TarselCommon::LogEventKind;
using TarselCommon::LogEventPhase;
using TarselCommon::Profiler;

namespace {

constexpr uint64_t noDelegate = std::numeric_limits<uint64_t>::max();

bool sameProgram(const Zulk::Program &a, const Zulk::Program &b) noexcept {
  return a.flatbufferProgram().program == b.flatbufferProgram().program;
}

/// The function of an optional entry: absent when there is no entry or its
/// symbol names no function. A function of another program is refused: the
/// phases run their functions in the executable's own program.
std::optional<Zulk::Function> entryFunction(const Zulk::Executable &descriptor,
                                            const std::optional<Zulk::Executable::Entry> &entry) {
  if (!entry)
    return std::nullopt;
  std::optional<Zulk::Function> function = descriptor.function(*entry);
  if (function && !sameProgram(function->program(), descriptor.program()))
    throw ProgramFileError::malformed("The phase functions of an inference function must belong to the program "
                                      "that declares it.");
  return function;
}

Zulk::Function inferValueFunction(const Zulk::Executable &descriptor) {
  std::optional<Zulk::Function> function = entryFunction(descriptor, descriptor.inferValueEntry());
  if (!function)
    throw ProgramFileError::malformed("The value-inference function of the inference function is not a function "
                                      "of the program that declares it.");
  return std::move(*function);
}

std::size_t symbolInputCount(const Zulk::Function &function) { return Zulk::operandCount(function.symbol()); }

/// One phase as it is profiled: its activity code, interval name and the
/// compile identifiers of its function.
struct PhaseProfile {
  RuntimeActivity code;
  CompileIdentifiers compileIds;
  /// The activity to use instead of a new one (execute/encode called with
  /// startsActivity false).
  std::optional<ActivityIdentifier> givenActivity = std::nullopt;
  /// Logged as the activity's parent as well (encode only).
  std::optional<ActivityIdentifier> extraParent = std::nullopt;
};

/// Runs `body` with the phase's ExecutionInfo, within the phase's activity
/// and interval while the profiler is enabled. The interval is ended after
/// the body, also when it throws, before the error passes on.
template <class Body> void runPhase(const Executable &executable, const PhaseProfile &phase, Body &&body) {
  const ExecutionInfo &info = executable.executionInfo();
  const Profiler &profiler = info.profiler;
  if (!profiler.isEnabled()) {
    body(info);
    return;
  }
  const ActivityIdentifier activity =
      phase.givenActivity ? *phase.givenActivity
                          : ActivityIdentifier(activityCode(phase.code), nextActivityInstance(phase.code));
  const CompileIdentifiers inferValueIds = functionCompileIdentifiers(executable.inferValue());
  if (phase.extraParent)
    logChildActivity(profiler, *phase.extraParent, activity, inferValueIds);
  logChildActivity(profiler, info.loadedZulkModelActivity, activity, inferValueIds);

  ExecutionInfo phaseInfo = info;
  phaseInfo.memberFunctionActivity = activity;
  std::optional<Profiler::OpenInterval> interval =
      profiler.beginInterval(activityName(phase.code), LogEventPhase::inference, phase.compileIds, activity);
  try {
    body(static_cast<const ExecutionInfo &>(phaseInfo));
  } catch (...) {
    try {
      profiler.endInterval(std::move(interval));
    } catch (...) {
      // The run's error is the one to report.
    }
    throw;
  }
  profiler.endInterval(std::move(interval));
}

/// The register count of `function`, which must have room for register
/// `index` (the phase's context or result register).
int64_t registerCountWithRoomFor(const Zulk::Function &function, std::size_t index, std::string_view phase) {
  const int64_t count = functionRegisterCount(function.storage());
  if (std::cmp_greater_equal(index, count))
    throw TarselError::invalidValue("The " + std::string(phase) + " function has " + std::to_string(count) +
                                    " registers, but its context register is " + std::to_string(index) + ".");
  return count;
}

std::shared_ptr<Context> contextIn(const Register &reg) {
  if (!reg)
    return nullptr;
  const std::shared_ptr<Context> *context = reg->getIf<Operand::Kind::context>();
  return context ? *context : nullptr;
}

/// One array descriptor per input of the workspace initializer; none when
/// it is absent, takes no inputs or takes anything but arrays.
std::optional<std::vector<NDArrayDescriptor>>
workspaceDescriptorsOf(const std::optional<Zulk::Function> &workspaceInitialize) {
  if (!workspaceInitialize)
    return std::nullopt;
  const auto *declared = workspaceInitialize->symbol().inputTypes();
  if (declared == nullptr || declared->size() == 0)
    return std::nullopt;
  std::vector<NDArrayDescriptor> descriptors;
  descriptors.reserve(declared->size());
  for (const uint32_t typeIndex : *declared) {
    const OperandType type = OperandType::decode(workspaceInitialize->program(), typeIndex);
    const NDArrayDescriptor *array = type.ndArrayDescriptor();
    if (array == nullptr)
      return std::nullopt;
    descriptors.push_back(*array);
  }
  return descriptors;
}

} // namespace

Operand workspaceOperand(const NDArraySharedStorage &storage, const NDArrayDescriptor &descriptor) {
  const int64_t available = storage.availableByteCount();
  const int64_t required = descriptor.minimumByteCount();
  if (available < required)
    throw TarselError::invalidValue("Workspace passed was " + std::to_string(available) + " bytes, but " +
                                    std::to_string(required) + " are required");
  return Operand(UnsafeNDArrayReference{SharedNDArray(storage, descriptor.defaultLayout())});
}

CompileIdentifiers functionCompileIdentifiers(const Zulk::Function &function) noexcept {
  return CompileIdentifiers(static_cast<uint32_t>(function.storage().opId()), noDelegate);
}

Zulk::Function loadZulkFunction(const Zulk::Function &function, const Profiler &profiler,
                                ActivityIdentifier activity) {
  std::optional<Profiler::OpenInterval> interval = profiler.beginInterval(
      "Function Load", LogEventPhase::load, functionCompileIdentifiers(function), activity, [&] {
        const auto name = Zulk::symbolNameIfValid(function.symbol());
        const std::optional<std::string> &package = function.program().packageURL();
        return TarselCommon::LogEvent::Metadata{
            {"functionName", name ? std::string(*name) : std::string()},
            {"modelPackage", package ? *package : std::string("unknown")},
        };
      });
  Zulk::Function loaded = function;
  profiler.endInterval(std::move(interval));
  return loaded;
}

Executable::Executable(Zulk::Executable descriptor, Zulk::Function inferValue,
                       std::optional<Zulk::Function> initialize, std::optional<Zulk::Function> workspaceInitialize,
                       std::optional<Zulk::Function> reshape, std::optional<Zulk::Function> inferType,
                       std::optional<Zulk::Function> prepare, ExecutionInfo executionInfo)
    : descriptor_(std::move(descriptor)), inferValue_(std::move(inferValue)), initialize_(std::move(initialize)),
      workspaceInitialize_(std::move(workspaceInitialize)), reshape_(std::move(reshape)),
      prepare_(std::move(prepare)), inferType_(std::move(inferType)), executionInfo_(std::move(executionInfo)),
      workspaceDescriptors_(workspaceDescriptorsOf(workspaceInitialize_)), takesContext_(inferValue_.takesContext()),
      isEncodeFunction_(Zulk::isComputeStreamOperand(inferValue_.program(), inferValue_.symbol(), 1)) {}

std::shared_ptr<const Executable> Executable::make(const Zulk::Executable &descriptor,
                                                   std::span<const Zulk::Program> dependencies,
                                                   std::optional<Profiler> profiler,
                                                   std::optional<IntermediateLogger> intermediateLogger) {
  ExecutionInfo info;
  info.profiler = TarselCommon::getProfiler(profiler);
  const Zulk::Function inferValue = inferValueFunction(descriptor);
  info.intermediateLogger = intermediateLogger ? std::move(*intermediateLogger) : IntermediateLogger();

  const Zulk::Program &program = descriptor.program();
  if (info.profiler.wants(LogEventKind::info))
    info.profiler.logEvent(runtimeActivityCodesEvent(
        CompileIdentifiers(static_cast<uint32_t>(program.root().opId()), noDelegate)));

  const ActivityIdentifier lifecycle(activityCode(RuntimeActivity::loadedFunctionLifecycle),
                                     nextActivityInstance(RuntimeActivity::loadedFunctionLifecycle));
  auto load = [&](const std::optional<Zulk::Executable::Entry> &entry) -> std::optional<Zulk::Function> {
    std::optional<Zulk::Function> function = entryFunction(descriptor, entry);
    if (!function)
      return std::nullopt;
    return loadZulkFunction(*function, info.profiler, lifecycle);
  };
  Zulk::Function loadedInferValue = loadZulkFunction(inferValue, info.profiler, lifecycle);
  std::optional<Zulk::Function> initialize = load(descriptor.initializeEntry());
  std::optional<Zulk::Function> workspaceInitialize = load(descriptor.workspaceInitializeEntry());
  std::optional<Zulk::Function> reshape = load(descriptor.reshapeEntry());
  std::optional<Zulk::Function> inferType = load(descriptor.inferTypeEntry());
  std::optional<Zulk::Function> prepare = load(descriptor.prepareEntry());

  info.programs.reserve(dependencies.size() + 1);
  info.programs.push_back(std::make_shared<const Zulk::Program>(program));
  for (const Zulk::Program &dependency : dependencies)
    info.programs.push_back(std::make_shared<const Zulk::Program>(dependency));

  // Debug information is read only while the debugger is active, once, here.
  if (debuggerState() == DebuggerState::active) {
    std::vector<std::optional<std::string>> directories;
    directories.reserve(info.programs.size());
    for (const auto &loaded : info.programs)
      directories.push_back(loaded->packageURL());
    info.debugInfoReaders = makeDebugInfoReaders(directories);
    // Breakpoints on delegate operations are resolved now, against these
    // files; the executable keeps the logger chosen here for its life.
    if (const DebuggerAttachment *debugger = attachedDebugger())
      info.intermediateLogger = debugger->breakpointLogger(info.debugInfoReaders, info.intermediateLogger);
  }

  info.loadedZulkModelActivity = lifecycle;
  info.memberFunctionActivity = ActivityIdentifier::noActivity();
  return std::shared_ptr<const Executable>(new Executable(
      descriptor, std::move(loadedInferValue), std::move(initialize), std::move(workspaceInitialize),
      std::move(reshape), std::move(inferType), std::move(prepare), std::move(info)));
}

// --- Phases ------------------------------------------------------------------

std::shared_ptr<Context> Executable::runSetup(const std::shared_ptr<const CallTable> &callTable,
                                              std::span<const Register> workspaceValues) const {
  if (!takesContext_)
    return nullptr;
  const bool isWorkspaceSetup = !workspaceValues.empty();
  const std::optional<Zulk::Function> &function = isWorkspaceSetup ? workspaceInitialize_ : initialize_;
  if (!function)
    return nullptr;

  const std::size_t inputCount = symbolInputCount(*function);
  if (isWorkspaceSetup && workspaceValues.size() != inputCount)
    throw TarselError::invalidValue("The workspace initializer takes " + std::to_string(inputCount) +
                                    (inputCount == 1 ? " value" : " values") + ", but " +
                                    std::to_string(workspaceValues.size()) + " were given.");
  RegisterBank registers(registerCountWithRoomFor(*function, inputCount, "setup"));
  for (std::size_t i = 0; i < workspaceValues.size() && i < inputCount; ++i)
    registers[static_cast<int64_t>(i)] = workspaceValues[i];

  const RuntimeActivity code = RuntimeActivity::functionSetup;
  runPhase(*this, {code, functionCompileIdentifiers(*function)}, [&](const ExecutionInfo &info) {
    Interpreter::runFunctionReportingLocation(0, static_cast<uint32_t>(function->functionIndex()), registers,
                                              callTable, info);
  });

  std::shared_ptr<Context> context = contextIn(registers[static_cast<int64_t>(inputCount)]);
  if (isWorkspaceSetup && !context)
    throw TarselError::invalidValue("The workspace initializer left no context in register " +
                                    std::to_string(inputCount) + ".");
  return context;
}

void Executable::runPrepare(std::span<const Register> inputs, std::span<const Register> values,
                            ExecutableState &state) const {
  if (!prepare_ || !takesContext_)
    return;
  const std::size_t contextRegister = inputs.size() + values.size();
  RegisterBank registers(registerCountWithRoomFor(*prepare_, contextRegister, "prepare"));
  int64_t next = 0;
  for (const Register &input : inputs)
    registers[next++] = input;
  for (const Register &value : values)
    registers[next++] = value;
  if (state.context())
    registers[next] = Operand(state.context());

  runPhase(*this, {RuntimeActivity::functionPrepare, functionCompileIdentifiers(*prepare_)},
           [&](const ExecutionInfo &info) {
             Interpreter::runFunctionReportingLocation(0, static_cast<uint32_t>(prepare_->functionIndex()),
                                                       registers, state.callTable(), info);
           });
  state.setContext(contextIn(registers[next]));
}

void Executable::runReshape(std::span<const std::optional<OperandType>> inputTypes, std::span<const Register> values,
                            std::shared_ptr<Context> &context, const std::shared_ptr<const CallTable> &callTable) const {
  if (!reshape_)
    return;
  const std::size_t contextRegister = symbolInputCount(*reshape_);
  RegisterBank registers(registerCountWithRoomFor(*reshape_, contextRegister, "reshape"));
  const Zulk::Program &program = reshape_->program();
  const auto *declared = reshape_->symbol().inputTypes();
  for (std::size_t j = 0; j < inputTypes.size(); ++j) {
    if (declared == nullptr || j >= declared->size())
      throw TarselError::invalidValue("The reshape function declares " +
                                      std::to_string(declared == nullptr ? 0 : declared->size()) +
                                      " inputs, but " + std::to_string(inputTypes.size()) + " types were given.");
    const OperandType type = OperandType::decode(program, declared->Get(static_cast<flatbuffers::uoffset_t>(j)));
    if (type.kind() == OperandType::Kind::meta) {
      if (inputTypes[j])
        registers[static_cast<int64_t>(j)] = Operand(*inputTypes[j]);
    } else {
      if (j >= values.size())
        throw TarselError::invalidValue("Reshape input " + std::to_string(j) +
                                        " is not a type parameter, but no value was given for it.");
      registers[static_cast<int64_t>(j)] = values[j];
    }
  }
  if (context)
    registers[static_cast<int64_t>(contextRegister)] = Operand(context);

  runPhase(*this, {RuntimeActivity::functionReshape, functionCompileIdentifiers(*reshape_)},
           [&](const ExecutionInfo &info) {
             Interpreter::runFunctionReportingLocation(0, static_cast<uint32_t>(reshape_->functionIndex()),
                                                       registers, callTable, info);
           });
  context = contextIn(registers[static_cast<int64_t>(contextRegister)]);
}

void Executable::runInferValue(ExecutableState &state, ActivityIdentifier activity, bool startsActivity,
                               std::optional<ActivityIdentifier> parentActivity) const {
  const ExecutableState::RunningGuard running(state);
  PhaseProfile phase{isEncodeFunction_ ? RuntimeActivity::functionEncode : RuntimeActivity::functionExecute,
                     functionCompileIdentifiers(inferValue_)};
  if (!startsActivity)
    phase.givenActivity = activity;
  if (isEncodeFunction_)
    phase.extraParent = parentActivity;
  runPhase(*this, phase, [&](const ExecutionInfo &info) {
    Interpreter::runFunctionReportingLocation(0, static_cast<uint32_t>(inferValue_.functionIndex()),
                                              state.inferValueRegisters(), state.callTable(), info);
  });
}

void Executable::runInferType(RegisterBank &registers, const std::shared_ptr<const CallTable> &callTable) const {
  if (!inferType_)
    throw TarselError::invalidValue("The function has no type inference function.");
  runPhase(*this, {RuntimeActivity::functionTypeInference, functionCompileIdentifiers(*inferType_)},
           [&](const ExecutionInfo &info) {
             Interpreter::runFunctionReportingLocation(0, static_cast<uint32_t>(inferType_->functionIndex()),
                                                       registers, callTable, info);
           });
}

} // namespace TarselRuntime
