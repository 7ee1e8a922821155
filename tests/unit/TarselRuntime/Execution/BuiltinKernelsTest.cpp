#include "TarselRuntime/Execution/BuiltinKernels.h"

#include "TarselRuntime/Execution/Context.h"
#include "TarselRuntime/Execution/OperandTask.h"

#include "tests/unit/TarselRuntime/KernelCallFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace TarselRuntime;
using namespace TarselRuntimeTests;
using TarselTestSupport::ProgramFileBuilder;
using TarselTestSupport::SymbolKind;

namespace {

struct BuiltinProgram {
  std::shared_ptr<const Zulk::Program> program;
  uint32_t barrier = 0;
  uint32_t contextAlloc = 0;        // three slot types
  uint32_t contextAllocScalar = 0;  // declares a scalar output
  uint32_t awaitableResult = 0;     // index 1
  uint32_t awaitableFloatIndex = 0; // index stored as a float
  uint32_t awaitableNoIndex = 0;
  uint32_t futureAwait = 0;
  uint32_t asyncTensorAwait = 0;
  uint32_t other = 0;
};

BuiltinProgram makeProgram() {
  ProgramFileBuilder b;
  const uint32_t i64 = b.addScalarType(TarselNumerics::ScalarType::int64);
  const uint32_t f32 = b.addScalarType(TarselNumerics::ScalarType::float32);
  const uint32_t stream = b.addComputeStreamType();
  const uint32_t context = b.addContextType({i64, f32, stream});
  auto symbol = [&](const char *name, std::vector<uint32_t> results, std::optional<uint32_t> attributes = {}) {
    return b.addSymbol(
        {.kind = SymbolKind::kernel, .name = name, .resultTypes = std::move(results), .attributes = attributes});
  };
  BuiltinProgram p;
  p.barrier = symbol("_MVbarrier", {stream});
  p.contextAlloc = symbol("_MVContext.alloc", {context});
  p.contextAllocScalar = symbol("_MVContext.alloc", {i64});
  p.awaitableResult = symbol("_MVTask.awaitable_result", {i64}, b.addDictionaryAttr({{"index", b.addIntegerAttr(1)}}));
  p.awaitableFloatIndex =
      symbol("_MVTask.awaitable_result", {i64}, b.addDictionaryAttr({{"index", b.addFloatAttr(1.0)}}));
  p.awaitableNoIndex = symbol("_MVTask.awaitable_result", {i64});
  p.futureAwait = symbol("_MVFuture.await", {});
  p.asyncTensorAwait = symbol("_MVAsyncTensor.await", {});
  p.other = symbol("_MVtest.other", {});
  p.program = std::make_shared<const Zulk::Program>(programFromBuiltFile(b.build()));
  return p;
}

/// One call of a built-in over its own register bank.
struct Call {
  const BuiltinProgram &program;
  uint32_t symbol;
  std::vector<uint32_t> inputs;
  std::vector<uint32_t> outputs;
  std::vector<Register> bank = std::vector<Register>(8);

