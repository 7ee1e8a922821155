#include "TarselRuntime/Execution/KernelInvocation.h"

#include "TarselRuntime/Kernel/IntermediateViews.h"
#include "TarselRuntime/Program/ProgramFileError.h"
#include "TarselRuntime/Support/KernelError.h"

#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/InterpreterTestSupport.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"

#include <flatbuffers/flatbuffers.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace TarselRuntime;
using namespace TarselTestSupport;
using TarselCommon::ActivityIdentifier;
using TarselCommon::CompileIdentifiers;
using TarselCommon::LogEventKind;
using TarselRuntimeTests::ProgramSpec;
using TarselRuntimeTests::RecordingProfiler;
using TarselRuntimeTests::scalarIn;
using TarselRuntimeTests::TestKernels;
using TarselRuntimeTests::uint64Scalar;

/// One call of `kernel` (operation identifier 9) in a loaded program.
struct OneCall {
  std::shared_ptr<const Zulk::Program> program;
  ExecutionInfo info;
  std::shared_ptr<CallTable> table;
  uint32_t symbol = 0;

  const QUIB_FB::QUIB_FB_Operation &operation() const {
    return *program->function(0).regions()->Get(0)->operations()->Get(0);
  }
};

OneCall oneCall(const std::string &kernel, SymbolKind kind = SymbolKind::kernel, int32_t opId = 9) {
  ProgramSpec spec;
  OneCall call;
  call.symbol = spec.symbol(kind, "_MV" + kernel, 2, 1);
  spec.define(spec.function("main", 0, 0), {{.operations = {OperationSpec::call(call.symbol, {0, 1}, {2}).withOpId(opId)}}});
  call.program = std::make_shared<const Zulk::Program>(TarselRuntimeTests::programFromBuiltFile(spec.b.build()));
  call.info.programs = {call.program};
  call.table = std::make_shared<CallTable>(std::vector<std::size_t>{call.program->symbolCount()});
  return call;
}

/// Runs the call's kernel on registers holding 2 and 3.
RegisterBank invoke(const OneCall &call, const Callable &callable) {
  RegisterBank registers(3);
  registers[0] = uint64Scalar(2);
  registers[1] = uint64Scalar(3);
  invokeKernel(call.operation(), 0, call.symbol, callable, registers, *call.table, call.info, Location::unknown());
  return registers;
}

TEST(KernelInvocationTest, AKernelWithoutRuntimeEventsMakesNoProfilerCallback) {
  TestKernels kernels;
  RecordingProfiler recorder;
  const std::vector<TarselCommon::Profiler> quiet = {recorder.profiler({LogEventKind::info}), [&] {
                                                       auto disabled = recorder.profiler({LogEventKind::runtime});
                                                       disabled.setEnabled(false);
                                                       return disabled;
                                                     }()};
  for (const TarselCommon::Profiler &profiler : quiet) {
    OneCall call = oneCall("test.add");
    call.info.profiler = profiler;
    EXPECT_EQ(scalarIn(invoke(call, *kernels.kernel("test.add"))[2]), 5u);
  }
  EXPECT_TRUE(recorder.received().empty());
}

TEST(KernelInvocationTest, AKernelCallIsOneIntervalNamedAfterItsSymbol) {
  TestKernels kernels;
  RecordingProfiler recorder;
  OneCall call = oneCall("test.add");
  call.info.profiler = recorder.profiler({LogEventKind::runtime});
  call.info.memberFunctionActivity = ActivityIdentifier(1, 4);
  (void)invoke(call, *kernels.kernel("test.add"));

  EXPECT_EQ(recorder.received(),
            (std::vector<std::string>{"begin call._MVtest.add", "end call._MVtest.add #101"}));
  const auto events = recorder.receivedEvents();
  ASSERT_EQ(events.size(), 2u);
  for (const auto &event : events) {
    EXPECT_EQ(event.phase(), TarselCommon::LogEventPhase::inference);
    EXPECT_EQ(event.compileIds(), CompileIdentifiers(9, UINT64_MAX));
    EXPECT_EQ(event.activityId(), ActivityIdentifier(1, 4));
    EXPECT_TRUE(event.metadata().empty());
  }
  EXPECT_LE(events[0].timestamp(), events[1].timestamp());
}

TEST(KernelInvocationTest, AFailingKernelStillEndsItsIntervalAndItsErrorPassesUnchanged) {
  TestKernels kernels;
  RecordingProfiler recorder;
  OneCall call = oneCall("test.fail");
  call.info.profiler = recorder.profiler({LogEventKind::runtime});
  EXPECT_THROW((void)invoke(call, *kernels.kernel("test.fail")), KernelError);
  EXPECT_EQ(recorder.received(),
            (std::vector<std::string>{"begin call._MVtest.fail", "end call._MVtest.fail #101"}));
}

