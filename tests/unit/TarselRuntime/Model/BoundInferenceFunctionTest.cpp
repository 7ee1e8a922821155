#include "TarselRuntime/Model/BoundInferenceFunction.h"

#include "TarselRuntime/Kernel/IntermediateViews.h"
#include "TarselRuntime/Model/AIModel.h"
#include "TarselRuntime/Model/IOResolver.h"
#include "TarselRuntime/Model/StateReturningError.h"
#include "TarselRuntime/Support/TarselError.h"
#include "tests/unit/TarselRuntime/InferenceTestModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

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

/// The text of the error a StateReturningError carries.
std::string carriedText(const StateReturningError &error) { return error.what(); }

TEST(BoundInferenceFunction, ProvidersLeftOutGiveAllocatedStaticValuesAndEveryRunRefreshesReturnOutputs) {
  Loaded loaded;
  BoundInferenceFunction bound = loaded.state("f").bindValues();
  EXPECT_FALSE(bound.output("r"));
  EXPECT_FALSE(bound.output("nope"));
  EXPECT_FALSE(bound.input("nope"));

  std::optional<InferenceValue::MutableView> x = bound.input("x");
  ASSERT_TRUE(x);
  const std::vector<float> values = {1, 2, 3, 4, 5, 6};
  std::memcpy(x->ndArray()->_start(), values.data(), sizeof(float) * values.size());
  // The runtime's allocations are not cleared: start the state at zero.
  const BoundInferenceFunction::NamedSlots outputs = bound.mutableOutputs();
  EXPECT_EQ(std::vector<std::string>(outputs.names.begin(), outputs.names.end()),
            (std::vector<std::string>{"s", "y", "r"}));
  ASSERT_TRUE(outputs.values[0]);
  const std::vector<float> zeros(6, 0);
  std::memcpy(InferenceValue::MutableView::borrowing(*outputs.values[0]).ndArray()->_start(), zeros.data(),
              sizeof(float) * zeros.size());
  bound.run();
  EXPECT_EQ(floatsIn(*bound.output("r")), std::vector<float>(6, 1));
  EXPECT_EQ(floatsIn(*bound.output("y")), (std::vector<float>{2, 4, 6, 8, 10, 12}));

  bound.run();
  EXPECT_EQ(floatsIn(*bound.output("r")), std::vector<float>(6, 2));
  // The state has accumulated both runs.
  EXPECT_EQ(floatsIn(*bound.output("s")), (std::vector<float>{2, 4, 6, 8, 10, 12}));

  // After unbinding, the state binds again.
  BoundInferenceFunction again = std::move(bound).unbind().bindValues();
  again.run();
  EXPECT_EQ(floatsIn(*again.output("r")), std::vector<float>(6, 3));
}

TEST(BoundInferenceFunction, ProviderAndResolutionFailuresHandTheStateBack) {
  Loaded loaded;
  const InferenceValueProvider refusing = [](const std::string &name, const InferenceValue::Descriptor &)
      -> std::optional<InferenceValue> { throw TarselError::invalidValue("no value for " + name); };
  struct Case {
    std::string function;
    InferenceValueProvider inputs;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"f", refusing, "no value for x"},
      // A dynamic input cannot be allocated.
      {"h", {}, "x"},
  };
  for (const Case &c : cases) {
    try {
      (void)loaded.state(c.function).bindValues(c.inputs);
      ADD_FAILURE() << c.function << " bound";
    } catch (const StateReturningError &error) {
      EXPECT_EQ(carriedText(error), c.expected);
      std::optional<InferenceFunctionState> state = error.takeState();
      ASSERT_TRUE(state);
      EXPECT_EQ(state->descriptor().name(), c.function);
    }
  }
}

