// The value-inference wrapper: which callables are wrapped, when the
// wrapped kernel stops at the hooks, what the hooks receive, and that a
// call table wraps its entries once, when it is built.

#include "TarselRuntime/Debugging/InferValueWrapper.h"

#include "TarselRuntime/Debugging/Debugger.h"
#include "TarselRuntime/Execution/CallTable.h"
#include "TarselRuntime/Execution/DebuggerState.h"
#include "TarselRuntime/Support/KernelError.h"
#include "tests/unit/TarselRuntime/DebuggerTestSupport.h"
#include "tests/unit/TarselRuntime/KernelCallFixture.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace TarselRuntime;
using namespace TarselRuntimeTests;
using K = CallableKind;

namespace {

/// The elements of a float32 array.
std::vector<float> elements(const SharedNDArray &array) {
  const float *start = array.view<float>()._start();
  return std::vector<float>(start, start + array.rawView().scalarCount());
}

/// What the hooks saw, call by call.
struct HookLog {
  std::vector<std::string> events;
  std::vector<std::vector<float>> willInputs;
  std::vector<std::vector<float>> didInputs;
  std::vector<std::vector<float>> didOutputs;
  std::vector<KernelDescriptor::DebugInfo> debugInfos;

  void install() {
    InferValueWrapper::setHandlers(
        [this](const NDArrayLifetimeGuard &inputs, const KernelDescriptor::DebugInfo &info) {
          events.push_back("will");
          for (const SharedNDArray &array : inputs.tensors())
            willInputs.push_back(elements(array));
          debugInfos.push_back(info);
        },
        [this](const NDArrayLifetimeGuard &inputs, const NDArrayLifetimeGuard &outputs,
               const KernelDescriptor::DebugInfo &info) {
          events.push_back("did");
          for (const SharedNDArray &array : inputs.tensors())
            didInputs.push_back(elements(array));
          for (const SharedNDArray &array : outputs.tensors())
            didOutputs.push_back(elements(array));
          debugInfos.push_back(info);
        });
  }
};

/// out = in * 3, through the register interface; fails when `fail` is set.
Callable scaleKernel(bool fail = false) {
  return Callable::make<K::deprecatedInferValue>(
      [fail](BoundOperands in, MutableBoundOperands out, const ExecutionContext &) {
        if (fail)
          throw KernelError::invalidParameters("test.scale", "scale failed");
        const float *source = in.tensorView<float>(0)._start();
        float *target = out._mutableTensorView<float>(0)._start();
        for (int i = 0; i < 2; ++i)
          target[i] = source[i] * 3;
      });
}

struct WrapperCall {
  KernelProgram program = makeKernelProgram();
  std::vector<Register> bank{arrayOperand(floats({1, 2}, {2})), arrayOperand(floats({0, 0}, {2}))};
  std::vector<uint32_t> inputs{0};
  std::vector<uint32_t> outputs{1};

