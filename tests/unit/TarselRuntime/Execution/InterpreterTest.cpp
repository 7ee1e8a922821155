#include "TarselRuntime/Execution/Interpreter.h"

#include "TarselRuntime/Arrays/NDArray.h"
#include "TarselRuntime/Arrays/SharedNDArray.h"
#include "TarselRuntime/Execution/Context.h"
#include "TarselRuntime/Program/ProgramFileError.h"
#include "TarselRuntime/Support/KernelError.h"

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
using TarselRuntimeTests::ProgramSpec;
using TarselRuntimeTests::scalarIn;
using TarselRuntimeTests::TestKernels;
using TarselRuntimeTests::uint64Scalar;

/// A loaded program, its execution info and a call table resolved with
/// the test kernels.
struct Loaded {
  std::shared_ptr<const Zulk::Program> program;
  ExecutionInfo info;
  std::shared_ptr<CallTable> table;

  /// Runs function `function` on `registers`.
  void run(uint32_t function, RegisterBank &registers, FrameStack &frames) const {
    Interpreter::runFunction(0, function, registers, table, info, frames);
  }
  void run(uint32_t function, RegisterBank &registers) const {
    FrameStack frames;
    run(function, registers, frames);
  }
};

/// Loads the program; with `resolve`, validates every function and binds
/// its calls (as the call-table build does), else leaves every entry
/// unresolved so that the interpreter's own checks are reached.
Loaded load(ProgramSpec &spec, TestKernels &kernels, bool resolve = true) {
  Loaded loaded;
  loaded.program =
      std::make_shared<const Zulk::Program>(TarselRuntimeTests::programFromBuiltFile(spec.b.build()));
  loaded.info.programs = {loaded.program};
  loaded.table = std::make_shared<CallTable>(std::vector<std::size_t>{loaded.program->symbolCount()});
  if (resolve)
    for (uint32_t f = 0; f < loaded.program->functionCount(); ++f)
      (void)resolveFunction(0, f, kernels.resolver(), *loaded.table, loaded.info.programs);
  return loaded;
}

/// The error text a run throws; fails the test when it throws nothing.
std::string runError(const Loaded &loaded, uint32_t function, RegisterBank &registers, FrameStack &frames) {
  try {
    loaded.run(function, registers, frames);
  } catch (const std::exception &error) {
    return error.what();
  }
  ADD_FAILURE() << "the run did not fail";
  return {};
}

// --- Frames ------------------------------------------------------------------

TEST(InterpreterTest, AFrameStackHoldsEightFramesAndRefusesANinth) {
  FrameStack frames;
  EXPECT_TRUE(frames.isEmpty());
  EXPECT_EQ(frames.topIndex(), -1);
  for (uint32_t i = 0; i < 8; ++i)
    frames.push(Frame{0, 0, i, 0, 1});
  EXPECT_TRUE(frames.isFull());
  EXPECT_EQ(TarselRuntimeTests::malformedText([&] { frames.push(Frame{}); }),
            "Invalid program: regions nest deeper than 8 frames.");
  EXPECT_EQ(frames.top().regionIndex, 7u);
  frames.pop();
  EXPECT_EQ(frames.top().regionIndex, 6u);
  frames.clear();
  EXPECT_TRUE(frames.isEmpty());
  EXPECT_EQ(frames[6], Frame{});
  EXPECT_THROW(frames.pop(), std::logic_error);
}

// --- Opcodes -----------------------------------------------------------------

TEST(InterpreterTest, AnEmptyRegionCompletesAtOnceAndLeavesTheRegistersAlone) {
  ProgramSpec spec;
  const uint32_t f = spec.define(spec.function("main", 0, 0), {{}}, 2);
  TestKernels kernels;
  const Loaded loaded = load(spec, kernels);
  RegisterBank registers(2);
  registers[1] = uint64Scalar(5);
  loaded.run(f, registers);
  EXPECT_FALSE(registers[0]);
  EXPECT_EQ(scalarIn(registers[1]), 5u);
}