  InvocationContext context() {
    return InvocationContext{.registers = bank,
                             .memoryContext = std::nullopt,
                             .inputIndices = inputs,
                             .outputIndices = outputs,
                             .symbol = KernelSymbol(program.program, symbol),
                             .profiler = {},
                             .activityId = TarselCommon::ActivityIdentifier::noActivity(),
                             .zulkId = 0,
                             .intermediateLogger = {},
                             .location = Location::unknown()};
  }
  Callable callable() {
    std::optional<Callable> found = builtinKernel(context().kernelDescriptor());
    if (!found)
      throw std::logic_error("not a built-in");
    return *found;
  }
  void invoke() { callable().invoke(context()); }
  /// Starts the suspending built-in; the future is fulfilled by its
  /// completion.
  std::future<std::exception_ptr> start(bool *completedAtOnce = nullptr) {
    auto done = std::make_shared<std::promise<std::exception_ptr>>();
    auto future = done->get_future();
    callable().invokeAsync(context(), [done](std::exception_ptr error) { done->set_value(error); });
    if (completedAtOnce)
      *completedAtOnce = future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    return future;
  }
};

struct ErrorParts {
  BuiltinCallableError::Kind kind;
  std::string name;
  std::string message;
};

/// The built-in error `action` fails with.
std::optional<ErrorParts> builtinError(const std::function<void()> &action) {
  try {
    action();
  } catch (const BuiltinCallableError &error) {
    EXPECT_EQ(std::string(error.what()), error.name() + ": " + error.message());
    return ErrorParts{error.kind(), error.name(), error.message()};
  }
  return std::nullopt;
}

void rethrowIfSet(const std::exception_ptr &error) {
  if (error)
    std::rethrow_exception(error);
}

std::string errorText(const std::exception_ptr &error) {
  try {
    rethrowIfSet(error);
  } catch (const std::exception &e) {
    return e.what();
  }
  return "no error";
}

Operand integer(uint64_t value) {
  Scalar scalar(ScalarType::int64, std::nullopt);
  scalar.rawStorage = value;
  return Operand(scalar);
}

uint64_t rawValue(const Register &reg) {
  const Scalar *scalar = reg ? reg->getIf<Operand::Kind::scalar>() : nullptr;
  return scalar ? scalar->rawStorage : ~uint64_t{0};
}

class BuiltinKernelsTest : public ::testing::Test {
protected:
  BuiltinProgram program = makeProgram();
};

TEST_F(BuiltinKernelsTest, ResolvesExactlyTheFiveNames) {
  const std::vector<std::pair<const char *, CallableKind>> builtins = {
      {"AsyncTensor.await", CallableKind::suspendingInferValue},
      {"barrier", CallableKind::inferValue},
      {"Context.alloc", CallableKind::inferValue},
      {"Future.await", CallableKind::suspendingInferValue},
      {"Task.awaitable_result", CallableKind::inferValue},
  };
  for (const auto &[name, kind] : builtins) {
    std::optional<Callable> callable = builtinKernel(name);
    ASSERT_TRUE(callable) << name;
    EXPECT_EQ(callable->kind(), kind) << name;
  }
  for (const char *name : {"context.alloc", "Context.alloc ", "barrier2", "", "Future"})
    EXPECT_FALSE(builtinKernel(name)) << name;

  Call other{program, program.other, {}, {}};
  EXPECT_FALSE(builtinKernel(other.context().kernelDescriptor()));
  Call alloc{program, program.contextAlloc, {}, {0}};
  EXPECT_EQ(builtinKernel(alloc.context().kernelDescriptor())->kind(), CallableKind::inferValue);
}

TEST_F(BuiltinKernelsTest, ContextAllocMakesAContextWithEmptySlots) {
  Call call{program, program.contextAlloc, {}, {3}};
  call.bank[3] = integer(1); // replaced
  call.invoke();
  const auto *context = call.bank[3] ? call.bank[3]->getIf<Operand::Kind::context>() : nullptr;
  ASSERT_TRUE(context && *context);
  ASSERT_EQ((*context)->slotCount(), 3u);
  EXPECT_EQ((*context)->slotTypes()[2], OperandType::computeStream());
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_FALSE((*context)->slot(i)) << i;
}

TEST_F(BuiltinKernelsTest, ContextAllocRefusesAnOutputThatIsNoContext) {
  Call scalarOutput{program, program.contextAllocScalar, {}, {0}};
  auto error = builtinError([&] { scalarOutput.invoke(); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, BuiltinCallableError::Kind::invalidType);
  EXPECT_EQ(error->message, "Expected a context-type output, but output 0 is of type scalar");
  EXPECT_FALSE(scalarOutput.bank[0]);

  Call noOutput{program, program.contextAlloc, {}, {}};
  error = builtinError([&] { noOutput.invoke(); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message, "Expected 1 output");
}

TEST_F(BuiltinKernelsTest, BarrierChecksThatItHandsOnTheComputeStream) {
  auto stream = std::make_shared<ComputeStream>();
  Call call{program, program.barrier, {}, {1}};
  call.bank[1] = Operand(stream);
  call.invoke();
  EXPECT_EQ(*call.bank[1]->getIf<Operand::Kind::computeStream>(), stream);

  Call empty{program, program.barrier, {}, {1}};
  auto error = builtinError([&] { empty.invoke(); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, BuiltinCallableError::Kind::invalidType);
  EXPECT_EQ(error->message, "Expected the compute stream in output 0");

  Call withInput{program, program.barrier, {0}, {1}};
  withInput.bank[1] = Operand(stream);
  error = builtinError([&] { withInput.invoke(); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, BuiltinCallableError::Kind::invalidArity);
  EXPECT_EQ(error->message, "Expected 0 inputs");
}

TEST_F(BuiltinKernelsTest, AwaitableResultNamesOneResultOfTheTask) {
  auto task = std::make_shared<OperandTask>();
  Call call{program, program.awaitableResult, {0}, {1}};
  call.bank[0] = Operand(task);
  call.invoke();
  const TaskResult *result = call.bank[1] ? call.bank[1]->getIf<Operand::Kind::taskResult>() : nullptr;
  ASSERT_TRUE(result);
  EXPECT_EQ(result->task, task);
  EXPECT_EQ(result->index, 1);
}

TEST_F(BuiltinKernelsTest, AwaitableResultErrorsInTheirOrder) {
  auto task = std::make_shared<OperandTask>();
  using Kind = BuiltinCallableError::Kind;
  struct Case {
    uint32_t symbol;
    std::vector<uint32_t> inputs, outputs;
    bool taskInput;
    Kind kind;
    const char *message;
  };
  const std::vector<Case> cases = {
      {program.awaitableResult, {}, {1}, true, Kind::invalidArity, "Expected 1 input"},
      {program.awaitableResult, {0, 0}, {}, true, Kind::invalidArity, "Expected 1 input"},
      {program.awaitableResult, {0}, {}, true, Kind::invalidArity, "Expected 1 output"},
      {program.awaitableResult, {0}, {1, 2}, true, Kind::invalidArity, "Expected 1 output"},
      {program.awaitableNoIndex, {0}, {1}, false, Kind::invalidType, "Expected task-type input"},
      {program.awaitableNoIndex, {0}, {1}, true, Kind::invalidAttribute, "Expected an 'index' attribute"},
      {program.awaitableFloatIndex, {0}, {1}, true, Kind::invalidAttribute, "Expected an 'index' attribute"},
  };
  for (const Case &c : cases) {
    Call call{program, c.symbol, c.inputs, c.outputs};
    call.bank[0] = c.taskInput ? Operand(task) : integer(3);
    auto error = builtinError([&] { call.invoke(); });
    ASSERT_TRUE(error) << c.message;
    EXPECT_EQ(error->kind, c.kind) << c.message;
    EXPECT_EQ(error->name, "Task.awaitable_result");
    EXPECT_EQ(error->message, c.message);
    EXPECT_FALSE(call.bank[1]) << c.message;
  }
}

TEST_F(BuiltinKernelsTest, FutureAwaitWritesAMixInOrderAndWaitsForTheUnfinished) {
  SharedNDArray plain = floats({1, 2}, {2});
  SharedNDArray produced = floats({3, 4}, {2});
  auto readyEvent = std::make_shared<CPUEvent>();
  readyEvent->markReady();
  auto task = std::make_shared<OperandTask>();

  Call call{program, program.futureAwait, {0, 1, 2, 3}, {4, 5, 6, 7}};
  call.bank[0] = arrayOperand(plain);
  call.bank[1] = Operand(AsyncTensorReference(readyEvent, UnsafeNDArrayReference{produced}));
  call.bank[2] = Operand(TaskResult{task, 1});
  call.bank[3] = integer(9);
  bool completedAtOnce = true;
  auto done = call.start(&completedAtOnce);
  EXPECT_FALSE(completedAtOnce);
  // Inputs before the unfinished one were written without waiting.
  EXPECT_EQ(floatsIn(call.bank[4]), (std::vector<float>{1, 2}));
  EXPECT_EQ(floatsIn(call.bank[5]), (std::vector<float>{3, 4}));
  EXPECT_FALSE(call.bank[6]);

  std::thread([task] { task->succeed({integer(10), integer(11)}); }).join();
  EXPECT_EQ(errorText(done.get()), "no error");
  EXPECT_EQ(rawValue(call.bank[6]), 11u);
  EXPECT_EQ(rawValue(call.bank[7]), 9u);
}

TEST_F(BuiltinKernelsTest, FutureAwaitWithNothingCompletesAtOnce) {
  Call call{program, program.futureAwait, {}, {}};
  bool completedAtOnce = false;
  auto done = call.start(&completedAtOnce);
  EXPECT_TRUE(completedAtOnce);
  EXPECT_EQ(errorText(done.get()), "no error");
}

TEST_F(BuiltinKernelsTest, FutureAwaitRefusesMismatchedCounts) {
  Call call{program, program.futureAwait, {0, 1}, {2}};
  call.bank[0] = integer(1);
  call.bank[1] = integer(2);
  auto error = builtinError([&] { rethrowIfSet(call.start().get()); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, BuiltinCallableError::Kind::invalidArity);
  EXPECT_EQ(error->name, "Future.await");
  EXPECT_EQ(error->message, "Expected number of inputs (2) to match number of outputs (1)");
  EXPECT_FALSE(call.bank[2]);
}

TEST_F(BuiltinKernelsTest, FutureAwaitPassesOnTheErrorOfAFailedTask) {
  auto task = std::make_shared<OperandTask>();
  Call call{program, program.futureAwait, {0, 1}, {2, 3}};
  call.bank[0] = integer(1);
  call.bank[1] = Operand(TaskResult{task, 0});
  auto done = call.start();
  std::thread([task] { task->fail(std::make_exception_ptr(std::runtime_error("task failed"))); }).join();
  EXPECT_EQ(errorText(done.get()), "task failed");
  EXPECT_EQ(rawValue(call.bank[2]), 1u); // written before the failing input
  EXPECT_FALSE(call.bank[3]);
}

TEST_F(BuiltinKernelsTest, FutureAwaitRefusesBadInputs) {
  auto task = std::make_shared<OperandTask>();
  task->succeed({integer(1), std::nullopt});
  struct Case {
    std::optional<Operand> input;
    const char *message;
  };
  const std::vector<Case> cases = {
      {Operand(task), "Future.await: Expected a task result, not a task, in input 0"},
      {std::nullopt, "Future.await: Expected a value in input 0, but its register is empty"},
      {Operand(TaskResult{task, 1}), "Task result 1 is empty."},
      {Operand(TaskResult{task, 5}), "Task result index 5 is out of range; the task has 2 results."},
  };
  for (const Case &c : cases) {
    Call call{program, program.futureAwait, {0}, {1}};
    call.bank[0] = c.input;
    EXPECT_EQ(errorText(call.start().get()), c.message);
    EXPECT_FALSE(call.bank[1]) << c.message;
  }
}

TEST_F(BuiltinKernelsTest, AsyncTensorAwaitPassesAnArrayOnAtOnce) {
  SharedNDArray array = floats({5, 6}, {2});
  Call call{program, program.asyncTensorAwait, {0}, {1}};
  call.bank[0] = arrayOperand(array);
  bool completedAtOnce = false;
  auto done = call.start(&completedAtOnce);
  EXPECT_TRUE(completedAtOnce);
  EXPECT_EQ(errorText(done.get()), "no error");
  EXPECT_EQ(floatsIn(call.bank[1]), (std::vector<float>{5, 6}));
}

TEST_F(BuiltinKernelsTest, AsyncTensorAwaitWaitsForTheEvent) {
  for (bool fails : {false, true}) {
    SharedNDArray array = floats({7, 8}, {2});
    auto event = std::make_shared<CPUEvent>();
    Call call{program, program.asyncTensorAwait, {0}, {0}}; // in place
    call.bank[0] = Operand(AsyncTensorReference(event, UnsafeNDArrayReference{array}));
    auto done = call.start();
    std::thread([event, fails] {
      if (fails)
        event->markFailed(std::make_exception_ptr(std::runtime_error("producer failed")));
      else
        event->markReady();
    }).join();
    const std::exception_ptr error = done.get();
    if (fails) {
      EXPECT_EQ(errorText(error), "producer failed");
      EXPECT_EQ(call.bank[0]->kind(), Operand::Kind::asyncTensor);
    } else {
      EXPECT_EQ(errorText(error), "no error");
      EXPECT_EQ(floatsIn(call.bank[0]), (std::vector<float>{7, 8}));
    }
  }
}

TEST_F(BuiltinKernelsTest, AsyncTensorAwaitRefusesOtherInputsAndArities) {
  struct Case {
    std::vector<uint32_t> inputs, outputs;
    const char *message;
  };
  const std::vector<Case> cases = {
      {{0}, {1}, "AsyncTensor.await: Expected an async tensor or an array in input 0, but it holds scalar"},
      {{}, {1}, "AsyncTensor.await: Expected 1 input"},
      {{0}, {}, "AsyncTensor.await: Expected 1 output"},
  };
  for (const Case &c : cases) {
    Call call{program, program.asyncTensorAwait, c.inputs, c.outputs};
    call.bank[0] = integer(1);
    EXPECT_EQ(errorText(call.start().get()), c.message);
    EXPECT_FALSE(call.bank[1]) << c.message;
  }
}

} // namespace
