#include "TarselRuntime/Model/FunctionStatePool.h"

#include "TarselRuntime/Debugging/Debugger.h"
#include "TarselRuntime/Execution/BuiltinKernels.h"
#include "TarselRuntime/Kernel/ActivityCodes.h"
#include "TarselRuntime/Kernel/KernelBinding.h"
#include "TarselRuntime/Model/AIModel.h"
#include "TarselRuntime/Support/TarselError.h"
#include "tests/unit/TarselRuntime/InferenceTestModel.h"
#include "tests/unit/TarselRuntime/InterpreterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace TarselRuntime;
using namespace TarselRuntimeTests;
using TarselCommon::LogEventKind;

namespace {

// --- Workspaces ----------------------------------------------------------------

/// A model whose function "w" is set up over one float32 [2, 3] workspace
/// (24 bytes): its workspace initializer hands the workspace to
/// test.workspace, which records what it was given.
struct WorkspaceModel {
  struct Seen {
    const std::byte *start = nullptr;
    std::vector<int64_t> shape;
    bool hasMemoryContext = false;
  };
  std::shared_ptr<std::vector<Seen>> seen = std::make_shared<std::vector<Seen>>();
  /// The kernels of the other functions of the model.
  std::shared_ptr<InferenceTestKernels> kernels = std::make_shared<InferenceTestKernels>();
  AIModel model = build();

  static AIModel build() {
    using SymbolKind = TarselTestSupport::SymbolKind;
    using OperationSpec = TarselTestSupport::OperationSpec;
    InferenceTestProgram p;
    const uint32_t record = p.kernel("test.workspace", {p.fixed}, {});
    const uint32_t alloc = p.kernel("Context.alloc", {}, {p.context});
    // w: ctx = 0, x = 1, y = 2; $w: workspace = 0, ctx = 1.
    p.define(p.symbol(SymbolKind::function, "w", {p.context, p.fixed}, {p.fixed},
                      {TarselTestSupport::OutputIntent::out},
                      std::pair{std::vector<std::string>{"ctx", "x"}, std::vector<std::string>{"y"}}),
             {}, 3);
    p.define(p.symbol(SymbolKind::function, "$w", {p.fixed}, {p.context}),
             {OperationSpec::call(record, {0}, {}), OperationSpec::call(alloc, {}, {1})}, 2);
    return AIModel(programFromBuiltFile(p.build()));
  }

  CallTableResolver resolver() const {
    return [seen = seen, kernels = kernels](const Kernel::ResolutionContext &context) -> std::optional<Kernel::Binding> {
      if (context.descriptor().name() == "test.workspace")
        return Kernel::Binding::inferValue([seen](Kernel::Inputs in, Kernel::Outputs,
                                                  const Kernel::ExecutionContext &execution) {
          const NDArrayRawView array = in.rawTensorView(0);
          seen->push_back({array._view().startAddress(),
                           std::vector<int64_t>(array.shape().begin(), array.shape().end()),
                           execution.memory().has_value()});
        });
      if (std::optional<Callable> test = kernels->kernel(context.descriptor().name()))
        return Kernel::Binding{std::move(*test)};
      if (std::optional<Callable> builtin = builtinKernel(context.descriptor()))
        return Kernel::Binding{std::move(*builtin)};
      return std::nullopt;
    };
  }

