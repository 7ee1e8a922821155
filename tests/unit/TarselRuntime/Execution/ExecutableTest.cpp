#include "TarselRuntime/Execution/Executable.h"

#include "TarselRuntime/Execution/DebuggerState.h"
#include "TarselRuntime/Execution/ExecutableState.h"
#include "TarselRuntime/Kernel/ActivityCodes.h"
#include "TarselRuntime/Program/InferenceError.h"
#include "TarselRuntime/Program/ProgramFileError.h"

#include "tests/support/DebugInfoFileBuilder.h"
#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/InterpreterTestSupport.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace TarselRuntime;
using namespace TarselTestSupport;
using TarselCommon::ActivityIdentifier;
using TarselCommon::LogEventKind;
using TarselCommon::LogEventKindSet;
using TarselRuntimeTests::ProgramSpec;
using TarselRuntimeTests::RecordingProfiler;
using TarselRuntimeTests::scalarIn;
using TarselRuntimeTests::TestKernels;
using TarselRuntimeTests::uint64Scalar;

/// Which functions the test program has, and what goes wrong in it.
struct Options {
  bool initialize = true;
  bool workspaceInitialize = true;
  bool prepare = true;
  bool reshape = true;
  bool inferType = false;
  /// The value-inference function takes a compute stream as input 1.
  bool encode = false;
  /// The value-inference function takes no context.
  bool noContext = false;
  bool failInInitialize = false;
  bool failInExecute = false;
};

/// The model "main":
///   $main ()          -> ctx   allocates the context, slot 0 := 10
///   $main (u64)       -> ctx   workspace setup: slot 0 := the value
///   main  (ctx, u64)  -> u64   output := input + slot 0, then test.record
///   !main (u64)       -> ctx   prepare: slot 0 := the input
///   ~main (meta, u64) -> ctx   reshape: slot 0 := the value, slot 1 := the type
///   #main (u64)       -> u64   type inference (never a phase)
/// The context type has the slots (u64, meta). Operation identifiers: the
/// failing calls have 77 (execute) and 78 (initialize).
struct ModelProgram {
  ProgramFileBuilder b;
  uint32_t u64 = b.addScalarType(TarselNumerics::ScalarType::uint64);
  uint32_t meta = b.addTypeOfTypes("Meta", {u64});
  uint32_t context = b.addContextType({u64, meta});
  uint32_t stream = b.addComputeStreamType();

  uint32_t symbol(SymbolKind kind, const std::string &name, std::vector<uint32_t> inputs,
                  std::vector<uint32_t> results) {
    const std::vector<OutputIntent> intents(results.size(), OutputIntent::return_);
    return b.addSymbol({.kind = kind, .name = name, .inputTypes = std::move(inputs), .resultTypes = std::move(results),
                        .outputIntents = intents});
  }

