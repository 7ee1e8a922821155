#include "TarselRuntime/Execution/AsyncFunctionRun.h"

#include "TarselRuntime/Program/InferenceError.h"
#include "TarselRuntime/Support/Executor.h"
#include "TarselRuntime/Support/KernelError.h"

#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/InterpreterTestSupport.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace TarselRuntime;
using namespace TarselTestSupport;
using TarselCommon::LogEventKind;
using TarselRuntimeTests::ProgramSpec;
using TarselRuntimeTests::RecordingProfiler;
using TarselRuntimeTests::scalarIn;
using TarselRuntimeTests::TestKernels;
using TarselRuntimeTests::uint64Scalar;

/// A program whose function 0 ("worker", one input) runs `operations`.
/// Symbols: 1 `_MVtest.wait` marked "exec.may_suspend" (value false), 2
/// `_MVtest.add` unmarked, 3 `_MVtest.copy` marked (value 1).
struct AsyncProgram {
  std::shared_ptr<const Zulk::Program> program;
  ExecutionInfo info;
  std::shared_ptr<CallTable> table;
};

enum : uint32_t { waitSymbol = 1, addSymbol = 2, markedCopySymbol = 3 };

AsyncProgram asyncProgram(std::vector<OperationSpec> operations, TestKernels &kernels, uint32_t registers = 4) {
  ProgramSpec spec;
  const uint32_t worker = spec.function("worker", 1, 2);
  const uint32_t maySuspend = spec.b.addDictionaryAttr({{"exec.may_suspend", spec.b.addBooleanAttr(false)}});
  spec.symbol(SymbolKind::kernel, "_MVtest.wait", 1, 1, maySuspend);
  spec.symbol(SymbolKind::kernel, "_MVtest.add", 2, 1);
  spec.symbol(SymbolKind::kernel, "_MVtest.copy", 1, 1,
              spec.b.addDictionaryAttr({{"exec.may_suspend", spec.b.addIntegerAttr(1)}}));
  spec.define(worker, {{.operations = std::move(operations)}}, registers);
  AsyncProgram p;
  p.program = std::make_shared<const Zulk::Program>(TarselRuntimeTests::programFromBuiltFile(spec.b.build()));
  p.info.programs = {p.program};
  p.table = std::make_shared<CallTable>(std::vector<std::size_t>{p.program->symbolCount()});
  (void)resolveFunction(0, 0, kernels.resolver(), *p.table, p.info.programs);
  return p;
}

/// Starts the worker with input `value` and `results` results.
std::shared_ptr<OperandTask> start(const AsyncProgram &p, uint64_t value, int64_t results, uint32_t registerCount = 4) {
  RegisterBank registers(registerCount);
  registers[0] = uint64Scalar(value);
  return OperandTask::start(runFunctionAsync(results, p.info, std::move(registers), p.table, 0, 0, 1));
}

/// The error text of a failed task; fails the test when it succeeded.
std::string failureOf(const std::shared_ptr<OperandTask> &task) {
  TarselRuntimeTests::waitFor(task->event());
  try {
    (void)task->results();
  } catch (const std::exception &error) {
    return error.what();
  }
  ADD_FAILURE() << "the task succeeded";
  return {};
}

