#include "TarselRuntime/Model/InferenceFunction.h"

#include "TarselRuntime/Arrays/NDArrayTypedView.h"
#include "TarselRuntime/Model/AIModel.h"
#include "TarselRuntime/Support/TarselError.h"
#include "tests/unit/TarselRuntime/InferenceTestModel.h"

#include <gtest/gtest.h>

#include <barrier>
#include <future>
#include <set>
#include <thread>

using namespace TarselRuntime;
using namespace TarselRuntimeTests;

namespace {

const std::vector<float> kX = {1, 2, 3, 4, 5, 6};

struct Loaded {
  InferenceTestKernels kernels;
  AIModel model = inferenceTestModel();
  InferenceFunction load(const std::string &name) { return model.loadFunction(name, kernels.resolver()).value(); }
};

std::string errorText(const std::function<void()> &body) {
  try {
    body();
  } catch (const std::exception &error) {
    return error.what();
  }
  return "no error";
}

/// The executable states of the idle states of a pool (taken and given back).
std::set<const ExecutableState *> idleStates(FunctionStatePool &pool, int count) {
  std::vector<InferenceFunctionState> taken;
  for (int i = 0; i < count; ++i)
    taken.push_back(pool.take());
  std::set<const ExecutableState *> states;
  for (InferenceFunctionState &state : taken) {
    states.insert(state.executableState().get());
    pool.giveBack(std::move(state));
  }
  return states;
}

TEST(InferenceFunction, RunBindsInputsStatesAndViewsAndReturnsTheOtherOutputsByName) {
  Loaded loaded;
  const InferenceFunction f = loaded.load("f");
  NDArray x = floatArray({2, 3}, kX);
  NDArray s = floatArray({2, 3}, {10, 10, 10, 10, 10, 10});
  InferenceFunctionInputs inputs;
  inputs.insert(x, "x");
  InferenceFunctionMutableViews states;
  states.insert(s, "s");

  InferenceFunctionOutputs outputs = f.run(inputs, std::move(states));

  const std::vector<std::string> names = outputs.names();
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), std::set<std::string>({"y", "r"}));
  const std::optional<InferenceValue> y = outputs.remove("y");
  ASSERT_TRUE(y);
  EXPECT_EQ(floatsIn(y->view()), (std::vector<float>{2, 4, 6, 8, 10, 12}));
  const std::optional<InferenceValue> r = outputs.remove("r");
  ASSERT_TRUE(r);
  EXPECT_EQ(floatsIn(r->view()), std::vector<float>(6, 1));
  // The state view was updated in place and is not an output.
  EXPECT_EQ(floatsIn(inferenceView(s)), (std::vector<float>{11, 12, 13, 14, 15, 16}));
}

TEST(InferenceFunction, OutputsWithViewsAreWrittenThereAndLeftOutOfTheResult) {
  Loaded loaded;
  const InferenceFunction f = loaded.load("f");
  NDArray x = floatArray({2, 3}, kX), s = floatArray({2, 3}, std::vector<float>(6, 0));
  NDArray y = floatArray({2, 3}, std::vector<float>(6, 0)), r = floatArray({2, 3}, std::vector<float>(6, 0));
  InferenceFunctionInputs inputs;
  inputs.insert(x, "x");
  InferenceFunctionMutableViews states, views;
  states.insert(s, "s");
  views.insert(y, "y");
  views.insert(r, "r");

  const InferenceFunctionOutputs outputs = f.run(inputs, std::move(states), std::move(views));

  EXPECT_EQ(outputs.count(), 0u);
  EXPECT_EQ(floatsIn(inferenceView(y)), (std::vector<float>{2, 4, 6, 8, 10, 12}));
  // A view for a `return` output receives a copy of what the kernel made.
  EXPECT_EQ(floatsIn(inferenceView(r)), std::vector<float>(6, 1));
}

