#include "TarselRuntime/Model/InferenceFunctionState.h"

#include "TarselRuntime/Model/AIModel.h"
#include "TarselRuntime/Program/InferenceError.h"
#include "tests/unit/TarselRuntime/InferenceTestModel.h"

#include <gtest/gtest.h>

using namespace TarselRuntime;
using namespace TarselRuntimeTests;

namespace {

using Shapes = std::vector<std::vector<int64_t>>;

struct Loaded {
  InferenceTestKernels kernels;
  AIModel model = inferenceTestModel();
  InferenceFunction h = model.loadFunction("h", kernels.resolver()).value();

  void call(int64_t rows) {
    const std::map<std::string, NDArray> inputs = {
        {"x", floatArray({rows, 3}, std::vector<float>(static_cast<std::size_t>(rows * 3), 1))}};
    (void)h.run(inputs);
  }
  const ExecutableState *idleState() {
    InferenceFunctionState state = h.statePool()->take();
    const ExecutableState *executableState = state.executableState().get();
    h.statePool()->giveBack(std::move(state));
    return executableState;
  }
};

TEST(InferenceFunctionState, ReshapesOnlyWhenAnInputShapeChanges) {
  Loaded loaded;
  for (const int64_t rows : {1, 2, 2, 1})
    loaded.call(rows);
  EXPECT_EQ(loaded.kernels.reshapes(), (Shapes{{1, 3}, {2, 3}, {1, 3}}));
}

TEST(InferenceFunctionState, AFailedReshapeIsRunAgainByTheNextCallWithTheSameShape) {
  Loaded loaded;
  const ExecutableState *state = loaded.idleState();
  loaded.kernels.failReshape = true;
  EXPECT_THROW(loaded.call(3), InferenceError);
  EXPECT_EQ(loaded.idleState(), state);
  loaded.kernels.failReshape = false;
  loaded.call(3);
  EXPECT_EQ(loaded.kernels.reshapes(), (Shapes{{3, 3}}));
}

TEST(InferenceFunctionState, APrepareFailureReachesTheCallerAndTheStateGoesBack) {
  Loaded loaded;
  const ExecutableState *state = loaded.idleState();
  loaded.kernels.failPrepare = true;
  try {
    loaded.call(1);
    ADD_FAILURE() << "prepare did not fail";
  } catch (const InferenceError &error) {
    EXPECT_NE(std::string(error.what()).find("prepare refused"), std::string::npos) << error.what();
  }
  EXPECT_EQ(loaded.idleState(), state);
  loaded.kernels.failPrepare = false;
  loaded.call(1);
}

TEST(InferenceFunctionState, ReshapeForDescriptorsIgnoresUnknownNamesAndSkipsKnownTypes) {
  Loaded loaded;
  InferenceFunctionState state = loaded.model.loadFunctionState("h", loaded.kernels.resolver()).value();
  state.reshape({});
  EXPECT_EQ(state.currentOperandTypes().size(), 1u);
  EXPECT_FALSE(state.currentOperandTypes()[0]);

  const InferenceValue::Descriptor two(NDArrayDescriptor(ScalarType::float32, {2, 3}));
  state.reshape({{"x", two}, {"nope", two}});
  state.reshape({{"x", two}});
  EXPECT_EQ(loaded.kernels.reshapes(), (Shapes{{2, 3}}));
  ASSERT_TRUE(state.currentOperandTypes()[0]);
  EXPECT_EQ(*state.currentOperandTypes()[0], two.operandType());

  // A failing reshape keeps the types it last succeeded with.
  loaded.kernels.failReshape = true;
  const InferenceValue::Descriptor four(NDArrayDescriptor(ScalarType::float32, {4, 3}));
  EXPECT_THROW(state.reshape({{"x", four}}), InferenceError);
  EXPECT_EQ(*state.currentOperandTypes()[0], two.operandType());
}

TEST(InferenceFunctionState, AFunctionWithoutReshapeNeverReshapes) {
  Loaded loaded;
  InferenceFunctionState state = loaded.model.loadFunctionState("g", loaded.kernels.resolver()).value();
  state.reshape({{"x", InferenceValue::Descriptor(NDArrayDescriptor(ScalarType::float32, {2, 3}))}});
  EXPECT_TRUE(state.currentOperandTypes().empty());
}

} // namespace