TEST(InterpreterTest, MoveLoadImmAndAKernelCallComputeTogether) {
  ProgramSpec spec;
  const uint32_t add = spec.kernel("test.add", 2, 1);
  const uint32_t f = spec.define(spec.function("main", 0, 1), {{.operations = {
                                                                   OperationSpec::loadImm(40, 0),
                                                                   OperationSpec::loadImm(2, 1),
                                                                   OperationSpec::call(add, {0, 1}, {2}),
                                                                   OperationSpec::move(2, 3),
                                                                   OperationSpec::move(3, 3),
                                                               }}});
  TestKernels kernels;
  const Loaded loaded = load(spec, kernels);
  RegisterBank registers(4);
  loaded.run(f, registers);
  EXPECT_EQ(scalarIn(registers[2]), 42u);
  EXPECT_EQ(scalarIn(registers[3]), 42u) << "move keeps the source and a self-move changes nothing";
  ASSERT_TRUE(registers[0]);
  EXPECT_EQ(registers[0]->getIf<Operand::Kind::scalar>()->scalarType, ScalarType::uint64);
}

TEST(InterpreterTest, JumpMovesWithinTheRegionAndATargetAtTheEndFinishesIt) {
  ProgramSpec spec;
  // 0: jump 2; 1: loadimm 1 -> r0 (skipped); 2: loadimm 2 -> r1; 3: jump 5
  // (the end); 4: loadimm 3 -> r2 (skipped).
  const uint32_t f = spec.define(spec.function("main", 0, 0), {{.operations = {
                                                                   OperationSpec::jump(2),
                                                                   OperationSpec::loadImm(1, 0),
                                                                   OperationSpec::loadImm(2, 1),
                                                                   OperationSpec::jump(5),
                                                                   OperationSpec::loadImm(3, 2),
                                                               }}});
  TestKernels kernels;
  const Loaded loaded = load(spec, kernels);
  RegisterBank registers(3);
  loaded.run(f, registers);
  EXPECT_FALSE(registers[0]);
  EXPECT_EQ(scalarIn(registers[1]), 2u);
  EXPECT_FALSE(registers[2]);
}

/// A branch on register 0 whose true path stores 1 and whose false path
/// (the target) stores 2, into register 1.
struct BranchCase {
  const char *name;
  std::function<Register()> condition;
  uint64_t expected;
};

TEST(InterpreterTest, BranchFallsThroughOnTrueAndJumpsOnFalse) {
  ProgramSpec spec;
  const uint32_t f = spec.define(spec.function("main", 1, 0), {{.operations = {
                                                                   OperationSpec::branch(3, 0),
                                                                   OperationSpec::loadImm(1, 1),
                                                                   OperationSpec::jump(4),
                                                                   OperationSpec::loadImm(2, 1),
                                                               }}},
                                 2);
  TestKernels kernels;
  const Loaded loaded = load(spec, kernels);
  auto boolArray = [](bool value) {
    const NDArray array = NDArray::fromScalars<bool>({value}, DimensionArray(std::vector<int64_t>{1}));
    return Register(TarselRuntimeTests::arrayOperand(SharedNDArray(array.storage(), array.layout())));
  };
  auto scalarOf = [](ScalarType type, uint64_t raw) {
    Scalar scalar(type, std::nullopt);
    scalar.rawStorage = raw;
    return Register(Operand(scalar));
  };
  const std::vector<BranchCase> cases = {
      {"empty register", [] { return Register(); }, 2},
      {"zero float32 scalar", [&] { return scalarOf(ScalarType::float32, 0); }, 2},
      {"non-zero int8 scalar", [&] { return scalarOf(ScalarType::int8, 0x80); }, 1},
      {"custom object", [] { return Register(Operand::custom(std::make_shared<int>(0))); }, 1},
      {"context", [] { return Register(Operand(std::make_shared<Context>(OperandType::context({})))); }, 1},
      {"type", [] { return Register(Operand(OperandType::scalar(ScalarType::bool_))); }, 1},
      {"true bool array", [&] { return boolArray(true); }, 1},
      {"false bool array", [&] { return boolArray(false); }, 2},
  };
  for (const BranchCase &c : cases) {
    RegisterBank registers(2);
    registers[0] = c.condition();
    loaded.run(f, registers);
    EXPECT_EQ(scalarIn(registers[1]), c.expected) << c.name;
  }
}

TEST(InterpreterTest, BranchRefusesAnEmptyOrNonBoolArray) {
  ProgramSpec spec;
  const uint32_t f = spec.define(spec.function("main", 1, 0), {{.operations = {OperationSpec::branch(1, 0)}}}, 1);
  TestKernels kernels;
  const Loaded loaded = load(spec, kernels);

  RegisterBank registers(1);
  const NDArray empty(DimensionArray(std::vector<int64_t>{0}), ScalarType::bool_);
  registers[0] = TarselRuntimeTests::arrayOperand(SharedNDArray(empty.storage(), empty.layout()));
  FrameStack frames;
  EXPECT_EQ(runError(loaded, f, registers, frames), "Branch condition NDArray must have at least one element");
  EXPECT_EQ(frames.top().pc, 0u);

  registers[0] = TarselRuntimeTests::arrayOperand(TarselRuntimeTests::floats({1.0f}, {1}));
  EXPECT_THROW(loaded.run(f, registers), std::exception);
}