TEST(KernelInvocationTest, ASymbolWithoutANameIsCalledUnknown) {
  flatbuffers::FlatBufferBuilder fbb;
  fbb.Finish(QUIB_FB::CreateQUIB_FB_Symbol(fbb, QUIB_FB::QUIB_FB_SymbolKind::kernel));
  const auto *unnamed = flatbuffers::GetRoot<QUIB_FB::QUIB_FB_Symbol>(fbb.GetBufferPointer());
  EXPECT_EQ(kernelIntervalName(*unnamed), "call.unknown");
}

TEST(KernelInvocationTest, TheContextCarriesTheCallsFields) {
  OneCall call = oneCall("test.add", SymbolKind::kernel, -1);
  call.table->setMemoryContext(MemoryContext{});
  call.info.memberFunctionActivity = ActivityIdentifier(6, 2);
  RegisterBank registers(3);
  const Location location = Location::file(FileLocation{"a.py", 1, 2});
  const InvocationContext context =
      makeInvocationContext(call.operation(), 0, call.symbol, registers, *call.table, call.info, location);
  EXPECT_EQ(context.zulkId, 0xFFFFFFFFu) << "the identifier is widened without its sign";
  EXPECT_EQ(context.inputIndices.size(), 2u);
  EXPECT_EQ(context.outputIndices[0], 2u);
  EXPECT_EQ(context.registers.data(), registers.span().data());
  EXPECT_TRUE(context.memoryContext);
  EXPECT_EQ(context.activityId, ActivityIdentifier(6, 2));
  EXPECT_EQ(context.symbol.symbolIndex(), call.symbol);
  EXPECT_EQ(context.location, location);
}

TEST(KernelInvocationTest, ADelegateLogsOnlyTheIntermediatesOfItsOwnOperation) {
  const CompileIdentifiers own(9, 5), ownWithoutDelegate(9, UINT64_MAX), other(8, 5);
  IntermediateLogger logger(true, IntermediateLogger::Configuration({own, ownWithoutDelegate, other}, {}), {});
  for (const SymbolKind kind : {SymbolKind::delegate, SymbolKind::kernel}) {
    OneCall call = oneCall("test.add", kind);
    call.info.intermediateLogger = logger;
    RegisterBank registers(3);
    const InvocationContext context =
        makeInvocationContext(call.operation(), 0, call.symbol, registers, *call.table, call.info, Location());
    const auto &operations = context.intermediateLogger.logIntermediateOps();
    if (kind == SymbolKind::delegate)
      EXPECT_EQ(operations, (IntermediateLogger::Configuration::OperationSet{own}));
    else
      EXPECT_EQ(operations.size(), 3u);
  }
  EXPECT_EQ(logger.logIntermediateOps().size(), 3u) << "the executable's logger is left alone";
}

TEST(KernelInvocationTest, ReusedContextsFollowEachCall) {
  ProgramSpec spec;
  const uint32_t add = spec.kernel("test.add", 2, 1);
  const uint32_t copy = spec.kernel("test.copy", 1, 1);
  spec.define(spec.function("main", 0, 0), {{.operations = {OperationSpec::call(add, {0, 1}, {2}).withOpId(1),
                                                            OperationSpec::call(copy, {2}, {3}).withOpId(2)}}});
  const auto program = std::make_shared<const Zulk::Program>(TarselRuntimeTests::programFromBuiltFile(spec.b.build()));
  ExecutionInfo info;
  info.programs = {program};
  const CallTable table({program->symbolCount()});
  const auto *operations = program->function(0).regions()->Get(0)->operations();
  RegisterBank registers(4);
  KernelCallContexts contexts;
  const InvocationContext &first = contexts.prepare(*operations->Get(0), 0, add, registers, table, info, Location());
  EXPECT_EQ(first.zulkId, 1u);
  EXPECT_EQ(first.inputIndices.size(), 2u);
  // Every call of the run lends the same kernel contexts.
  RunKernelContexts *const runContexts = first.runContexts;
  ASSERT_NE(runContexts, nullptr);
  const InvocationContext &second = contexts.prepare(*operations->Get(1), 0, copy, registers, table, info, Location());
  EXPECT_EQ(second.zulkId, 2u);
  EXPECT_EQ(second.symbol.symbolIndex(), copy);
  EXPECT_EQ(second.inputIndices.size(), 1u);
  EXPECT_EQ(second.inputIndices[0], 2u);
  EXPECT_EQ(second.runContexts, runContexts);
}