TEST(BoundInferenceFunction, ValuesThatNeedCopiesAreRefusedWhenCopiesAreForbidden) {
  Loaded loaded;
  std::vector<float> buffer = {1, 4, 2, 5, 3, 6};
  const int64_t shape[] = {2, 3}, strides[] = {1, 2};
  const NDArrayView<float> transposed(std::span<const float>(buffer), shape, strides);
  NDArray dense = floatArray({2, 3}, buffer), state = floatArray({2, 3}, buffer), r = floatArray({2, 3}, buffer);

  struct Case {
    bool transposedInput;
    bool returnView;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {true, false, "x did not meet all expectations and copies were explicitly forbidden"},
      {false, true,
       "Output backing was provided for return intent output r, which then requires copy, but implicit copies were "
       "disabled."},
  };
  for (const Case &c : cases) {
    InferenceFunctionInputs inputs;
    if (c.transposedInput)
      inputs.insert(transposed, "x");
    else
      inputs.insert(dense, "x");
    InferenceFunctionMutableViews views;
    views.insert(state, "s");
    if (c.returnView)
      views.insert(r, "r");
    IOResolver resolver(inputs.operands, views.operands, loaded.state("f"), nullptr,
                        InferenceOptions{.forbidImplicitCopies = true});
    resolver.resolveInputs();
    resolver.resolveOutputs();
    try {
      (void)std::move(resolver.state())
          .bind(std::move(resolver.inputOperands()), std::move(resolver.outputOperands()), nullptr,
                resolver.options());
      ADD_FAILURE() << c.expected;
    } catch (const StateReturningError &error) {
      EXPECT_EQ(carriedText(error), c.expected);
      EXPECT_TRUE(error.takeState());
    }
  }
}

TEST(BoundInferenceFunction, OnlyTheInputThatNeedsACopyIsCopiedBeforeEachRun) {
  Loaded loaded;
  std::vector<float> buffer = {1, 4, 2, 5, 3, 6};
  const int64_t shape[] = {2, 3}, strides[] = {1, 2};
  const NDArrayView<float> transposed(std::span<const float>(buffer), shape, strides);
  NDArray s = floatArray({2, 3}, std::vector<float>(6, 0));
  InferenceFunctionInputs inputs;
  inputs.insert(transposed, "x");
  InferenceFunctionMutableViews views;
  views.insert(s, "s");
  IOResolver resolver(inputs.operands, views.operands, loaded.state("f"), nullptr, InferenceOptions{});
  resolver.resolveInputs();
  resolver.resolveOutputs();
  BoundInferenceFunction bound = std::move(resolver.state())
                                     .bind(std::move(resolver.inputOperands()), std::move(resolver.outputOperands()),
                                           nullptr, resolver.options());
  EXPECT_TRUE(bound.requiresInputCopies());
  EXPECT_FALSE(bound.requiresOutputCopies());
  bound.run();
  EXPECT_EQ(floatsIn(*bound.output("y")), (std::vector<float>{2, 4, 6, 8, 10, 12}));
  // The caller writes new values into its own array; the next run copies them.
  buffer[0] = 10;
  bound.run();
  EXPECT_EQ(floatsIn(*bound.output("y"))[0], 20);
  EXPECT_EQ(floatsIn(inferenceView(s)), (std::vector<float>{11, 4, 6, 8, 10, 12}));
}

} // namespace

namespace {

/// What one intermediate-logger callback received.
struct LoggedCall {
  Intermediate::Kind kind;
  std::vector<std::pair<std::string, uint32_t>> identifiers; // sorted by position
  std::map<std::string, std::string> metadata;
};

struct RecordingLogger {
  std::shared_ptr<std::vector<LoggedCall>> calls = std::make_shared<std::vector<LoggedCall>>();