TEST(InterpreterTest, LoadDSTakesTheSegmentFromItsOffset) {
  ProgramSpec spec;
  const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
  const int32_t segment = static_cast<int32_t>(spec.b.addDataSegment(bytes));
  const uint32_t f = spec.define(spec.function("main", 0, 0), {{.operations = {
                                                                   OperationSpec::loadDS(segment, 2, 0),
                                                                   OperationSpec::loadDS(segment, 5, 1),
                                                               }}});
  TestKernels kernels;
  const Loaded loaded = load(spec, kernels);
  RegisterBank registers(2);
  loaded.run(f, registers);
  ASSERT_TRUE(registers[0] && registers[1]);
  const SharedBytes &tail = *registers[0]->getIf<Operand::Kind::dataSegment>();
  ASSERT_EQ(tail.count(), 3);
  EXPECT_EQ(tail.span()[0], std::byte{3});
  EXPECT_EQ(tail.span()[2], std::byte{5});
  EXPECT_EQ(registers[1]->getIf<Operand::Kind::dataSegment>()->count(), 0);
}

TEST(InterpreterTest, SetContextWritesTheSharedContextAndGetContextReadsIt) {
  ProgramSpec spec;
  // r0: the context; r1: its copy; r2: the value; r3: slot 1 read through
  // the copy; r4: slot 0, never set.
  const uint32_t f = spec.define(spec.function("main", 1, 0), {{.operations = {
                                                                   OperationSpec::move(0, 1),
                                                                   OperationSpec::loadImm(9, 2),
                                                                   OperationSpec::setContext(1, 2, 0),
                                                                   OperationSpec::getContext(1, 1, 3),
                                                                   OperationSpec::getContext(0, 1, 4),
                                                               }}});
  TestKernels kernels;
  const Loaded loaded = load(spec, kernels);
  const auto context = std::make_shared<Context>(
      OperandType::context({OperandType::scalar(ScalarType::uint64), OperandType::scalar(ScalarType::uint64)}));
  RegisterBank registers(5);
  registers[0] = Operand(context);
  registers[4] = uint64Scalar(1);
  loaded.run(f, registers);
  EXPECT_EQ(scalarIn(registers[3]), 9u);
  EXPECT_FALSE(registers[4]) << "an unset slot empties the output";
  EXPECT_EQ(scalarIn(context->slot(1)), 9u);
  EXPECT_EQ(*registers[0]->getIf<Operand::Kind::context>(), context);
}

TEST(InterpreterTest, ContextOperationsRefuseAValueThatIsNoContext) {
  ProgramSpec spec;
  const uint32_t get = spec.define(spec.function("get", 1, 0), {{.operations = {OperationSpec::getContext(0, 0, 1)}}});
  const uint32_t set = spec.define(spec.function("set", 1, 0), {{.operations = {OperationSpec::setContext(0, 1, 0)}}});
  TestKernels kernels;
  const Loaded loaded = load(spec, kernels);
  RegisterBank registers(2);
  registers[0] = uint64Scalar(1);
  FrameStack frames;
  EXPECT_EQ(runError(loaded, get, registers, frames),
            "Invalid program: function 0, region 0, operation 0 (getcontext): register 0 must hold a context, but "
            "it holds a scalar.");
  registers[0].reset();
  EXPECT_EQ(runError(loaded, set, registers, frames),
            "Invalid program: function 1, region 0, operation 0 (setcontext): register 0 must hold a context, but "
            "it holds an empty register.");
}

// --- Regions -------------------------------------------------------------------

/// Region r (1 <= r < regions) invokes region r+1 and then stores r into
/// register r; the last region stores its number. Region 0 invokes 1.
ProgramSpec nestedRegions(uint32_t regions) {
  ProgramSpec spec;
  std::vector<RegionSpec> list;
  list.push_back({.operations = {OperationSpec::invokeRegion(1)}});
  for (uint32_t r = 1; r < regions; ++r) {
    RegionSpec region;
    if (r + 1 < regions)
      region.operations.push_back(OperationSpec::invokeRegion(r + 1));
    region.operations.push_back(OperationSpec::loadImm(r, r));
    list.push_back(std::move(region));
  }
  spec.define(spec.function("main", 0, 0), std::move(list), regions);
  return spec;
}