  BuiltFile build(const Options &o) {
    const uint32_t alloc = symbol(SymbolKind::kernel, "_MVContext.alloc", {}, {context});
    const uint32_t add = symbol(SymbolKind::kernel, "_MVtest.add", {u64, u64}, {u64});
    const uint32_t record = symbol(SymbolKind::kernel, "_MVtest.record", {}, {});
    const uint32_t fail = symbol(SymbolKind::kernel, "_MVtest.fail", {}, {});

    std::vector<uint32_t> mainInputs = o.noContext ? std::vector<uint32_t>{u64} : std::vector<uint32_t>{context, u64};
    if (o.encode)
      mainInputs = {context, stream, u64};
    const uint32_t main = symbol(SymbolKind::function, "main", mainInputs, {u64});
    // Registers of main: the inputs, then the output, then a scratch register.
    const uint32_t in = static_cast<uint32_t>(mainInputs.size()) - 1;
    const uint32_t out = in + 1;
    const uint32_t scratch = out + 1;
    std::vector<OperationSpec> body;
    if (o.noContext)
      body.push_back(OperationSpec::move(in, out));
    else
      body = {OperationSpec::getContext(0, 0, scratch), OperationSpec::call(add, {in, scratch}, {out})};
    body.push_back(OperationSpec::call(record, {}, {}).withOpId(76));
    if (o.failInExecute)
      body.push_back(OperationSpec::call(fail, {}, {}).withOpId(77).at(b.addFileLineColLocation("main.py", 7, 3)));
    b.addFunction({.symbol = main, .registerCounts = std::vector<uint32_t>{scratch + 1}, .regions = {{.operations = body}}});

    if (o.initialize) {
      std::vector<OperationSpec> ops = {OperationSpec::call(alloc, {}, {0}), OperationSpec::loadImm(10, 1),
                                        OperationSpec::setContext(0, 1, 0)};
      if (o.failInInitialize)
        ops.push_back(OperationSpec::call(fail, {}, {}).withOpId(78).at(b.addFileLineColLocation("init.py", 2, 1)));
      b.addFunction({.symbol = symbol(SymbolKind::function, "$main", {}, {context}), .regions = {{.operations = ops}}});
    }
    if (o.workspaceInitialize)
      b.addFunction({.symbol = symbol(SymbolKind::function, "$main", {u64}, {context}),
                     .regions = {{.operations = {OperationSpec::call(alloc, {}, {1}),
                                                 OperationSpec::setContext(0, 0, 1)}}}});
    if (o.prepare)
      b.addFunction({.symbol = symbol(SymbolKind::function, "!main", {u64}, {context}),
                     .regions = {{.operations = {OperationSpec::setContext(0, 0, 1)}}}});
    if (o.reshape)
      b.addFunction({.symbol = symbol(SymbolKind::function, "~main", {meta, u64}, {context}),
                     .regions = {{.operations = {OperationSpec::setContext(0, 1, 2),
                                                 OperationSpec::setContext(1, 0, 2)}}}});
    if (o.inferType)
      b.addFunction({.symbol = symbol(SymbolKind::function, "#main", {u64}, {u64}),
                     .regions = {{.operations = {OperationSpec::move(0, 1)}}}});
    return b.build();
  }
};

struct Model {
  std::shared_ptr<const Zulk::Program> program;
  std::shared_ptr<const Executable> executable;
  std::shared_ptr<const CallTable> table;
};

Model makeModel(const Zulk::Program &program, TestKernels &kernels,
                std::optional<TarselCommon::Profiler> profiler = std::nullopt) {
  const std::optional<Zulk::Executable> descriptor = Zulk::Executable::named(program, "main");
  if (!descriptor)
    throw std::logic_error("the test program has no model main");
  Model model;
  model.program = std::make_shared<const Zulk::Program>(program);
  model.executable = Executable::make(*descriptor, {}, std::move(profiler));
  model.table = buildCallTable(*descriptor, {}, kernels.resolver()).callTable;
  return model;
}

Model makeModel(const Options &options, TestKernels &kernels,
                std::optional<TarselCommon::Profiler> profiler = std::nullopt) {
  ModelProgram program;
  return makeModel(TarselRuntimeTests::programFromBuiltFile(program.build(options)), kernels, std::move(profiler));
}

std::optional<uint64_t> slotValue(const std::shared_ptr<Context> &context, std::size_t slot) {
  return context ? scalarIn(context->slot(slot)) : std::nullopt;
}

/// Binds `value` as the regular input of main and runs execute.
std::optional<uint64_t> execute(const Model &model, ExecutableState &state, uint64_t value,
                                std::optional<ActivityIdentifier> parent = std::nullopt) {
  RegisterBank &registers = state.inferValueRegisters();
  const int64_t in = model.executable->isEncodeFunction() ? 2 : (model.executable->takesContext() ? 1 : 0);
  if (model.executable->takesContext())
    registers[0] = state.context() ? Register(Operand(state.context())) : Register();
  registers[in] = uint64Scalar(value);
  model.executable->runInferValue(state, ActivityIdentifier::noActivity(), true, parent);
  return scalarIn(registers[in + 1]);
}

// --- Building --------------------------------------------------------------------

TEST(ExecutableTest, ResolvesItsEntriesAndHoldsOnlyItsOwnProgramWithoutDependencies) {
  TestKernels kernels;
  const Model model = makeModel(Options{.reshape = false, .inferType = true}, kernels);
  const Executable &executable = *model.executable;
  EXPECT_EQ(executable.inferValue().functionIndex(), 0);
  ASSERT_TRUE(executable.initialize() && executable.workspaceInitialize() && executable.prepare() &&
              executable.inferType());
  EXPECT_FALSE(executable.reshape());
  EXPECT_TRUE(executable.takesContext());
  EXPECT_FALSE(executable.isEncodeFunction());
  EXPECT_EQ(executable.executionInfo().programs.size(), 1u);
  EXPECT_TRUE(executable.executionInfo().debugInfoReaders.empty());
  EXPECT_EQ(executable.executionInfo().memberFunctionActivity, ActivityIdentifier::noActivity());
  EXPECT_EQ(executable.executionInfo().loadedZulkModelActivity.code(), 0u);
}