  IntermediateLogger logger(IntermediateLogger::Configuration configuration) const {
    return IntermediateLogger(true, std::move(configuration),
                              [calls = calls](const Intermediate::Views &views, const TarselCommon::CompileIdentifiers &,
                                              const std::vector<Intermediate::LogMessage> &messages) {
                                LoggedCall call{views.kind(), {}, {}};
                                for (const Intermediate::Identifier &id : views.keys())
                                  call.identifiers.emplace_back(id.name.value_or(""), id.position);
                                std::sort(call.identifiers.begin(), call.identifiers.end(),
                                          [](const auto &a, const auto &b) { return a.second < b.second; });
                                for (const Intermediate::LogMessage &message : messages)
                                  if (const auto *metadata = std::get_if<Intermediate::LogMessage::Metadata>(&message.value))
                                    call.metadata = metadata->entries;
                                calls->push_back(std::move(call));
                              });
  }
};

const TarselCommon::CompileIdentifiers functionIds(100, UINT64_MAX);

TEST(BoundInferenceFunction, TheInputsAndOutputsOfACallGoToTheIntermediateLoggerUnderOneActivity) {
  InferenceTestKernels kernels;
  const AIModel model = inferenceTestModel();
  RecordingLogger recorder;
  Intermediate::Mask mask;
  mask.setAll(Intermediate::Kind::input);
  mask.setPositions({1}, Intermediate::Kind::output);
  const IntermediateLogger logger = recorder.logger(IntermediateLogger::Configuration({functionIds}, {{functionIds, mask}}));
  const InferenceFunction f = model.loadFunction("f", kernels.resolver(), {}, std::nullopt, logger).value();
  NDArray x = floatArray({2, 3}, std::vector<float>(6, 1)), s = floatArray({2, 3}, std::vector<float>(6, 0));
  InferenceFunctionInputs inputs;
  inputs.insert(x, "x");
  InferenceFunctionMutableViews states;
  states.insert(s, "s");
  (void)f.run(inputs, std::move(states));

  const std::vector<LoggedCall> calls = *recorder.calls;
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, Intermediate::Kind::input);
  EXPECT_EQ(calls[0].identifiers, (std::vector<std::pair<std::string, uint32_t>>{{"x", 0}}));
  EXPECT_EQ(calls[1].kind, Intermediate::Kind::output);
  // The mask lets only output position 1 through.
  EXPECT_EQ(calls[1].identifiers, (std::vector<std::pair<std::string, uint32_t>>{{"y", 1}}));
  EXPECT_EQ(calls[0].metadata.at("function_name"), "f");
  EXPECT_EQ(calls[0].metadata.at("activity_code"), "1");
  EXPECT_EQ(calls[0].metadata.at("package_path"), "unknown");
  EXPECT_EQ(calls[0].metadata, calls[1].metadata);
}

TEST(BoundInferenceFunction, NothingIsLoggedForAFunctionNotSelectedAndOutputsCopiedToViewsAreNotLogged) {
  InferenceTestKernels kernels;
  const AIModel model = inferenceTestModel();
  struct Case {
    IntermediateLogger::Configuration::OperationSet selected;
    bool returnView;
    std::vector<Intermediate::Kind> expected;
  };
  const std::vector<Case> cases = {
      {{}, false, {}},
      {{functionIds}, true, {Intermediate::Kind::input}},
  };
  for (const Case &c : cases) {
    RecordingLogger recorder;
    const InferenceFunction f =
        model.loadFunction("f", kernels.resolver(), {}, std::nullopt, recorder.logger({c.selected, {}})).value();
    NDArray x = floatArray({2, 3}, std::vector<float>(6, 1)), s = floatArray({2, 3}, std::vector<float>(6, 0));
    NDArray r = floatArray({2, 3}, std::vector<float>(6, 0));
    InferenceFunctionInputs inputs;
    inputs.insert(x, "x");
    InferenceFunctionMutableViews states, views;
    states.insert(s, "s");
    if (c.returnView)
      views.insert(r, "r");
    (void)f.run(inputs, std::move(states), std::move(views));
    std::vector<Intermediate::Kind> kinds;
    for (const LoggedCall &call : *recorder.calls)
      kinds.push_back(call.kind);
    EXPECT_EQ(kinds, c.expected);
  }
}

} // namespace