TEST(InterpreterTest, InvokedRegionsNestToEightFramesAndTheNinthIsRefused) {
  TestKernels kernels;
  {
    ProgramSpec spec = nestedRegions(8); // region 0 plus seven nested invocations
    const Loaded loaded = load(spec, kernels);
    RegisterBank registers(8);
    loaded.run(0, registers);
    for (uint32_t r = 1; r < 8; ++r)
      EXPECT_EQ(scalarIn(registers[r]), r);
  }
  {
    ProgramSpec spec = nestedRegions(9);
    const Loaded loaded = load(spec, kernels);
    RegisterBank registers(9);
    FrameStack frames;
    EXPECT_EQ(runError(loaded, 0, registers, frames),
              "Invalid program: function 0, region 7, operation 0 (invokeregion): regions nest deeper than 8 "
              "frames.");
    EXPECT_EQ(frames.topIndex(), 7);
    EXPECT_EQ(frames.top().regionIndex, 7u);
    EXPECT_EQ(frames.top().pc, 0u) << "the refused invokeregion is still the top frame's operation";
  }
}

TEST(InterpreterTest, RegionsInvokedOneAfterAnotherEachRunTheirOwnOperations) {
  // Region 0 invokes regions 1, 2 and 1 again, each in the frame above it,
  // and goes on with its own operations in between and after.
  ProgramSpec spec;
  const uint32_t add = spec.kernel("test.add", 2, 1);
  spec.define(spec.function("main", 0, 0),
              {{.operations = {OperationSpec::loadImm(0, 3), OperationSpec::loadImm(1, 5),
                               OperationSpec::invokeRegion(1), OperationSpec::invokeRegion(2),
                               OperationSpec::call(add, {3, 3}, {4}), OperationSpec::invokeRegion(1),
                               OperationSpec::loadImm(9, 0)}},
               {.operations = {OperationSpec::call(add, {3, 5}, {3})}},
               {.operations = {OperationSpec::loadImm(2, 2), OperationSpec::loadImm(7, 1)}}},
              6);
  TestKernels kernels;
  const Loaded loaded = load(spec, kernels);
  RegisterBank registers(6);
  FrameStack frames;
  loaded.run(0, registers, frames);
  EXPECT_EQ(scalarIn(registers[3]), 2u) << "region 1 ran twice";
  EXPECT_EQ(scalarIn(registers[4]), 2u) << "region 0's call between the invocations saw region 1's first run";
  EXPECT_EQ(scalarIn(registers[2]), 2u);
  EXPECT_EQ(scalarIn(registers[1]), 7u) << "region 2 ran both of its operations";
  EXPECT_EQ(scalarIn(registers[0]), 9u);
  EXPECT_TRUE(frames.isEmpty());
}

// --- Calls -------------------------------------------------------------------

TEST(InterpreterTest, AFailingKernelLeavesTheFrameOnItsCallAndTheRunReportsItsLocation) {
  ProgramSpec spec;
  const uint32_t fail = spec.kernel("test.fail", 0, 0);
  const uint32_t location = spec.b.addFileLineColLocation("model.py", 12, 4);
  const uint32_t f = spec.define(spec.function("main", 0, 0),
                                 {{.operations = {OperationSpec::loadImm(1, 0),
                                                  OperationSpec::call(fail, {}, {}).at(location).withOpId(7),
                                                  OperationSpec::loadImm(2, 0)}}});
  TestKernels kernels;
  const Loaded loaded = load(spec, kernels);
  RegisterBank registers(1);
  FrameStack frames;
  EXPECT_EQ(runError(loaded, f, registers, frames), "Kernel test.fail invoked with invalid parameters. boom");
  EXPECT_EQ(frames.top().pc, 1u);
  EXPECT_EQ(scalarIn(registers[0]), 1u);

  try {
    Interpreter::runFunctionReportingLocation(0, f, registers, loaded.table, loaded.info);
    FAIL() << "no error";
  } catch (const InferenceError &error) {
    EXPECT_STREQ(error.what(), "(loc: file(model.py:12:4), error: Kernel test.fail invoked with invalid parameters. boom)");
    EXPECT_THROW(error.rethrowUnderlyingError(), KernelError);
  }
}

