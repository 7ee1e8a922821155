#include "TarselRuntime/Model/IOResolver.h"

#include "TarselRuntime/Model/AIModel.h"
#include "TarselRuntime/Model/StateReturningError.h"
#include "TarselRuntime/Support/TarselError.h"
#include "tests/unit/TarselRuntime/InferenceTestModel.h"

#include <gtest/gtest.h>

using namespace TarselRuntime;
using namespace TarselRuntimeTests;

namespace {

struct Loaded {
  InferenceTestKernels kernels;
  AIModel model = inferenceTestModel();
  InferenceFunctionState state(const std::string &name) {
    return model.loadFunctionState(name, kernels.resolver()).value();
  }
};

std::string errorText(const std::function<void()> &body) {
  try {
    body();
  } catch (const TarselError &error) {
    return std::string(TarselError::description(error.kind())) + ": " + error.what();
  } catch (const std::exception &error) {
    return error.what();
  }
  return "no error";
}

TEST(IOResolver, AnUndeclaredNameHandsTheStateBackWithTheError) {
  Loaded loaded;
  NDArray x = floatArray({2, 3}, std::vector<float>(6, 1));
  InferenceFunctionInputs inputs;
  inputs.insert(x, "x");
  InferenceFunctionMutableViews outputs;
  outputs.insert(x, "bar");
  try {
    IOResolver resolver(inputs.operands, outputs.operands, loaded.state("g"), nullptr, InferenceOptions{});
    ADD_FAILURE() << "an undeclared output was accepted";
  } catch (const StateReturningError &error) {
    EXPECT_STREQ(error.what(), "bar is not a declared output of this function.");
    std::optional<InferenceFunctionState> state = error.takeState();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->descriptor().name(), "g");
    EXPECT_FALSE(error.takeState());
  }
}

TEST(IOResolver, MissingValuesAreRefusedByNameWhereTheyMayNotBeAllocated) {
  Loaded loaded;
  NDArray x = floatArray({2, 3}, std::vector<float>(6, 1));
  struct Case {
    std::string function;
    bool withInput;
    bool providers;
    bool forbidAllocations;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"f", false, false, false, "Missing value: x"},
      // An inout result is never allocated on the map path.
      {"f", true, false, false, "Missing value: s"},
      {"g", true, false, true, "Missing value: y"},
      {"f", false, true, true, "Missing value: x"},
      {"k", true, false, false,
       "Invalid value: Output y had no value provided, no resolved static type info, and also the function k does "
       "not support type inference?"},
  };
  for (const Case &c : cases) {
    const InferenceOptions options{.forbidImplicitIOAllocations = c.forbidAllocations};
    InferenceFunctionInputs inputs;
    if (c.withInput)
      inputs.insert(x, "x");
    std::optional<IOResolver> resolver;
    if (c.providers)
      resolver.emplace(loaded.state(c.function), options, nullptr, nullptr);
    else
      resolver.emplace(inputs.operands, InferenceNameMap<Operand>{}, loaded.state(c.function), nullptr, options);
    EXPECT_EQ(errorText([&] {
                resolver->resolveInputs();
                resolver->resolveOutputs();
              }),
              c.expected)
        << c.function;
  }
}

TEST(IOResolver, OutputsAreAllocatedDenselyFromThePoolAndReturnOutputsAreLeftToTheKernel) {
  Loaded loaded;
  const std::shared_ptr<NDArrayPool> pool = NDArrayPool::make();
  IOResolver resolver(loaded.state("f"), InferenceOptions{.ndArrayPool = pool}, nullptr, nullptr);
  resolver.resolveInputs();
  resolver.resolveOutputs();
  const std::vector<Register> &outputs = resolver.outputOperands();
  ASSERT_EQ(outputs.size(), 3u);
  for (std::size_t k : {0u, 1u}) {
    ASSERT_TRUE(outputs[k]) << k;
    const auto &array = std::get<SharedNDArray>(outputs[k]->getIf<Operand::Kind::ndArray>()->backing);
    EXPECT_TRUE(array.storage().box()->hasDeallocationHook()) << k;
    EXPECT_EQ(std::vector<int64_t>(array.shape().begin(), array.shape().end()), (std::vector<int64_t>{2, 3}));
  }
  EXPECT_FALSE(outputs[2]);
}

TEST(IOResolver, TypeInferenceGivesTheShapeOfEveryDynamicOutput) {
  Loaded loaded;
  NDArray x = floatArray({5, 3}, std::vector<float>(15, 1));
  InferenceFunctionInputs inputs;
  inputs.insert(x, "x");
  IOResolver resolver(inputs.operands, {}, loaded.state("g"), nullptr, InferenceOptions{});
  resolver.resolveInputs();
  const InferenceValue::Descriptor inferred = resolver.inferredOutputDescriptor(0);
  ASSERT_TRUE(inferred.ndArray());
  EXPECT_EQ(inferred.ndArray()->scalarType(), ScalarType::float32);
  EXPECT_EQ(inferred.ndArray()->shape(), (std::vector<int64_t>{5, 3}));
  resolver.resolveOutputs();
  ASSERT_TRUE(resolver.outputOperands()[0]);
  EXPECT_EQ(shapeOf(InferenceValue::View::borrowing(*resolver.outputOperands()[0])), (std::vector<int64_t>{5, 3}));
}

} // namespace