TEST(InferenceFunction, ATransposedInputIsCopiedAndTheCallersArrayIsUntouched) {
  Loaded loaded;
  const InferenceFunction g = loaded.load("g");
  // x[i][j] = buffer[i + 2j]: a [2,3] view of a transposed [3,2] array.
  std::vector<float> buffer = {1, 4, 2, 5, 3, 6};
  const std::vector<float> original = buffer;
  const int64_t shape[] = {2, 3}, strides[] = {1, 2};
  const NDArrayView<float> transposed(std::span<const float>(buffer), shape, strides);
  InferenceFunctionInputs inputs;
  inputs.insert(transposed, "x");

  InferenceFunctionOutputs outputs = g.run(inputs);

  const std::optional<InferenceValue> y = outputs.remove("y");
  ASSERT_TRUE(y);
  EXPECT_EQ(shapeOf(y->view()), (std::vector<int64_t>{2, 3}));
  EXPECT_EQ(floatsIn(y->view()), (std::vector<float>{2, 4, 6, 8, 10, 12}));
  EXPECT_EQ(buffer, original);
}

TEST(InferenceFunction, DynamicOutputsAreAllocatedWithTheInferredShape) {
  Loaded loaded;
  const InferenceFunction g = loaded.load("g");
  for (const int64_t rows : {1, 4}) {
    std::vector<float> values(static_cast<std::size_t>(rows * 3));
    for (std::size_t i = 0; i < values.size(); ++i)
      values[i] = static_cast<float>(i);
    const std::map<std::string, NDArray> inputs = {{"x", floatArray({rows, 3}, values)}};
    InferenceFunctionOutputs outputs = g.run(inputs);
    const std::optional<InferenceValue> y = outputs.remove("y");
    ASSERT_TRUE(y);
    EXPECT_EQ(shapeOf(y->view()), (std::vector<int64_t>{rows, 3}));
    std::vector<float> doubled = values;
    for (float &value : doubled)
      value *= 2;
    EXPECT_EQ(floatsIn(y->view()), doubled);
  }
}

TEST(InferenceFunction, NameErrorsHaveTheirExactTextsAndLeaveThePoolAsItWas) {
  Loaded loaded;
  const InferenceFunction f = loaded.load("f");
  NDArray x = floatArray({2, 3}, kX), s = floatArray({2, 3}, kX), other = floatArray({2, 3}, kX);
  const std::set<const ExecutableState *> before = idleStates(*f.statePool(), 1);

  struct Case {
    std::string views; // which views the call gets
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"none", "Missing state view for s."},
      {"duplicate", "Found duplicate value provided for s"},
      {"unknown input", "foo is not a declared input of this function."},
      {"unknown output", "bar is not a declared output of this function."},
      {"missing input", "x"},
  };
  for (const Case &c : cases) {
    InferenceFunctionInputs inputs;
    if (c.views != "missing input")
      inputs.insert(x, "x");
    if (c.views == "unknown input")
      inputs.insert(other, "foo");
    InferenceFunctionMutableViews states, views;
    if (c.views != "none")
      states.insert(s, "s");
    if (c.views == "duplicate")
      views.insert(other, "s");
    if (c.views == "unknown output")
      views.insert(other, "bar");
    EXPECT_EQ(errorText([&] { (void)f.run(inputs, std::move(states), std::move(views)); }), c.expected) << c.views;
    EXPECT_EQ(idleStates(*f.statePool(), 1), before) << c.views;
  }
}

TEST(InferenceFunction, AKernelFailureReachesTheCallerAndTheStateIsGivenBack) {
  Loaded loaded;
  const InferenceFunction f = loaded.load("f");
  const std::set<const ExecutableState *> before = idleStates(*f.statePool(), 1);
  loaded.kernels.duringDouble = [] { throw KernelError::invalidParameters("test.double", "no"); };
  NDArray x = floatArray({2, 3}, kX), s = floatArray({2, 3}, kX);
  InferenceFunctionInputs inputs;
  inputs.insert(x, "x");
  InferenceFunctionMutableViews states;
  states.insert(s, "s");
  EXPECT_THROW((void)f.run(inputs, std::move(states)), InferenceError);
  EXPECT_EQ(idleStates(*f.statePool(), 1), before);
}