TEST(InterpreterTest, ASynchronousCallCopiesInputsAndOutputsThroughAFreshBank) {
  ProgramSpec spec;
  const uint32_t add = spec.kernel("test.add", 2, 1);
  const uint32_t helper = spec.function("helper", 2, 1);
  const uint32_t empty = spec.function("empty", 0, 0);
  // main: r0 = 5, r1 = 6; helper(r0, r1) -> r2; empty().
  spec.define(spec.function("main", 0, 1), {{.operations = {OperationSpec::loadImm(5, 0),
                                                            OperationSpec::loadImm(6, 1),
                                                            OperationSpec::call(helper, {0, 1}, {2}),
                                                            OperationSpec::call(empty, {}, {})}}},
              4);
  // helper: register 2 arrives with the caller's output value; r2 := r0 + r2,
  // then + r1.
  spec.define(helper, {{.operations = {OperationSpec::call(add, {0, 2}, {3}), OperationSpec::call(add, {3, 1}, {2})}}});
  spec.define(empty, {{.operations = {OperationSpec::loadImm(1, 0)}}}, 1);
  TestKernels kernels;
  const Loaded loaded = load(spec, kernels);
  RegisterBank registers(4);
  registers[2] = uint64Scalar(100);
  registers[3] = uint64Scalar(7);
  loaded.run(0, registers);
  EXPECT_EQ(scalarIn(registers[2]), 111u);
  EXPECT_EQ(scalarIn(registers[3]), 7u) << "the callee's registers are its own";
}

TEST(InterpreterTest, AFailingSynchronousCallThrowsTheCalleesLocation) {
  ProgramSpec spec;
  const uint32_t fail = spec.kernel("test.fail", 0, 0);
  const uint32_t helper = spec.function("helper", 1, 1);
  const uint32_t outer = spec.b.addFileLineColLocation("main.py", 1, 1);
  const uint32_t inner = spec.b.addFileLineColLocation("helper.py", 2, 3);
  spec.define(spec.function("main", 0, 1),
              {{.operations = {OperationSpec::loadImm(3, 0), OperationSpec::call(helper, {0}, {1}).at(outer)}}});
  spec.define(helper, {{.operations = {OperationSpec::loadImm(4, 1), OperationSpec::call(fail, {}, {}).at(inner)}}});
  TestKernels kernels;
  const Loaded loaded = load(spec, kernels);
  RegisterBank registers(2);
  FrameStack frames;
  EXPECT_EQ(runError(loaded, 0, registers, frames),
            "(loc: file(helper.py:2:3), error: Kernel test.fail invoked with invalid parameters. boom)");
  EXPECT_EQ(frames.top().pc, 1u);
  EXPECT_FALSE(registers[1]) << "nothing is copied back from a failed call";
}

TEST(InterpreterTest, AFunctionThatCallsItselfWithoutEndIsRefused) {
  ProgramSpec spec;
  const uint32_t self = spec.function("main", 0, 0);
  spec.define(self, {{.operations = {OperationSpec::call(self, {}, {})}}}, 1);
  TestKernels kernels;
  const Loaded loaded = load(spec, kernels);
  RegisterBank registers(1);
  FrameStack frames;
  const std::string text = runError(loaded, 0, registers, frames);
  EXPECT_NE(text.find("Invalid program: synchronous function calls nest deeper than 256 levels."),
            std::string::npos)
      << text;
}

TEST(InterpreterTest, AnAsynchronousCallPutsATaskInItsOutputAndDoesNotWait) {
  ProgramSpec spec;
  const uint32_t wait = spec.b.addSymbol({.kind = SymbolKind::kernel,
                                          .name = "_MVtest.wait",
                                          .inputTypes = {spec.u64},
                                          .resultTypes = {spec.u64},
                                          .outputIntents = {OutputIntent::return_},
                                          .attributes = spec.b.addDictionaryAttr(
                                              {{"exec.may_suspend", spec.b.addBooleanAttr(false)}})});
  const uint32_t worker = spec.function("worker", 1, 2);
  spec.define(spec.function("main", 0, 1),
              {{.operations = {OperationSpec::loadImm(8, 0), OperationSpec::call(worker, {0}, {1}, true)}}});
  // worker(r0) -> (r1, r2): r1 waits for the gate, then r2 = 3.
  spec.define(worker, {{.operations = {OperationSpec::call(wait, {0}, {1}), OperationSpec::loadImm(3, 2)}}});
  TestKernels kernels;
  const Loaded loaded = load(spec, kernels);
  RegisterBank registers(2);
  loaded.run(0, registers);

  ASSERT_TRUE(registers[1]);
  const auto *task = registers[1]->getIf<Operand::Kind::task>();
  ASSERT_TRUE(task && *task);
  EXPECT_FALSE((*task)->isCompleted()) << "the task waits for the gate; the caller has gone on";
  kernels.gate->markReady();
  TarselRuntimeTests::waitFor((*task)->event());
  const OperandTask::Results &results = (*task)->results();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(scalarIn(results[0]), 8u);
  EXPECT_EQ(scalarIn(results[1]), 3u);
}

