// Callables: binding kernels of the three interfaces, invoking them over a
// register bank, kernel state between phases, and the refusals.

#include "TarselRuntime/Kernel/Callable.h"

#include "TarselRuntime/Support/KernelError.h"
#include "TarselRuntime/Support/TarselError.h"
#include "tests/unit/TarselRuntime/KernelCallFixture.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

using namespace TarselRuntime;
using namespace TarselRuntimeTests;
using TarselNumerics::ScalarType;
using K = CallableKind;

namespace {

/// The description of the KernelError `body` throws; "<no error>" otherwise.
std::string kernelErrorText(const std::function<void()> &body) {
  try {
    body();
  } catch (const KernelError &error) {
    return error.errorDescription();
  }
  return "<no error>";
}

struct State {
  int generation;
};
CustomObject makeState(int generation) { return std::make_shared<State>(State{generation}); }

/// What the scale kernels below record about their call.
struct Seen {
  std::string name;
  int64_t inputCount = -1;
  ComputeStreamReference stream;
};

// The same kernel, out = in * attribute "scale", against each interface.

Callable newInterfaceScale(Seen &seen, bool encoding) {
  auto body = [&seen](Kernel::Inputs in, Kernel::Outputs out, const Kernel::ExecutionContext &context) {
    seen.name = context.descriptor().name();
    seen.inputCount = in.count();
    const int64_t scale = *context.descriptor().attributes().attribute("scale")->integerValue();
    const float *source = in.rawTensorView(0).view<float>()._start();
    float *target = out.mutableRawTensorView(0).view<float>()._start();
    for (int i = 0; i < 2; ++i)
      target[i] = source[i] * static_cast<float>(scale);
  };
  if (!encoding)
    return Callable::make<K::inferValue>(body);
  return Callable::make<K::encode>([&seen, body](const ComputeStreamReference &stream, Kernel::Inputs in,
                                                 Kernel::Outputs out, const Kernel::ExecutionContext &context) {
    seen.stream = stream;
    body(in, out, context);
  });
}

Callable registerInterfaceScale(Seen &seen, bool encoding) {
  auto body = [&seen](BoundOperands in, MutableBoundOperands out, const ExecutionContext &context) {
    seen.name = context.descriptor().name();
    seen.inputCount = in.count();
    const int64_t scale = *context.descriptor().attributes().attribute("scale")->integerValue();
    const float *source = in.tensorView<float>(0)._start();
    float *target = out._mutableTensorView<float>(0)._start();
    for (int i = 0; i < 2; ++i)
      target[i] = source[i] * static_cast<float>(scale);
  };
  if (!encoding)
    return Callable::make<K::deprecatedInferValue>(body);
  return Callable::make<K::deprecatedEncodingInferValue>(
      [&seen, body](const ComputeStreamReference &stream, BoundOperands in, MutableBoundOperands out,
                    const ExecutionContext &context) {
        seen.stream = stream;
        body(in, out, context);
      });
}

/// Produces a new array rather than writing into the output's.
Callable ownedInterfaceScale(Seen &seen, bool encoding) {
  auto body = [&seen](const OwnedInputs &in, OwnedOutputs &out, const OwnedExecutionContext &context) {
    seen.name = context.descriptor().name();
    seen.inputCount = in.count();
    const int64_t scale = *context.descriptor().attributes().at("scale").integerValue();
    const float *source = in.tensorReference(0).view<float>()._start();
    UniqueNDArray produced(NDArrayDescriptor(ScalarType::float32, {2}));
    float *target = produced.mutableRawView().view<float>()._start();
    for (int i = 0; i < 2; ++i)
      target[i] = source[i] * static_cast<float>(scale);
    out.setNDArray(std::move(produced), 0);
  };
  if (!encoding)
    return Callable::make<K::ownedInferValue>(body);
  return Callable::make<K::ownedEncodingInferValue>(
      [&seen, body](const ComputeStreamReference &stream, const OwnedInputs &in, OwnedOutputs &out,
                    const OwnedExecutionContext &context) {
        seen.stream = stream;
        body(in, out, context);
      });
}

class CallableTest : public ::testing::Test {
protected:
  KernelProgram program = makeKernelProgram();
};

TEST_F(CallableTest, ValueInferenceOfEveryInterfaceReadsAndWritesTheBank) {
  struct Row {
    K kind;
    Callable (*make)(Seen &, bool);
    bool encoding;
    bool writesInPlace;
  };
  const Row rows[] = {
      {K::inferValue, newInterfaceScale, false, true},
      {K::encode, newInterfaceScale, true, true},
      {K::deprecatedInferValue, registerInterfaceScale, false, true},
      {K::deprecatedEncodingInferValue, registerInterfaceScale, true, true},
      {K::ownedInferValue, ownedInterfaceScale, false, false},
      {K::ownedEncodingInferValue, ownedInterfaceScale, true, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(std::string(name(row.kind)));
    Seen seen;
    const Callable callable = row.make(seen, row.encoding);
    EXPECT_EQ(callable.kind(), row.kind);

    const SharedNDArray output = floats({0, 0}, {2});
    const ComputeStreamReference stream = ComputeStream::create();
    std::vector<Register> bank{arrayOperand(floats({1, 2}, {2})), arrayOperand(output), Operand(stream)};
    const std::vector<uint32_t> inputs = row.encoding ? std::vector<uint32_t>{2, 0} : std::vector<uint32_t>{0};
    const std::vector<uint32_t> outputs{1};
    callable.invoke(invocation(program, row.encoding ? program.encode : program.scale, bank, inputs, outputs));

    EXPECT_EQ(floatsIn(bank[1]), (std::vector<float>{3, 6}));
    EXPECT_EQ(seen.name, row.encoding ? "test.encode" : "test.scale");
    // An encoding kernel gets the stream apart and sees the other inputs.
    EXPECT_EQ(seen.inputCount, 1);
    EXPECT_EQ(seen.stream, row.encoding ? stream : nullptr);
    // Kernels that write in place leave the register's array; an owned
    // kernel's produced array replaces it.
    EXPECT_EQ(floatsIn(arrayOperand(output)), row.writesInPlace ? (std::vector<float>{3, 6}) : (std::vector<float>{0, 0}));
  }
}

TEST_F(CallableTest, TypeInferenceOfEveryInterfaceRecordsOutputTypes) {
  const NDArrayDescriptor inputType(ScalarType::float32, {2, -1});
  const NDArrayDescriptor outputType(ScalarType::float32, {4});
  const Callable callables[] = {
      Callable::make<K::inferType>([&](Kernel::InputTypes in, Kernel::OutputTypes out, const Kernel::ExecutionContext &) {
        ASSERT_EQ(in.ndArrayDescriptor(0), inputType);
        EXPECT_EQ(out.descriptor().name(), "test.scale");
        out.setDescriptor(0, outputType);
      }),
      Callable::make<K::deprecatedInferType>([&](OperandTypes in, TypeInferenceResult out, const ExecutionContext &) {
        ASSERT_EQ(in.tensorRequirements(0), inputType);
        EXPECT_EQ(out.descriptor().name(), "test.scale");
        out._setTensorRequirements(outputType, 0);
      }),
      Callable::make<K::ownedInferType>([&](const OwnedInputTypes &in, OwnedOutputTypes &out, const OwnedExecutionContext &context) {
        ASSERT_EQ(in.tensorRequirements(0), inputType);
        EXPECT_EQ(context.descriptor().name(), "test.scale");
        out.setTensorRequirements(outputType, 0);
      }),
  };
  for (const Callable &callable : callables) {
    SCOPED_TRACE(std::string(name(callable.kind())));
    std::vector<Register> bank{Operand(OperandType::ndArray(inputType)), Register()};
    const std::vector<uint32_t> inputs{0}, outputs{1};
    callable.invoke(invocation(program, program.scaleType, bank, inputs, outputs));
    ASSERT_TRUE(bank[1].has_value());
    EXPECT_EQ(**bank[1]->getIf<Operand::Kind::type>(), OperandType::ndArray(outputType));
  }
}

TEST_F(CallableTest, OwnedTypeInferenceKeepsOutputsItDidNotSet) {
  const Callable callable = Callable::make<K::ownedInferType>(
      [](const OwnedInputTypes &, OwnedOutputTypes &, const OwnedExecutionContext &) {});
  std::vector<Register> bank{Operand(OperandType::ndArray(NDArrayDescriptor(ScalarType::float32, {2}))),
                             arrayOperand(floats({5, 6}, {2}))};
  const std::vector<uint32_t> inputs{0}, outputs{1};
  callable.invoke(invocation(program, program.scaleType, bank, inputs, outputs));
  EXPECT_EQ(floatsIn(bank[1]), (std::vector<float>{5, 6}));
}

TEST_F(CallableTest, KernelStateReachesLaterPhases) {
  struct Row {
    K initialize, prepare, value;
  };
  const Row rows[] = {
      {K::initialize, K::prepare, K::inferValue},
      {K::ownedInitialize, K::ownedPrepare, K::ownedInferValue},
      {K::initialize, K::reshape, K::deprecatedInferValue},
      {K::ownedInitialize, K::prepare, K::deprecatedEncodingInferValue},
      {K::initialize, K::ownedPrepare, K::encode},
      {K::initialize, K::reshape, K::ownedEncodingInferValue},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(std::string(name(row.initialize)) + " " + std::string(name(row.prepare)) + " " +
                 std::string(name(row.value)));
    // 0 an input array, 1 the state register (first holding a scalar), 2 an
    // output, 3 a compute stream.
    std::vector<Register> bank{arrayOperand(floats({1, 2}, {2})), Operand(Scalar(ScalarType::int8, std::nullopt)),
                               arrayOperand(floats({0, 0}, {2})), Operand(ComputeStream::create())};
    const std::vector<uint32_t> array{0}, stateRegister{1}, output{2};

    Probe init;
    init.nextState = makeState(1);
    probeCallable(row.initialize, init).invoke(invocation(program, program.initialize, bank, array, stateRegister));
    EXPECT_EQ(customIn(bank[1]), init.nextState);

    Probe prepare;
    prepare.nextState = makeState(2);
    const bool reshape = row.prepare == K::reshape;
    if (reshape) // reshape sees types, not values
      bank[0] = Operand(OperandType::ndArray(NDArrayDescriptor(ScalarType::float32, {2})));
    probeCallable(row.prepare, prepare)
        .invoke(invocation(program, reshape ? program.reshape : program.prepare, bank, array, stateRegister));
    EXPECT_EQ(prepare.receivedState, init.nextState);
    EXPECT_EQ(prepare.inputWasType, reshape);
    EXPECT_EQ(customIn(bank[1]), prepare.nextState);

    bank[0] = arrayOperand(floats({1, 2}, {2}));
    const bool encoding = row.value == K::encode || row.value == K::deprecatedEncodingInferValue ||
                          row.value == K::ownedEncodingInferValue;
    const std::vector<uint32_t> inputs = encoding ? std::vector<uint32_t>{3, 1, 0} : std::vector<uint32_t>{1, 0};
    Probe value;
    probeCallable(row.value, value)
        .invoke(invocation(program, encoding ? program.statefulEncode : program.stateful, bank, inputs, output));
    EXPECT_EQ(value.receivedState, prepare.nextState);
    EXPECT_EQ(value.inputCount, 1); // the state register is taken off
  }
}

TEST_F(CallableTest, StateIsPassedOnlyWhenTheSymbolDeclaresIt) {
  // test.scale declares no state: a custom first input stays an input.
  std::vector<Register> bank{Operand::custom(makeState(1)), arrayOperand(floats({1, 2}, {2})), Register()};
  const std::vector<uint32_t> inputs{0, 1}, outputs{2};
  Probe probe;
  probeCallable(K::inferValue, probe).invoke(invocation(program, program.scale, bank, inputs, outputs));
  EXPECT_EQ(probe.receivedState, nullptr);
  EXPECT_EQ(probe.inputCount, 2);

  // test.stateful declares one, but the register holds no custom object.
  const std::vector<uint32_t> arrayFirst{1, 1};
  Probe second;
  probeCallable(K::inferValue, second).invoke(invocation(program, program.stateful, bank, arrayFirst, outputs));
  EXPECT_EQ(second.receivedState, nullptr);
  EXPECT_EQ(second.inputCount, 2);
}

TEST_F(CallableTest, InitializeReplacesAndReleasesThePreviousValue) {
  std::weak_ptr<void> old;
  {
    CustomObject previous = makeState(0);
    old = previous;
    std::vector<Register> bank{arrayOperand(floats({1, 2}, {2})), Operand::custom(std::move(previous))};
    const std::vector<uint32_t> inputs{0}, outputs{1};
    Probe probe;
    probe.nextState = makeState(1);
    probeCallable(K::initialize, probe).invoke(invocation(program, program.initialize, bank, inputs, outputs));
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(customIn(bank[1]), probe.nextState);
  }
}

TEST_F(CallableTest, PhasesWithoutStateAreRefused) {
  const std::pair<K, std::string> rows[] = {
      {K::prepare, "Can't invoke prepare when state is not initialized."},
      {K::ownedPrepare, "Can't invoke prepare when state is not initialized."},
      {K::reshape, "Can't invoke reshape when state is not initialized."},
  };
  for (const auto &[kind, message] : rows) {
    SCOPED_TRACE(std::string(name(kind)));
    std::vector<Register> bank{arrayOperand(floats({1, 2}, {2})), Operand(Scalar(ScalarType::int8, std::nullopt))};
    const std::vector<uint32_t> inputs{0}, outputs{1};
    Probe probe;
    const InvocationContext context = invocation(program, program.prepare, bank, inputs, outputs);
    EXPECT_EQ(kernelErrorText([&] { probeCallable(kind, probe).invoke(context); }),
              "Kernel test.stateful invoked with invalid parameters. " + message);
    EXPECT_FALSE(probe.called);
  }
}

TEST_F(CallableTest, KernelErrorsPropagateUnchangedAndOwnedOutputsAreNotWrittenBack) {
  for (std::size_t index = 0; index < callableKindCount; ++index) {
    const auto kind = static_cast<K>(index);
    if (kind == K::suspendingInferValue)
      continue;
    SCOPED_TRACE(std::string(name(kind)));
    const SharedNDArray output = floats({4, 5}, {2});
    // 0 the state, 1 a stream, 2 an array input, 3 the output.
    std::vector<Register> bank{Operand::custom(makeState(1)), Operand(ComputeStream::create()),
                               arrayOperand(floats({1, 2}, {2})), arrayOperand(output)};
    const bool stateBearing = kind == K::initialize || kind == K::reshape || kind == K::prepare ||
                              kind == K::ownedPrepare || kind == K::ownedInitialize;
    const std::vector<uint32_t> inputs = {1, 2};
    const std::vector<uint32_t> outputs = {stateBearing ? 0u : 3u};
    Probe probe;
    probe.error = KernelError::invalidParameters("test.failing", "Expected 2 inputs, but got 3.");
    const InvocationContext context = invocation(program, program.encode, bank, inputs, outputs);
    EXPECT_EQ(kernelErrorText([&] { probeCallable(kind, probe).invoke(context); }),
              "Kernel test.failing invoked with invalid parameters. Expected 2 inputs, but got 3.");
    EXPECT_TRUE(probe.called);
    // Nothing was written back: the output keeps its array, the state its object.
    EXPECT_EQ(std::get<SharedNDArray>(bank[3]->getIf<Operand::Kind::ndArray>()->backing).storage().box(),
              output.storage().box());
    EXPECT_NE(customIn(bank[0]), nullptr);
  }
}

TEST_F(CallableTest, BadRegisterNumbersAreRefused) {
  for (std::size_t index = 0; index < callableKindCount; ++index) {
    const auto kind = static_cast<K>(index);
    SCOPED_TRACE(std::string(name(kind)));
    std::vector<Register> bank{arrayOperand(floats({1, 2}, {2})), Operand::custom(makeState(1)), Register()};
    const std::vector<uint32_t> badInputs{99}, outputs{1};
    Probe probe;
    const InvocationContext context = invocation(program, program.stateful, bank, badInputs, outputs);
    const std::string expected = "Operand 0 refers to register 99, but the register file has 3 registers";
    if (kind == K::suspendingInferValue) {
      std::exception_ptr reported;
      probeCallable(kind, probe).invokeAsync(context, [&](std::exception_ptr error) { reported = error; });
      EXPECT_EQ(errorText([&] { std::rethrow_exception(reported); }), expected);
    } else {
      EXPECT_EQ(errorText([&] { probeCallable(kind, probe).invoke(context); }), expected);
    }
  }

  // The state register of a state-bearing call is checked before its kernel runs.
  for (K kind : {K::initialize, K::ownedInitialize, K::prepare, K::reshape, K::ownedPrepare}) {
    SCOPED_TRACE(std::string(name(kind)));
    std::vector<Register> bank{arrayOperand(floats({1, 2}, {2}))};
    const std::vector<uint32_t> inputs{0}, badOutputs{5};
    Probe probe;
    EXPECT_EQ(errorText([&] {
                probeCallable(kind, probe).invoke(invocation(program, program.prepare, bank, inputs, badOutputs));
              }),
              "Operand 0 refers to register 5, but the register file has 1 registers");
    EXPECT_FALSE(probe.called);
  }
}

TEST_F(CallableTest, UsageErrorsNameTheKernelAndDoNotCallIt) {
  std::vector<Register> bank{arrayOperand(floats({1, 2}, {2})), Register(), Register()};
  const std::vector<uint32_t> one{0}, two{1, 2}, outputs{1};
  struct Row {
    K kind;
    uint32_t symbol;
    const std::vector<uint32_t> &outputs;
    bool async;
    std::string message;
  };
  const Row rows[] = {
      {K::suspendingInferValue, program.scale, outputs, false,
       "Kernel test.scale invoked with invalid parameters. A suspending kernel must be invoked asynchronously."},
      {K::inferValue, program.scale, outputs, true,
       "Kernel test.scale invoked with invalid parameters. A kernel of kind inferValue cannot be invoked "
       "asynchronously; only a suspending kernel can."},
      {K::initialize, program.initialize, two, false,
       "Kernel test.stateful invoked with invalid parameters. The initialize call must have exactly one output, "
       "for the kernel state, but has 2."},
      {K::encode, program.encode, outputs, false,
       "Kernel test.encode invoked with invalid parameters. An encoding kernel needs a compute stream as its "
       "first input, but input 0 holds an ndArray."},
      {K::ownedEncodingInferValue, program.encode, outputs, false,
       "Kernel test.encode invoked with invalid parameters. An encoding kernel needs a compute stream as its "
       "first input, but input 0 holds an ndArray."},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(std::string(name(row.kind)));
    Probe probe;
    const Callable callable = probeCallable(row.kind, probe);
    const InvocationContext context = invocation(program, row.symbol, bank, one, row.outputs);
    bool completed = false;
    EXPECT_EQ(kernelErrorText([&] {
                if (row.async)
                  callable.invokeAsync(context, [&](std::exception_ptr) { completed = true; });
                else
                  callable.invoke(context);
              }),
              row.message);
    EXPECT_FALSE(probe.called);
    EXPECT_FALSE(completed);
  }
}

TEST_F(CallableTest, SuspendingKernelCompletesLater) {
  std::function<void()> pending;
  const Callable callable = Callable::make<K::suspendingInferValue>(
      [&](Kernel::Inputs in, Kernel::Outputs out, const Kernel::ExecutionContext &context, KernelCompletion done) {
        EXPECT_EQ(context.descriptor().name(), "test.scale");
        // The work finishes after invokeAsync has returned.
        pending = [in, out, done] {
          out.set(0, InferenceValue(in.tensorReference(0)));
          done(nullptr);
        };
      });
  const SharedNDArray input = floats({1, 2}, {2});
  std::vector<Register> bank{arrayOperand(input), Register()};
  const std::vector<uint32_t> inputs{0}, outputs{1};
  int completions = 0;
  std::exception_ptr reported;
  callable.invokeAsync(invocation(program, program.scale, bank, inputs, outputs), [&](std::exception_ptr error) {
    ++completions;
    reported = error;
  });
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(bank[1].has_value());
  pending();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(reported, nullptr);
  EXPECT_EQ(floatsIn(bank[1]), (std::vector<float>{1, 2}));
}

TEST_F(CallableTest, SuspendingKernelFailuresReachTheCompletionOnce) {
  std::vector<Register> bank{arrayOperand(floats({1, 2}, {2})), Register()};
  const std::vector<uint32_t> inputs{0}, outputs{1};
  const KernelError failure = KernelError::invalidParameters("test.scale", "bad");
  // Reported through the completion, then thrown as well: delivered once.
  const Callable callable = Callable::make<K::suspendingInferValue>(
      [&](Kernel::Inputs, Kernel::Outputs, const Kernel::ExecutionContext &, KernelCompletion done) {
        done(std::make_exception_ptr(failure));
        throw failure;
      });
  std::vector<std::exception_ptr> reported;
  callable.invokeAsync(invocation(program, program.scale, bank, inputs, outputs),
                       [&](std::exception_ptr error) { reported.push_back(error); });
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(kernelErrorText([&] { std::rethrow_exception(reported[0]); }),
            "Kernel test.scale invoked with invalid parameters. bad");
}

/// What a kernel saw of the context it borrowed.
struct Borrowed {
  const void *address = nullptr;
  std::string name;
  uint64_t zulkId = 0;
  TarselCommon::ActivityIdentifier activity = TarselCommon::ActivityIdentifier::noActivity();
  CustomObject state;
  bool memory = false;
};

template <class Context> Borrowed borrowedFrom(const Context &context) {
  Borrowed seen{.address = &context, .name = context.descriptor().name(), .zulkId = context.descriptor().zulkId()};
  seen.state = context.kernelState();
  seen.memory = context.memory().has_value();
  if constexpr (std::is_same_v<Context, Kernel::ExecutionContext>)
    seen.activity = context.profiling().activityId();
  else
    seen.activity = context.activityId();
  return seen;
}

TEST_F(CallableTest, KernelsBorrowTheRunsContextsRePointedAtEachCall) {
  const TarselCommon::ActivityIdentifier activity(6, 3);
  const CustomObject state = makeState(7);
  // 0 the kernel state, 1 an input array, 2 an output, 3 a compute stream,
  // 4 a state register for initialize.
  std::vector<Register> bank{Operand::custom(state), arrayOperand(floats({1, 2}, {2})),
                             arrayOperand(floats({0, 0}, {2})), Operand(ComputeStream::create()), Register()};
  const std::vector<uint32_t> none;
  InvocationContext first = invocation(program, program.scale, bank, none, none);
  first.activityId = activity;
  RunKernelContexts run{first.kernelExecutionContext(), first.executionContext()};

  Borrowed seen;
  auto record = [&seen](const auto &context) { seen = borrowedFrom(context); };
  struct Row {
    Callable callable;
    uint32_t symbol;
    std::vector<uint32_t> inputs, outputs;
    bool memory;
    const void *expectedAddress;
    std::string expectedName;
    CustomObject expectedState;
  };
  const std::vector<Row> rows = {
      {Callable::make<K::inferValue>([&](Kernel::Inputs, Kernel::Outputs, const Kernel::ExecutionContext &c) { record(c); }),
       program.stateful, {0, 1}, {2}, true, &run.kernel, "test.stateful", state},
      {Callable::make<K::deprecatedInferValue>(
           [&](BoundOperands, MutableBoundOperands, const ExecutionContext &c) { record(c); }),
       program.scale, {1}, {2}, false, &run.registerInterface, "test.scale", nullptr},
      {Callable::make<K::encode>([&](const ComputeStreamReference &, Kernel::Inputs, Kernel::Outputs,
                                     const Kernel::ExecutionContext &c) { record(c); }),
       program.statefulEncode, {3, 0, 1}, {2}, false, &run.kernel, "test.statefulEncode", state},
      {Callable::make<K::deprecatedEncodingInferValue>([&](const ComputeStreamReference &, BoundOperands,
                                                           MutableBoundOperands, const ExecutionContext &c) { record(c); }),
       program.statefulEncode, {3, 0, 1}, {2}, true, &run.registerInterface, "test.statefulEncode", state},
      {Callable::make<K::inferType>([&](Kernel::InputTypes, Kernel::OutputTypes, const Kernel::ExecutionContext &c) { record(c); }),
       program.scaleType, {1}, {2}, true, &run.kernel, "test.scale", nullptr},
      {Callable::make<K::deprecatedInferType>(
           [&](OperandTypes, TypeInferenceResult, const ExecutionContext &c) { record(c); }),
       program.scaleType, {1}, {2}, false, &run.registerInterface, "test.scale", nullptr},
      {Callable::make<K::initialize>([&](BoundOperands, const ExecutionContext &c) {
         record(c);
         return makeState(8);
       }),
       program.initialize, {1}, {4}, true, &run.registerInterface, "test.stateful", nullptr},
      {Callable::make<K::inferValue>([&](Kernel::Inputs, Kernel::Outputs, const Kernel::ExecutionContext &c) { record(c); }),
       program.scale, {1}, {2}, false, &run.kernel, "test.scale", nullptr},
  };
  uint64_t zulkId = 20;
  for (const Row &row : rows) {
    SCOPED_TRACE(std::string(name(row.callable.kind())) + " " + row.expectedName);
    InvocationContext context = invocation(program, row.symbol, bank, row.inputs, row.outputs, {}, ++zulkId);
    context.activityId = activity;
    context.runContexts = &run;
    if (row.memory)
      context.memoryContext = MemoryContext();
    const long stateUses = state.use_count();
    seen = Borrowed();
    row.callable.invoke(context);

    EXPECT_EQ(seen.address, row.expectedAddress);
    EXPECT_EQ(seen.name, row.expectedName);
    EXPECT_EQ(seen.zulkId, zulkId);
    EXPECT_EQ(seen.activity, activity);
    EXPECT_EQ(seen.state, row.expectedState);
    EXPECT_EQ(seen.memory, row.memory);
    // The run's contexts keep no state between calls.
    seen.state = nullptr;
    EXPECT_EQ(run.kernel.kernelState(), nullptr);
    EXPECT_EQ(run.registerInterface.kernelState(), nullptr);
    EXPECT_EQ(state.use_count(), stateUses);
  }
  EXPECT_TRUE(customIn(bank[4])) << "initialize stored its state";
}

TEST_F(CallableTest, ARunsContextGivesUpTheStateWhenTheKernelFails) {
  const KernelError failure = KernelError::invalidParameters("test.stateful", "bad");
  const Callable callables[] = {
      Callable::make<K::inferValue>([&](Kernel::Inputs, Kernel::Outputs, const Kernel::ExecutionContext &c) {
        EXPECT_NE(c.kernelState(), nullptr);
        throw failure;
      }),
      Callable::make<K::deprecatedInferValue>([&](BoundOperands, MutableBoundOperands, const ExecutionContext &c) {
        EXPECT_NE(c.kernelState(), nullptr);
        throw failure;
      }),
  };
  for (const Callable &callable : callables) {
    SCOPED_TRACE(std::string(name(callable.kind())));
    std::weak_ptr<void> watched;
    std::vector<Register> bank{Operand::custom(makeState(1)), arrayOperand(floats({1, 2}, {2})), Register()};
    watched = customIn(bank[0]);
    const std::vector<uint32_t> inputs{0, 1}, outputs{2};
    InvocationContext context = invocation(program, program.stateful, bank, inputs, outputs);
    RunKernelContexts run{context.kernelExecutionContext(), context.executionContext()};
    context.runContexts = &run;
    EXPECT_EQ(kernelErrorText([&] { callable.invoke(context); }),
              "Kernel test.stateful invoked with invalid parameters. bad");
    EXPECT_EQ(run.kernel.kernelState(), nullptr);
    EXPECT_EQ(run.registerInterface.kernelState(), nullptr);
    bank[0].reset();
    EXPECT_TRUE(watched.expired()) << "nothing but the register kept the state";
  }
}

TEST_F(CallableTest, ASuspendingKernelReadsItsContextUntilItCompletes) {
  const CustomObject state = makeState(3);
  std::function<void()> pending;
  Borrowed seen;
  const Callable callable = Callable::make<K::suspendingInferValue>(
      [&](Kernel::Inputs in, Kernel::Outputs out, const Kernel::ExecutionContext &context, KernelCompletion done) {
        // The work finishes after invokeAsync has returned and the
        // invocation context is gone; it still reads the context.
        pending = [&seen, &context, in, out, done] {
          seen = borrowedFrom(context);
          out.set(0, InferenceValue(in.tensorReference(0)));
          done(nullptr);
        };
      });
  std::vector<Register> bank{Operand::custom(state), arrayOperand(floats({1, 2}, {2})), Register()};
  const std::vector<uint32_t> inputs{0, 1}, outputs{2};
  int completions = 0;
  callable.invokeAsync(invocation(program, program.stateful, bank, inputs, outputs, {}, 31),
                       [&](std::exception_ptr error) {
                         EXPECT_EQ(error, nullptr);
                         ++completions;
                       });
  ASSERT_TRUE(pending);
  EXPECT_EQ(completions, 0);
  pending();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(seen.name, "test.stateful");
  EXPECT_EQ(seen.zulkId, 31u);
  EXPECT_EQ(seen.state, state);
  EXPECT_EQ(floatsIn(bank[2]), (std::vector<float>{1, 2}));
  // Dropping the kernel's completion releases its context and the state.
  seen.state = nullptr;
  pending = nullptr;
  EXPECT_EQ(state.use_count(), 2) << "held by this test and the register only";
}

TEST_F(CallableTest, CopiesShareTheClosure) {
  Probe probe;
  const Callable original = probeCallable(K::prepare, probe);
  const Callable copy = original;
  EXPECT_EQ(copy.closure<K::prepare>(), original.closure<K::prepare>());
  EXPECT_EQ(copy.closure<K::initialize>(), nullptr);
  EXPECT_THROW(Callable::make<K::inferValue>(nullptr), std::invalid_argument);
}

} // namespace