TEST(ExecutableTest, RefusesAValueInferenceEntryWithoutAFunction) {
  ProgramSpec spec;
  spec.function("main", 0, 0); // declared, never defined
  const Zulk::Program program = TarselRuntimeTests::programFromBuiltFile(spec.b.build());
  const auto descriptor = Zulk::Executable::named(program, "main");
  ASSERT_TRUE(descriptor);
  EXPECT_EQ(TarselRuntimeTests::malformedText([&] { (void)Executable::make(*descriptor); }),
            "The value-inference function of the inference function is not a function of the program that "
            "declares it.");
}

TEST(ExecutableTest, LogsOneFunctionLoadIntervalPerEntryInOrderUnderOneLifecycleActivity) {
  TestKernels kernels;
  RecordingProfiler recorder;
  const Model first = makeModel(Options{.inferType = true}, kernels, recorder.profiler({LogEventKind::runtime}));
  const std::vector<TarselCommon::LogEvent> events = recorder.receivedEvents();
  ASSERT_EQ(events.size(), 12u);
  const std::vector<std::string> names = {"main", "$main", "$main", "~main", "#main", "!main"};
  const ActivityIdentifier lifecycle = first.executable->executionInfo().loadedZulkModelActivity;
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].eventId(), "Function Load");
    EXPECT_EQ(events[i].phase(), TarselCommon::LogEventPhase::load);
    EXPECT_EQ(events[i].activityId(), lifecycle);
    EXPECT_EQ(events[i].metadata().at("functionName"), names[i / 2]) << i;
    EXPECT_EQ(events[i].metadata().at("modelPackage"), "unknown");
  }
  EXPECT_EQ(events[0].compileIds().delegateId(), UINT64_MAX);

  const Model second = makeModel(Options{}, kernels);
  EXPECT_EQ(second.executable->executionInfo().loadedZulkModelActivity.instanceId(), lifecycle.instanceId() + 1);
}

TEST(ExecutableTest, LogsTheActivityCodeTableWhenInfoEventsAreWanted) {
  TestKernels kernels;
  RecordingProfiler recorder;
  (void)makeModel(Options{}, kernels, recorder.profiler({LogEventKind::info}));
  EXPECT_EQ(recorder.received(), std::vector<std::string>{"event Info - Runtime Activity Codes"});
}

// --- Setup -----------------------------------------------------------------------

TEST(ExecutableTest, SetupRunsInitializeOrTheWorkspaceInitializer) {
  TestKernels kernels;
  const Model model = makeModel(Options{}, kernels);
  const ExecutableState plain(model.table, model.executable);
  EXPECT_EQ(slotValue(plain.context(), 0), 10u);

  const std::vector<Register> workspace = {uint64Scalar(33)};
  const ExecutableState withValues(model.table, model.executable, workspace);
  EXPECT_EQ(slotValue(withValues.context(), 0), 33u);

  const std::vector<Register> tooMany = {uint64Scalar(1), uint64Scalar(2)};
  EXPECT_EQ(TarselRuntimeTests::refusal([&] { ExecutableState(model.table, model.executable, tooMany); }),
            "The workspace initializer takes 1 value, but 2 were given.");
}

TEST(ExecutableTest, SetupIsSkippedWhenTheChosenFunctionIsAbsentOrNoContextIsTaken) {
  TestKernels kernels;
  const Model withoutInitializer = makeModel(Options{.initialize = false}, kernels);
  EXPECT_FALSE(ExecutableState(withoutInitializer.table, withoutInitializer.executable).context());

  const Model withoutContext = makeModel(Options{.noContext = true}, kernels);
  ExecutableState state(withoutContext.table, withoutContext.executable);
  EXPECT_FALSE(state.context());
  const std::vector<Register> inputs = {uint64Scalar(1)};
  withoutContext.executable->runPrepare(inputs, {}, state);
  EXPECT_FALSE(state.context()) << "prepare does not run either";
  EXPECT_EQ(execute(withoutContext, state, 4), 4u);
}