TEST(InterpreterTest, AnErrorInAnAsynchronousCallReachesTheTasksAwaiterWithItsLocation) {
  ProgramSpec spec;
  const uint32_t fail = spec.kernel("test.fail", 0, 0);
  const uint32_t worker = spec.function("worker", 0, 0);
  const uint32_t location = spec.b.addFileLineColLocation("worker.py", 5, 6);
  spec.define(spec.function("main", 0, 1), {{.operations = {OperationSpec::call(worker, {}, {0}, true)}}});
  spec.define(worker, {{.operations = {OperationSpec::call(fail, {}, {}).at(location)}}}, 1);
  TestKernels kernels;
  const Loaded loaded = load(spec, kernels);
  RegisterBank registers(1);
  loaded.run(0, registers);
  const auto task = *registers[0]->getIf<Operand::Kind::task>();
  TarselRuntimeTests::waitFor(task->event());
  try {
    (void)task->results();
    FAIL() << "no error";
  } catch (const InferenceError &error) {
    EXPECT_STREQ(error.what(), "(loc: file(worker.py:5:6), error: Kernel test.fail invoked with invalid parameters. boom)");
  }
}

// --- Invalid programs the interpreter meets itself -------------------------------

struct InvalidCase {
  const char *name;
  std::function<OperationSpec(ProgramSpec &)> operation;
  std::string expected;
};

TEST(InterpreterTest, RefusesInvalidOperationsWithoutAdvancing) {
  const std::vector<InvalidCase> cases = {
      {"no opcode", [](ProgramSpec &) { return OperationSpec::rawOpcode(0); },
       "Invalid program: function 0, region 0, operation 0: unknown opcode 0."},
      {"opcode above the last", [](ProgramSpec &) { return OperationSpec::rawOpcode(11); },
       "Invalid program: function 0, region 0, operation 0: unknown opcode 11."},
      {"asyncinvokeregion", [](ProgramSpec &) { return OperationSpec::asyncInvokeRegion(0); },
       "Invalid program: function 0, region 0, operation 0 (asyncinvokeregion): asyncinvokeregion is no longer "
       "supported."},
      {"missing payload",
       [](ProgramSpec &) {
         OperationSpec op = OperationSpec::loadImm(1, 0);
         op.omitPayload = true;
         return op;
       },
       "Invalid program: function 0, region 0, operation 0 (loadimm): the operation has no payload."},
      {"jump beyond the end", [](ProgramSpec &) { return OperationSpec::jump(2); },
       "Invalid program: function 0, region 0, operation 0 (jump): target 2 is beyond the end of the region (1 "
       "operations)."},
      {"move without an output",
       [](ProgramSpec &) {
         OperationSpec op = OperationSpec::move(0, 0);
         op.outputs.clear();
         return op;
       },
       "Invalid program: function 0, region 0, operation 0 (move): the operation has no output register at "
       "position 0."},
      {"unresolved call", [](ProgramSpec &spec) { return OperationSpec::call(spec.kernel("test.add", 0, 0), {}, {}); },
       "Invalid program: function 0, region 0, operation 0 (call): symbol 1 (_MVtest.add) is unresolved."},
      {"register out of range", [](ProgramSpec &) { return OperationSpec::loadImm(1, 5); },
       "RigidArray index out of range"},
  };
  for (const InvalidCase &c : cases) {
    ProgramSpec spec;
    const uint32_t main = spec.function("main", 0, 0);
    OperationSpec operation = c.operation(spec);
    spec.define(main, {{.operations = {std::move(operation)}}}, 1);
    TestKernels kernels;
    const Loaded loaded = load(spec, kernels, /*resolve=*/false);
    RegisterBank registers(1);
    FrameStack frames;
    EXPECT_EQ(runError(loaded, 0, registers, frames), c.expected) << c.name;
    EXPECT_EQ(frames.top().pc, 0u) << c.name;
  }
}

} // namespace