TEST(KernelInvocationTest, ReusedContextsFollowACallIntoAnotherProgram) {
  // Two programs with the same symbols: only the program index tells the
  // calls apart.
  ProgramSpec spec;
  const uint32_t add = spec.kernel("test.add", 2, 1);
  const uint32_t copy = spec.kernel("test.copy", 1, 1);
  spec.define(spec.function("main", 0, 0), {{.operations = {OperationSpec::call(add, {0, 1}, {2}).withOpId(1)}}});
  const TarselTestSupport::BuiltFile file = spec.b.build();
  const auto first = std::make_shared<const Zulk::Program>(TarselRuntimeTests::programFromBuiltFile(file));
  const auto second = std::make_shared<const Zulk::Program>(TarselRuntimeTests::programFromBuiltFile(file));
  ExecutionInfo info;
  info.programs = {first, second};
  const CallTable table({first->symbolCount(), second->symbolCount()});
  const auto &operation = *first->function(0).regions()->Get(0)->operations()->Get(0);
  RegisterBank registers(3);
  KernelCallContexts contexts;
  const struct {
    uint32_t program, symbol;
  } calls[] = {{0, add}, {1, add}, {1, copy}, {0, copy}, {0, copy}};
  for (const auto &call : calls) {
    const InvocationContext &context = contexts.prepare(operation, call.program, call.symbol, registers, table, info, Location());
    EXPECT_EQ(context.symbol.program(), info.programs[call.program]);
    EXPECT_EQ(context.symbol.symbolIndex(), call.symbol);
    EXPECT_EQ(&context.symbol.record(), &info.programs[call.program]->symbol(call.symbol));
  }
  EXPECT_THROW((void)contexts.prepare(operation, 2, add, registers, table, info, Location()), ProgramFileError);
}

TEST(KernelInvocationTest, ContextsMadeOnTheirOwnLendNoRunContexts) {
  OneCall call = oneCall("test.add");
  RegisterBank registers(3);
  const InvocationContext context =
      makeInvocationContext(call.operation(), 0, call.symbol, registers, *call.table, call.info, Location());
  EXPECT_EQ(context.runContexts, nullptr);
}

TEST(KernelInvocationTest, KernelsAfterADelegateLogWithTheExecutablesLogger) {
  // The run's contexts are made at its first call. When that call is a
  // delegate's, whose logger is narrowed to its own operation, the kernel
  // calls after it must still log with the executable's logger.
  ProgramSpec spec;
  const uint32_t delegate = spec.symbol(SymbolKind::delegate, "_MVtest.add", 2, 1);
  const uint32_t add = spec.kernel("test.add", 2, 1);
  spec.define(spec.function("main", 0, 0),
              {{.operations = {OperationSpec::call(delegate, {0, 1}, {2}).withOpId(9),
                               OperationSpec::call(add, {0, 1}, {3}).withOpId(8)}}},
              4);
  const auto program = std::make_shared<const Zulk::Program>(TarselRuntimeTests::programFromBuiltFile(spec.b.build()));
  ExecutionInfo info;
  info.programs = {program};
  std::vector<std::pair<CompileIdentifiers, Intermediate::Kind>> logged;
  info.intermediateLogger = IntermediateLogger(
      true, IntermediateLogger::Configuration({CompileIdentifiers(9, 5), CompileIdentifiers(8, UINT64_MAX)}, {}),
      [&](const Intermediate::Views &views, const CompileIdentifiers &ids,
          const std::vector<Intermediate::LogMessage> &) { logged.emplace_back(ids, views.kind()); });
  TestKernels kernels;
  const auto table = std::make_shared<CallTable>(std::vector<std::size_t>{program->symbolCount()});
  table->setEntry(0, delegate, *kernels.kernel("test.add"));
  table->setEntry(0, add, *kernels.kernel("test.add"));
  RegisterBank registers(4);
  registers[0] = uint64Scalar(2);
  registers[1] = uint64Scalar(3);
  FrameStack frames;
  Interpreter::runFunction(0, 0, registers, table, info, frames);

  EXPECT_EQ(scalarIn(registers[2]), 5u);
  EXPECT_EQ(scalarIn(registers[3]), 5u);
  // The delegate's own key (9, none) is not in its narrowed set; the kernel's
  // inputs and outputs are logged under (8, none).
  EXPECT_EQ(logged, (std::vector<std::pair<CompileIdentifiers, Intermediate::Kind>>{
                        {CompileIdentifiers(8, UINT64_MAX), Intermediate::Kind::input},
                        {CompileIdentifiers(8, UINT64_MAX), Intermediate::Kind::output}}));
}

} // namespace