TEST(ExecutableTest, AFailingSetupFailsStateCreationWithItsLocatedError) {
  TestKernels kernels;
  const Model model = makeModel(Options{.failInInitialize = true}, kernels);
  try {
    ExecutableState state(model.table, model.executable);
    FAIL() << "the state was created";
  } catch (const InferenceError &error) {
    EXPECT_STREQ(error.what(), "(loc: file(init.py:2:1), error: Kernel test.fail invoked with invalid parameters. boom)");
  }
}

// --- Prepare and reshape -----------------------------------------------------------

TEST(ExecutableTest, PrepareReplacesTheStatesContext) {
  TestKernels kernels;
  const Model model = makeModel(Options{}, kernels);
  ExecutableState state(model.table, model.executable);
  const std::vector<Register> inputs = {uint64Scalar(21)};
  model.executable->runPrepare(inputs, {}, state);
  EXPECT_EQ(slotValue(state.context(), 0), 21u);
  EXPECT_EQ(execute(model, state, 1), 22u);
}

TEST(ExecutableTest, ReshapeGivesTypeParametersTheirTypeAndOtherInputsTheirValues) {
  TestKernels kernels;
  const Model model = makeModel(Options{}, kernels);
  ExecutableState state(model.table, model.executable);
  std::shared_ptr<Context> context = state.context();
  const std::vector<std::optional<OperandType>> types = {OperandType::scalar(ScalarType::int8), std::nullopt};
  const std::vector<Register> values = {Register(), uint64Scalar(55)};
  model.executable->runReshape(types, values, context, model.table);
  EXPECT_EQ(slotValue(context, 0), 55u);
  const Register typeSlot = context->slot(1);
  ASSERT_TRUE(typeSlot);
  const auto *type = typeSlot->getIf<Operand::Kind::type>();
  ASSERT_TRUE(type);
  EXPECT_EQ(**type, OperandType::scalar(ScalarType::int8));

  const std::vector<std::optional<OperandType>> noType = {std::nullopt, std::nullopt};
  model.executable->runReshape(noType, values, context, model.table);
  EXPECT_FALSE(context->slot(1)) << "a type parameter without a new type stays empty";
}

// --- Execute -----------------------------------------------------------------------

TEST(ExecutableTest, ExecuteRunsOnTheStatesRegistersWithoutAnActivityWhenProfilingIsOff) {
  TestKernels kernels;
  const Model model = makeModel(Options{}, kernels);
  ExecutableState state(model.table, model.executable);
  EXPECT_EQ(execute(model, state, 5), 15u);
  const auto calls = kernels.recordedCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].activity, ActivityIdentifier::noActivity());
  EXPECT_EQ(calls[0].zulkId, 76u);
  EXPECT_EQ(calls[0].location, Location::unknown());
}

TEST(ExecutableTest, ActivityInstancesAreTakenOnlyWhileProfiling) {
  TestKernels kernels;
  const Model quiet = makeModel(Options{}, kernels);
  ExecutableState quietState(quiet.table, quiet.executable);
  const uint64_t before = nextActivityInstance(RuntimeActivity::functionExecute);
  (void)execute(quiet, quietState, 1);
  EXPECT_EQ(nextActivityInstance(RuntimeActivity::functionExecute), before + 1);

  RecordingProfiler recorder;
  const Model profiled = makeModel(Options{}, kernels, recorder.profiler({}));
  ExecutableState profiledState(profiled.table, profiled.executable);
  (void)execute(profiled, profiledState, 1);
  EXPECT_EQ(nextActivityInstance(RuntimeActivity::functionExecute), before + 3)
      << "an enabled profiler takes an instance even when it wants no event kind";
  EXPECT_THROW((void)nextActivityInstance(RuntimeActivity::asyncCompute), std::invalid_argument);
}

TEST(ExecutableTest, AProfiledExecuteIsOneIntervalAroundItsKernelCalls) {
  TestKernels kernels;
  RecordingProfiler recorder;
  const Model model = makeModel(Options{}, kernels, recorder.profiler({LogEventKind::runtime}));
  ExecutableState state(model.table, model.executable);
  const std::size_t before = recorder.received().size();
  EXPECT_EQ(execute(model, state, 5), 15u);
  const std::vector<std::string> all = recorder.received();
  const std::vector<std::string> events(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[0], "begin Function Execute");
  EXPECT_EQ(events[1], "begin call._MVtest.add");
  EXPECT_EQ(events[2].rfind("end call._MVtest.add #", 0), 0u);
  EXPECT_EQ(events[3], "begin call._MVtest.record");
  EXPECT_EQ(events[5].rfind("end Function Execute #", 0), 0u);

  const auto calls = kernels.recordedCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].activity.code(), 1u);
  EXPECT_EQ(recorder.receivedEvents()[before].activityId(), calls[0].activity);
}