TEST(AsyncFunctionRunTest, OnlyCallsOfSymbolsMarkedMaySuspendAreSuspending) {
  TestKernels kernels;
  const AsyncProgram p = asyncProgram({OperationSpec::call(waitSymbol, {0}, {1}), OperationSpec::call(addSymbol, {0, 0}, {1}),
                                       OperationSpec::call(markedCopySymbol, {0}, {1}), OperationSpec::move(0, 1)},
                                      kernels);
  const auto *operations = p.program->function(0).regions()->Get(0)->operations();
  const std::vector<bool> expected = {true, false, true, false};
  for (uint32_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(isSuspending(*operations->Get(i), 0, p.info), expected[i]) << "operation " << i;
}

TEST(AsyncFunctionRunTest, ReturnsCopiesOfTheRegistersAfterTheInputs) {
  TestKernels kernels;
  const AsyncProgram p = asyncProgram({OperationSpec::call(addSymbol, {0, 0}, {1}), OperationSpec::loadImm(7, 2)}, kernels);
  const auto two = start(p, 4, 2);
  TarselRuntimeTests::waitFor(two->event());
  ASSERT_EQ(two->results().size(), 2u);
  EXPECT_EQ(scalarIn(two->results()[0]), 8u);
  EXPECT_EQ(scalarIn(two->results()[1]), 7u);

  const auto none = start(p, 4, 0);
  TarselRuntimeTests::waitFor(none->event());
  EXPECT_TRUE(none->results().empty());

  EXPECT_EQ(failureOf(start(p, 4, 4)),
            "Invalid program: the asynchronously called function has 4 registers, too few for 1 inputs and 4 "
            "results.");
}

TEST(AsyncFunctionRunTest, ASuspendedCallHoldsNoThread) {
  TestKernels kernels;
  RecordingProfiler recorder;
  AsyncProgram p = asyncProgram({OperationSpec::call(waitSymbol, {0}, {1}).withOpId(3)}, kernels);
  p.info.profiler = recorder.profiler({LogEventKind::runtime});
  // More waiting runs than the executor has workers.
  std::vector<std::shared_ptr<OperandTask>> tasks;
  const std::size_t count = Executor::shared().threadCount() * 4;
  for (std::size_t i = 0; i < count; ++i)
    tasks.push_back(start(p, i, 1));

  // The workers are free for other work while every run waits.
  std::promise<void> ran;
  post([&ran] { ran.set_value(); });
  ran.get_future().wait();
  for (const auto &task : tasks)
    EXPECT_FALSE(task->isCompleted());

  kernels.gate->markReady();
  for (std::size_t i = 0; i < count; ++i) {
    TarselRuntimeTests::waitFor(tasks[i]->event());
    EXPECT_EQ(scalarIn(tasks[i]->results()[0]), i);
  }
  // Every suspending call was one interval, ended after it resumed.
  std::size_t begins = 0, ends = 0;
  for (const std::string &event : recorder.received()) {
    begins += event == "begin call._MVtest.wait";
    ends += event.rfind("end call._MVtest.wait #", 0) == 0;
  }
  EXPECT_EQ(begins, count);
  EXPECT_EQ(ends, count);
}

TEST(AsyncFunctionRunTest, AFailedSuspendingCallEndsTheRunWithItsLocatedError) {
  TestKernels kernels;
  RecordingProfiler recorder;
  AsyncProgram p = asyncProgram({OperationSpec::loadImm(1, 2), OperationSpec::call(waitSymbol, {0}, {1}),
                                 OperationSpec::loadImm(2, 2)},
                                kernels);
  p.info.profiler = recorder.profiler({LogEventKind::runtime});
  kernels.gate->markFailed(std::make_exception_ptr(std::runtime_error("no data")));
  const auto task = start(p, 1, 1);
  TarselRuntimeTests::waitFor(task->event());
  try {
    (void)task->results();
    FAIL() << "the run succeeded";
  } catch (const InferenceError &error) {
    EXPECT_STREQ(error.what(), "(loc: unknown, error: no data)");
  }
  EXPECT_EQ(recorder.received(),
            (std::vector<std::string>{"begin call._MVtest.wait", "end call._MVtest.wait #101"}));
}

TEST(AsyncFunctionRunTest, RefusesASuspendingSymbolWhoseKernelCannotSuspend) {
  TestKernels kernels;
  const AsyncProgram p = asyncProgram({OperationSpec::call(markedCopySymbol, {0}, {1})}, kernels);
  EXPECT_EQ(failureOf(start(p, 1, 1)),
            "(loc: unknown, error: Invalid program: symbol 3 is marked as suspending but is a kernel of kind "
            "inferValue.)");
}

TEST(AsyncFunctionRunTest, SuspendingKernelsRunOnlyAsynchronously) {
  TestKernels kernels;
  const AsyncProgram p = asyncProgram({OperationSpec::call(waitSymbol, {0}, {1})}, kernels);
  RegisterBank registers(4);
  FrameStack frames;
  try {
    Interpreter::runFunction(0, 0, registers, p.table, p.info, frames);
    FAIL() << "the synchronous run succeeded";
  } catch (const KernelError &error) {
    EXPECT_STREQ(error.what(),
                 "Kernel test.wait invoked with invalid parameters. A suspending kernel must be invoked asynchronously.");
  }
}

} // namespace