  std::shared_ptr<const Executable> executable(std::string_view name) const {
    return Executable::make(*Zulk::Executable::named(model.program(), name));
  }
};

NDArraySharedStorage bytesAt(int64_t byteCount, int64_t offset) {
  return NDArraySharedStorage(NDArraySharedStorage::allocate(byteCount, ScalarType::float32).box(), offset);
}

TEST(FunctionStatePool, WorkspaceDescriptorsComeFromTheWorkspaceInitializer) {
  const WorkspaceModel w;
  const std::shared_ptr<const Executable> executable = w.executable("w");
  const auto &descriptors = executable->workspaceDescriptors();
  ASSERT_TRUE(descriptors.has_value());
  EXPECT_EQ(*descriptors, std::vector<NDArrayDescriptor>{NDArrayDescriptor(ScalarType::float32, {2, 3})});
  // h has an initializer without operands, f none at all.
  EXPECT_FALSE(w.executable("h")->workspaceDescriptors().has_value());
  EXPECT_FALSE(w.executable("f")->workspaceDescriptors().has_value());
}

TEST(FunctionStatePool, SetupRunsOverTheWorkspaceAtItsOffset) {
  struct Case {
    int64_t byteCount;
    int64_t offset;
  };
  for (const Case c : {Case{24, 0}, Case{40, 8}, Case{64, 40}}) {
    SCOPED_TRACE(std::to_string(c.byteCount) + " bytes at " + std::to_string(c.offset));
    const WorkspaceModel w;
    const NDArraySharedStorage workspace = bytesAt(c.byteCount, c.offset);
    const auto state = makeExecutableState(w.executable("w"), w.resolver(), {}, std::span(&workspace, 1));
    ASSERT_EQ(w.seen->size(), 1u);
    EXPECT_EQ((*w.seen)[0].start, workspace.baseAddress() + c.offset);
    EXPECT_EQ((*w.seen)[0].shape, (std::vector<int64_t>{2, 3}));
    EXPECT_TRUE((*w.seen)[0].hasMemoryContext);
    EXPECT_TRUE(state->callTable()->memoryContext().has_value());
    EXPECT_NE(state->context(), nullptr);
  }
}

TEST(FunctionStatePool, WithoutWorkspacesTheWorkspaceInitializerDoesNotRun) {
  const WorkspaceModel w;
  const auto state = makeExecutableState(w.executable("w"), w.resolver(), {});
  EXPECT_TRUE(w.seen->empty());
  EXPECT_FALSE(state->callTable()->memoryContext().has_value());
  EXPECT_EQ(state->context(), nullptr);

  // A function with no workspace requirement ignores the workspaces given.
  const NDArraySharedStorage workspace = bytesAt(24, 0);
  const auto plain = makeExecutableState(w.executable("h"), w.resolver(), {}, std::span(&workspace, 1));
  EXPECT_FALSE(plain->callTable()->memoryContext().has_value());
  EXPECT_NE(plain->context(), nullptr);
}

TEST(FunctionStatePool, WorkspacesOfTheWrongCountOrSizeAreRefused) {
  struct Case {
    std::vector<std::pair<int64_t, int64_t>> workspaces; // byte count, offset
    std::string message;
  };
  const std::vector<Case> cases = {
      {{{24, 0}, {24, 0}}, "Expected 1 workspace(s) but got 2"},
      {{{20, 0}}, "Workspace passed was 20 bytes, but 24 are required"},
      {{{24, 8}}, "Workspace passed was 16 bytes, but 24 are required"},
      {{{24, 30}}, "Workspace passed was -6 bytes, but 24 are required"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    const WorkspaceModel w;
    std::vector<NDArraySharedStorage> workspaces;
    for (const auto &[byteCount, offset] : c.workspaces)
      workspaces.push_back(bytesAt(byteCount, offset));
    try {
      (void)makeExecutableState(w.executable("w"), w.resolver(), {}, workspaces);
      ADD_FAILURE() << "the workspaces were accepted";
    } catch (const TarselError &error) {
      EXPECT_EQ(error.kind(), TarselError::Kind::invalidValue);
      EXPECT_STREQ(error.what(), c.message.c_str());
    }
    EXPECT_TRUE(w.seen->empty());
  }
}

// --- Debugger registration ---------------------------------------------------------

bool isRegistered(const std::shared_ptr<const CallTable> &table) {
  const auto all = registeredCallTables();
  return std::find(all.begin(), all.end(), table) != all.end();
}

TEST(FunctionStatePool, EveryStateCallTableIsRegisteredWithTheDebugger) {
  InferenceTestKernels kernels;
  const AIModel model = inferenceTestModel();
  const InferenceFunction f = model.loadFunction("f", kernels.resolver()).value();
  // The state made at load, and one made on demand while it is taken.
  InferenceFunctionState first = f.statePool()->take();
  InferenceFunctionState second = f.statePool()->take();
  ASSERT_NE(first.executableState()->callTable(), second.executableState()->callTable());
  EXPECT_TRUE(isRegistered(first.executableState()->callTable()));
  EXPECT_TRUE(isRegistered(second.executableState()->callTable()));
  // A state made outside any pool as well.
  const std::optional<InferenceFunctionState> loose = model.loadFunctionState("f", kernels.resolver());
  ASSERT_TRUE(loose.has_value());
  EXPECT_TRUE(isRegistered(loose->executableState()->callTable()));

}

// --- Type inference profiling ------------------------------------------------------

/// The events of the type-inference activity, as "begin <id>", "end <id>"
/// or "event <id>", in the order received.
std::vector<std::string> typeInferenceEvents(const RecordingProfiler &recorder) {
  std::vector<std::string> events;
  const std::vector<std::string> all = recorder.received();
  const std::vector<TarselCommon::LogEvent> logged = recorder.receivedEvents();
  for (std::size_t i = 0; i < logged.size(); ++i)
    if (logged[i].activityId().code() == activityCode(RuntimeActivity::functionTypeInference)) {
      const std::string &text = all[i];
      events.push_back(text.substr(0, text.find(" #")));
    }
  return events;
}

TEST(FunctionStatePool, TypeInferenceIsProfiledAsItsOwnActivity) {
  struct Case {
    std::string name;
    std::optional<TarselCommon::LogEventKindSet> kinds;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"disabled", std::nullopt, {}},
      {"runtime and info",
       TarselCommon::LogEventKindSet{LogEventKind::runtime, LogEventKind::info},
       {"event Info - Child Activity", "begin Function Type Inference", "begin call._MVtest.copy",
        "end call._MVtest.copy", "end Function Type Inference"}},
      {"info only", TarselCommon::LogEventKindSet{LogEventKind::info}, {"event Info - Child Activity"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    InferenceTestKernels kernels;
    RecordingProfiler recorder;
    std::optional<TarselCommon::Profiler> profiler;
    if (c.kinds)
      profiler = recorder.profiler(*c.kinds);
    const AIModel model = inferenceTestModel();
    const InferenceFunction g = model.loadFunction("g", kernels.resolver(), {}, profiler).value();
    const std::size_t before = recorder.received().size();
    InferenceFunctionOutputs outputs =
        g.run(std::map<std::string, NDArray>{{"x", floatArray({2, 3}, {1, 2, 3, 4, 5, 6})}});
    const std::optional<InferenceValue> y = outputs.remove("y");
    ASSERT_TRUE(y);
    EXPECT_EQ(shapeOf(y->view()), (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(typeInferenceEvents(recorder), c.expected);
    if (c.expected.size() < 2)
      continue;

    // The interval carries the type-inference function's identifiers and
    // the child activity; begin and end match.
    const std::vector<TarselCommon::LogEvent> logged = recorder.receivedEvents();
    std::vector<TarselCommon::LogEvent> interval;
    for (std::size_t i = before; i < logged.size(); ++i)
      if (logged[i].eventId() == "Function Type Inference")
        interval.push_back(logged[i]);
    ASSERT_EQ(interval.size(), 2u);
    EXPECT_EQ(interval[0].phase(), TarselCommon::LogEventPhase::inference);
    EXPECT_EQ(interval[0].compileIds(),
              functionCompileIdentifiers(*g.statePool()->executable()->inferType()));
    EXPECT_EQ(interval[0].activityId(), interval[1].activityId());
  }
}

} // namespace