TEST(ExecutableTest, AFailingKernelDuringExecuteEndsEveryIntervalAndReportsTheCallsLocation) {
  TestKernels kernels;
  RecordingProfiler recorder;
  const Model model = makeModel(Options{.failInExecute = true}, kernels, recorder.profiler({LogEventKind::runtime}));
  ExecutableState state(model.table, model.executable);
  const std::size_t before = recorder.received().size();
  try {
    (void)execute(model, state, 1);
    FAIL() << "execute succeeded";
  } catch (const InferenceError &error) {
    EXPECT_STREQ(error.what(), "(loc: file(main.py:7:3), error: Kernel test.fail invoked with invalid parameters. boom)");
  }
  const std::vector<std::string> all = recorder.received();
  const std::vector<std::string> events(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  ASSERT_EQ(events.size(), 8u);
  EXPECT_EQ(events[5], "begin call._MVtest.fail");
  EXPECT_EQ(events[6].rfind("end call._MVtest.fail #", 0), 0u);
  EXPECT_EQ(events[7].rfind("end Function Execute #", 0), 0u);
}

TEST(ExecutableTest, SetupPrepareAndReshapeAreIntervalsUnderActivitiesOfTheirOwn) {
  TestKernels kernels;
  RecordingProfiler recorder;
  const Model model = makeModel(Options{}, kernels, recorder.profiler({LogEventKind::runtime, LogEventKind::info}));
  const ActivityIdentifier lifecycle = model.executable->executionInfo().loadedZulkModelActivity;
  const std::size_t before = recorder.received().size();
  ExecutableState state(model.table, model.executable);
  const std::vector<Register> inputs = {uint64Scalar(1)};
  model.executable->runPrepare(inputs, {}, state);
  std::shared_ptr<Context> context = state.context();
  const std::vector<std::optional<OperandType>> types = {std::nullopt, std::nullopt};
  const std::vector<Register> values = {Register(), uint64Scalar(2)};
  model.executable->runReshape(types, values, context, model.table);

  // The phases' own events; setup's kernel call is an interval inside it.
  const std::vector<TarselCommon::LogEvent> all = recorder.receivedEvents();
  std::vector<TarselCommon::LogEvent> events;
  for (auto it = all.begin() + static_cast<std::ptrdiff_t>(before); it != all.end(); ++it)
    if (it->eventId().rfind("call.", 0) != 0)
      events.push_back(*it);
  ASSERT_EQ(events.size(), 9u);
  const std::vector<std::pair<std::string, uint32_t>> phases = {
      {"Function Setup", 2}, {"Function Prepare", 4}, {"Function Reshape", 3}};
  for (std::size_t i = 0; i < phases.size(); ++i) {
    const TarselCommon::LogEvent &link = events[3 * i];
    const TarselCommon::LogEvent &begin = events[3 * i + 1];
    const TarselCommon::LogEvent &end = events[3 * i + 2];
    const auto *parentChild = link.data().getIf<TarselCommon::LogEventData::ActivityParentChild>();
    ASSERT_TRUE(parentChild) << phases[i].first;
    EXPECT_EQ(parentChild->parent, lifecycle);
    EXPECT_EQ(begin.eventId(), phases[i].first);
    EXPECT_EQ(end.eventId(), phases[i].first);
    EXPECT_EQ(begin.activityId().code(), phases[i].second);
    EXPECT_EQ(begin.activityId(), parentChild->child);
    EXPECT_EQ(end.activityId(), begin.activityId());
  }
}

TEST(ExecutableTest, InfoEventsAndIntervalsFollowTheProfilersKinds) {
  struct Case {
    LogEventKindSet kinds;
    std::optional<ActivityIdentifier> parent;
    bool encode;
    std::vector<std::string> expected;
  };
  const ActivityIdentifier parent(8, 3);
  const std::vector<Case> cases = {
      {{LogEventKind::info}, std::nullopt, false, {"event Info - Child Activity"}},
      {{LogEventKind::info}, parent, false, {"event Info - Child Activity"}},
      {{LogEventKind::info}, parent, true, {"event Info - Child Activity", "event Info - Child Activity"}},
      {{LogEventKind::runtime}, parent, true,
       {"begin Function Encode", "begin call._MVtest.add", "end call._MVtest.add", "begin call._MVtest.record",
        "end call._MVtest.record", "end Function Encode"}},
  };
  for (const Case &c : cases) {
    TestKernels kernels;
    RecordingProfiler recorder;
    const Model model = makeModel(Options{.encode = c.encode}, kernels, recorder.profiler(c.kinds));
    ExecutableState state(model.table, model.executable);
    const std::size_t before = recorder.received().size();
    (void)execute(model, state, 1, c.parent);
    const std::vector<std::string> all = recorder.received();
    std::vector<std::string> events;
    for (auto it = all.begin() + static_cast<std::ptrdiff_t>(before); it != all.end(); ++it)
      events.push_back(it->substr(0, it->find(" #")));
    EXPECT_EQ(events, c.expected);
    const auto calls = kernels.recordedCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].activity.code(), c.encode ? 6u : 1u) << "the kernels see the phase activity";
    if (c.encode && c.kinds.contains(LogEventKind::info)) {
      const auto logged = recorder.receivedEvents();
      const auto *link = logged[before].data().getIf<TarselCommon::LogEventData::ActivityParentChild>();
      ASSERT_TRUE(link);
      EXPECT_EQ(link->parent, parent) << "the given parent comes first";
      EXPECT_EQ(link->child, calls[0].activity);
    }
  }
}