  /// Runs `callable` as operation 41 at src/model.py:12:3.
  void run(const Callable &callable) {
    InvocationContext context = invocation(program, program.scale, bank, inputs, outputs, {}, 41);
    context.location = Location::file(fileLocation("src/model.py", 12, 3));
    callable.invoke(context);
  }
};

class InferValueWrapperTest : public ::testing::Test {
protected:
  DebuggerReset reset;
  HookLog log;
  void SetUp() override { log.install(); }
};

/// Whether wrapping kept the callable's own closure.
template <K Kind> bool keepsClosure(Probe &probe) {
  const Callable original = probeCallable(Kind, probe);
  const Callable wrapped = InferValueWrapper::wrapForDebugging(original);
  return wrapped.kind() == Kind && wrapped.closure<Kind>() == original.closure<Kind>();
}

TEST_F(InferValueWrapperTest, OnlyRegisterInterfaceValueInferenceIsWrapped) {
  Probe probe;
  EXPECT_FALSE(keepsClosure<K::deprecatedInferValue>(probe));
  EXPECT_TRUE(keepsClosure<K::inferValue>(probe));
  EXPECT_TRUE(keepsClosure<K::suspendingInferValue>(probe));
  EXPECT_TRUE(keepsClosure<K::encode>(probe));
  EXPECT_TRUE(keepsClosure<K::deprecatedEncodingInferValue>(probe));
  EXPECT_TRUE(keepsClosure<K::deprecatedInferType>(probe));
  EXPECT_TRUE(keepsClosure<K::ownedInferValue>(probe));
  EXPECT_TRUE(keepsClosure<K::initialize>(probe));
}

TEST_F(InferValueWrapperTest, AMatchingBreakpointPresentsTheArraysAroundTheKernel) {
  const std::vector<Debugger::BreakpointLocation> cases = {
      Debugger::BreakpointLocation("model\\.py"),        Debugger::BreakpointLocation("model\\.py", 12),
      Debugger::BreakpointLocation("model\\.py", 12, 3), Debugger::BreakpointLocation::operationName("test.scale"),
      Debugger::BreakpointLocation::zulkID(41),
  };
  for (const Debugger::BreakpointLocation &breakpoint : cases) {
    SCOPED_TRACE(breakpoint.description());
    log = HookLog();
    activateDebugger();
    Debugger::addBreakpoints(std::span(&breakpoint, 1));
    WrapperCall call;
    call.run(InferValueWrapper::wrapForDebugging(scaleKernel()));
    EXPECT_EQ(floatsIn(call.bank[1]), (std::vector<float>{3, 6}));
    EXPECT_EQ(log.events, (std::vector<std::string>{"will", "did"}));
    EXPECT_EQ(log.willInputs, (std::vector<std::vector<float>>{{1, 2}}));
    EXPECT_EQ(log.didInputs, (std::vector<std::vector<float>>{{1, 2}}));
    // Collected before the kernel ran, the output aliases what it wrote.
    EXPECT_EQ(log.didOutputs, (std::vector<std::vector<float>>{{3, 6}}));
    ASSERT_EQ(log.debugInfos.size(), 2u);
    EXPECT_EQ(log.debugInfos[0].zulkId, 41u);
    EXPECT_EQ(log.debugInfos[0].name, "test.scale");
    EXPECT_EQ(log.debugInfos[0].sourceLocations, (std::vector<FileLocation>{fileLocation("src/model.py", 12, 3)}));
    EXPECT_EQ(log.debugInfos[1], log.debugInfos[0]);
    deactivateDebugger();
  }
}

TEST_F(InferValueWrapperTest, CallsThatHitNoBreakpointRunWithoutHooks) {
  const std::vector<Debugger::BreakpointLocation> cases = {
      Debugger::BreakpointLocation("model\\.py", 13), Debugger::BreakpointLocation("model\\.py", 12, 4),
      Debugger::BreakpointLocation("other\\.py"),     Debugger::BreakpointLocation::operationName("test.sca"),
      Debugger::BreakpointLocation::zulkID(42),
  };
  activateDebugger();
  Debugger::addBreakpoints(cases);
  WrapperCall call;
  call.run(InferValueWrapper::wrapForDebugging(scaleKernel()));
  EXPECT_EQ(floatsIn(call.bank[1]), (std::vector<float>{3, 6}));
  EXPECT_TRUE(log.events.empty());
}

TEST_F(InferValueWrapperTest, AnInactiveDebuggerCallsTheKernelDirectly) {
  const Debugger::BreakpointLocation breakpoint = Debugger::BreakpointLocation::zulkID(41);
  activateDebugger();
  Debugger::addBreakpoints(std::span(&breakpoint, 1));
  const Callable wrapped = InferValueWrapper::wrapForDebugging(scaleKernel());
  // Switched off without clearing the breakpoint: the state alone decides.
  setDebuggerState(DebuggerState::inactive);
  WrapperCall unwrappedCall;
  unwrappedCall.run(scaleKernel());
  WrapperCall wrappedCall;
  wrappedCall.run(wrapped);
  EXPECT_EQ(floatsIn(wrappedCall.bank[1]), floatsIn(unwrappedCall.bank[1]));
  EXPECT_EQ(floatsIn(wrappedCall.bank[1]), (std::vector<float>{3, 6}));
  EXPECT_TRUE(log.events.empty());

  // On again, the same wrapped callable stops.
  setDebuggerState(DebuggerState::active);
  WrapperCall again;
  again.run(wrapped);
  EXPECT_EQ(log.events, (std::vector<std::string>{"will", "did"}));
}

TEST_F(InferValueWrapperTest, AFailingKernelStopsBeforeButNotAfter) {
  const Debugger::BreakpointLocation breakpoint = Debugger::BreakpointLocation::operationName("test.scale");
  activateDebugger();
  Debugger::addBreakpoints(std::span(&breakpoint, 1));
  WrapperCall call;
  try {
    call.run(InferValueWrapper::wrapForDebugging(scaleKernel(/*fail=*/true)));
    ADD_FAILURE() << "the kernel's error did not reach the caller";
  } catch (const KernelError &error) {
    EXPECT_EQ(error.errorDescription(),
              KernelError::invalidParameters("test.scale", "scale failed").errorDescription());
  }
  EXPECT_EQ(log.events, (std::vector<std::string>{"will"}));
}

TEST_F(InferValueWrapperTest, ACallTableWrapsItsValueInferenceKernelsWhenBuilt) {
  using namespace TarselTestSupport;
  ProgramFileBuilder b;
  const uint32_t f32 = b.addScalarType(TarselNumerics::ScalarType::float32);
  const uint32_t array = b.addNDArrayType({.elementType = f32, .shape = {2}});
  const uint32_t main = b.addSymbol(
      {.name = "main", .inputTypes = {array}, .resultTypes = {array}, .outputIntents = {OutputIntent::return_}});
  const uint32_t scale = b.addSymbol({.kind = SymbolKind::kernel,
                                      .name = "_MVtest.scale",
                                      .inputTypes = {array},
                                      .resultTypes = {array},
                                      .outputIntents = {OutputIntent::return_}});
  const uint32_t other = b.addSymbol({.kind = SymbolKind::kernel,
                                      .name = "_MVtest.other",
                                      .inputTypes = {array},
                                      .resultTypes = {array},
                                      .outputIntents = {OutputIntent::return_}});
  b.addFunction(
      {.symbol = main,
       .registerCounts = std::vector<uint32_t>{3},
       .regions = {{.operations = {OperationSpec::call(scale, {0}, {1}), OperationSpec::call(other, {1}, {2})}}}});
  const Zulk::Program program = programFromBuiltFile(b.build());

  const Callable registerKernel = scaleKernel();
  Probe probe;
  const Callable newerKernel = probeCallable(K::inferValue, probe);
  const CallTableResolver resolver = [&](const Kernel::ResolutionContext &context) -> std::optional<Kernel::Binding> {
    return Kernel::Binding{context.descriptor().name() == "test.scale" ? registerKernel : newerKernel};
  };
  // Built while the debugger is off, and never touched again.
  const Loader::Loaded loaded = buildCallTable(*Zulk::Executable::named(program, "main"), {}, resolver);
  const Callable scaleEntry = std::get<Callable>(loaded.callTable->entry(0, scale));
  const Callable otherEntry = std::get<Callable>(loaded.callTable->entry(0, other));
  EXPECT_NE(scaleEntry.closure<K::deprecatedInferValue>(), registerKernel.closure<K::deprecatedInferValue>());
  EXPECT_EQ(otherEntry.closure<K::inferValue>(), newerKernel.closure<K::inferValue>());

  const Debugger::BreakpointLocation breakpoint = Debugger::BreakpointLocation::operationName("test.scale");
  activateDebugger();
  Debugger::addBreakpoints(std::span(&breakpoint, 1));
  WrapperCall call;
  call.run(scaleEntry);
  EXPECT_EQ(log.events, (std::vector<std::string>{"will", "did"}));
}

} // namespace