TEST(InferenceFunction, OverlappingCallsGetTwoStatesAndALaterCallReusesOne) {
  Loaded loaded;
  const InferenceFunction g = loaded.load("g");
  std::barrier bothInside(2);
  loaded.kernels.duringDouble = [&] { bothInside.arrive_and_wait(); };
  auto call = [&g] {
    const std::map<std::string, NDArray> inputs = {{"x", floatArray({1, 3}, {1, 2, 3})}};
    (void)g.run(inputs);
  };
  std::thread first(call), second(call);
  first.join();
  second.join();
  const std::set<const ExecutableState *> states = idleStates(*g.statePool(), 2);
  EXPECT_EQ(states.size(), 2u);

  loaded.kernels.duringDouble = nullptr;
  call();
  EXPECT_EQ(idleStates(*g.statePool(), 2), states);
}

TEST(InferenceFunction, RunAsyncDeliversTheSameOutputs) {
  Loaded loaded;
  const InferenceFunction g = loaded.load("g");
  NDArray x = floatArray({1, 3}, {1, 2, 3});
  InferenceFunctionInputs inputs;
  inputs.insert(x, "x");
  std::promise<std::vector<float>> result;
  g.runAsync(inputs).start([&](TaskOutcome<InferenceFunctionOutputs> outcome) {
    if (outcome.error) {
      result.set_exception(outcome.error);
      return;
    }
    result.set_value(floatsIn(outcome.value->outputs.at("y")->view()));
  });
  EXPECT_EQ(result.get_future().get(), (std::vector<float>{2, 4, 6}));
}

} // namespace

namespace {

TEST(InferenceFunction, AWeightArraySharedAsAnOutputViewIsRefused) {
  Loaded loaded;
  const InferenceFunction g = loaded.load("g");
  const NDArray weights = loaded.model.loadWeights(NDArrayDescriptor(ScalarType::float32, {2, 3}), 0, 0);
  const SharedNDArray shared(weights.storage(), weights.layout());
  NDArray x = floatArray({2, 3}, kX);
  InferenceFunctionInputs inputs;
  inputs.insert(x, "x");
  InferenceFunctionMutableViews views;
  views.insert(shared.mutableRawView(), "y");
  EXPECT_EQ(errorText([&] { (void)g.run(inputs, {}, std::move(views)); }),
            "y is backed by read-only storage and cannot be written");
  EXPECT_EQ(floatsIn(inferenceView(weights)), (std::vector<float>{0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f}));
}

} // namespace

namespace {

TEST(InferenceFunction, AnEncodingFunctionGetsTheCallersStreamOrTheStatesCachedOne) {
  Loaded loaded;
  const InferenceFunction e = loaded.load("e");
  NDArray x = floatArray({2, 3}, kX), y = floatArray({2, 3}, std::vector<float>(6, 0));
  NDArray r = floatArray({2, 3}, std::vector<float>(6, 0));
  InferenceFunctionInputs inputs;
  inputs.insert(x, "x");

  // unsafeEncode needs a view for every output.
  InferenceFunctionMutableViews onlyY;
  onlyY.insert(y, "y");
  EXPECT_EQ(errorText([&] { e.unsafeEncode(inputs, {}, std::move(onlyY), ComputeStream::create()); }),
            "unsafeEncode must be provided output views for each output. Missing view for r.");

  InferenceFunctionMutableViews views;
  views.insert(y, "y");
  views.insert(r, "r");
  e.unsafeEncode(inputs, {}, std::move(views), ComputeStream::create());
  EXPECT_EQ(floatsIn(inferenceView(y)), (std::vector<float>{2, 4, 6, 8, 10, 12}));
  EXPECT_EQ(floatsIn(inferenceView(r)), std::vector<float>(6, 1));

  // Without a stream of the caller's, run gives the state a stream once and
  // keeps it for the state's later calls.
  (void)e.run(inputs);
  InferenceFunctionState state = e.statePool()->take();
  const std::shared_ptr<ComputeStream> cached = state.cachedComputeStream();
  ASSERT_TRUE(cached);
  e.statePool()->giveBack(std::move(state));
  (void)e.run(inputs);
  state = e.statePool()->take();
  EXPECT_EQ(state.cachedComputeStream(), cached);
  e.statePool()->giveBack(std::move(state));
}

} // namespace