TEST(ExecutableTest, RunsOnOneStateMustNotOverlap) {
  TestKernels kernels;
  const Model model = makeModel(Options{}, kernels);
  ExecutableState state(model.table, model.executable);
  // A kernel of the running execute starts a second one on the same state.
  std::string refusal = "<no refusal>";
  kernels.onRecord = [&] {
    refusal = TarselRuntimeTests::refusal(
        [&] { model.executable->runInferValue(state, ActivityIdentifier::noActivity(), true); });
  };
  EXPECT_EQ(execute(model, state, 1), 11u);
  EXPECT_EQ(refusal, "The executable state is already running a function; runs on one state must not overlap.");
  kernels.onRecord = nullptr;
  EXPECT_EQ(execute(model, state, 2), 12u) << "the state is free again after the run";
}

// --- Debug information ------------------------------------------------------------

TEST(ExecutableTest, LocationsComeFromDebugInfoFilesWhileTheDebuggerIsActive) {
  TemporaryDirectory directory;
  ModelProgram program;
  const std::string path = directory.write("model.zulk", program.build(Options{.failInExecute = true}));
  DebugInfoFileBuilder debugInfo;
  debugInfo.addFile("unused.py"); // file index 0 means "from the scope"
  const uint32_t file = debugInfo.addFile("source.py", "/src");
  debugInfo.addOperation(77, debugInfo.addLocation({.file = file, .startLine = 40, .startColumn = 2}));
  debugInfo.addOperation(76, debugInfo.addLocation({.file = file, .startLine = 41, .startColumn = 5}));
  directory.write("model.dbginfo", debugInfo.build());

  TestKernels kernels;
  const Zulk::Program loaded = Zulk::Program::load(path);
  {
    // Inactive: the file is not read, the program's own location is used.
    const Model model = makeModel(loaded, kernels);
    EXPECT_TRUE(model.executable->executionInfo().debugInfoReaders.empty());
    ExecutableState state(model.table, model.executable);
    EXPECT_THROW((void)execute(model, state, 1), InferenceError);
  }
  setDebuggerState(DebuggerState::active);
  try {
    const Model model = makeModel(loaded, kernels);
    ASSERT_EQ(model.executable->executionInfo().debugInfoReaders.size(), 1u);
    ExecutableState state(model.table, model.executable);
    try {
      (void)execute(model, state, 1);
      ADD_FAILURE() << "execute succeeded";
    } catch (const InferenceError &error) {
      EXPECT_STREQ(error.what(),
                   "(loc: file(/src/source.py:40:2), error: Kernel test.fail invoked with invalid parameters. boom)");
    }
    const auto calls = kernels.recordedCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().location.description(), "file(/src/source.py:41:5)") << "kernels get their location";
  } catch (...) {
    setDebuggerState(DebuggerState::inactive);
    throw;
  }
  setDebuggerState(DebuggerState::inactive);
}

} // namespace
