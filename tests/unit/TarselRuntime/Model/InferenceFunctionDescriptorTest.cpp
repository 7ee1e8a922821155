#include "TarselRuntime/Model/InferenceFunctionDescriptor.h"
#include "tests/unit/TarselRuntime/CapturedLog.h"

#include "TarselRuntime/Program/ProgramFileError.h"
#include "TarselRuntime/Support/Log.h"
#include "TarselRuntime/Support/TarselError.h"
#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using TarselRuntime::ArgumentIntent;
using TarselRuntime::ImageDescriptor;
using TarselRuntime::InferenceFunctionDescriptor;
using TarselRuntime::InferenceValue;
using TarselRuntime::Log;
using TarselRuntime::NDArrayDescriptor;
using TarselRuntime::ScalarType;
using TarselRuntime::TarselError;
using TarselRuntime::Zulk::Executable;
using TarselRuntime::Zulk::Program;
using TarselTestSupport::OperationSpec;
using TarselTestSupport::OutputIntent;
using TarselTestSupport::ProgramFileBuilder;
using TarselTestSupport::RegionSpec;
using TarselRuntimeTests::malformedText;
using TarselRuntimeTests::programFromBuiltFile;

namespace {

using Names = std::vector<std::string>;

/// Builds a program with one function "f" (or a model declaration naming
/// it) whose signature and name lists the test chooses.
struct FunctionBuilder {
  ProgramFileBuilder b;
  uint32_t f32 = b.addScalarType(ScalarType::float32);
  uint32_t i8 = b.addScalarType(ScalarType::int8);

  uint32_t array(std::vector<int64_t> shape, uint32_t element = UINT32_MAX) {
    return b.addNDArrayType({.elementType = element == UINT32_MAX ? f32 : element,
                             .shape = std::move(shape)});
  }
  uint32_t names(const Names &list) {
    std::vector<uint32_t> elements;
    for (const std::string &name : list)
      elements.push_back(b.addStringAttr(name));
    return b.addCompositeAttr(elements);
  }

  std::optional<Names> inputs;
  std::optional<Names> outputs;
  std::vector<uint32_t> inputTypes;
  std::vector<uint32_t> resultTypes;
  std::vector<OutputIntent> intents;
  std::string symbolName = "f";
  std::optional<std::string> declaredAs;

  Program build() {
    std::vector<std::pair<std::string, uint32_t>> entries;
    if (inputs)
      entries.emplace_back("inputs", names(*inputs));
    if (outputs)
      entries.emplace_back("outputs", names(*outputs));
    const uint32_t symbol = b.addSymbol({.name = symbolName,
                                         .inputTypes = inputTypes,
                                         .resultTypes = resultTypes,
                                         .outputIntents = intents,
                                         .attributes = b.addDictionaryAttr(entries)});
    const uint32_t function = b.addFunction(
        {.symbol = symbol, .regions = {RegionSpec{.operations = {OperationSpec::move(0, 1)}}}});
    if (declaredAs)
      b.addFunctionGroup(*declaredAs, {function});
    return programFromBuiltFile(b.build());
  }
};

InferenceFunctionDescriptor describe(const Program &program, const std::string &name = "f") {
  std::optional<Executable> executable = Executable::named(program, name);
  if (!executable)
    throw std::runtime_error("no function " + name);
  return InferenceFunctionDescriptor(*executable);
}

NDArrayDescriptor floats(std::vector<int64_t> shape) {
  return NDArrayDescriptor(ScalarType::float32, std::move(shape));
}

using TarselRuntimeTests::CapturedLog;

TEST(InferenceFunctionDescriptor, HiddenContextAndStreamArgumentsAreNotInputs) {
  FunctionBuilder f;
  const uint32_t x = f.array({2, 3}), y = f.array({4}), z = f.array({-1});
  f.inputTypes = {f.b.addContextType({}), f.b.addComputeStreamType(), x, y, z};
  f.inputs = Names{"ctx", "stream", "x", "y", "z"};
  const InferenceFunctionDescriptor d = describe(f.build());

  EXPECT_EQ(d.inputNames(), (Names{"x", "y", "z"}));
  EXPECT_EQ(d.inputCount(), 3);
  ASSERT_EQ(d.inputTypes().size(), 3u);
  EXPECT_EQ(d.inputTypes()[0], InferenceValue::Descriptor(floats({2, 3})));
  EXPECT_EQ(d.inputTypes()[2], InferenceValue::Descriptor(floats({-1})));
  ASSERT_NE(d.inputDescriptor("y"), nullptr);
  EXPECT_EQ(*d.inputDescriptor("y"), InferenceValue::Descriptor(floats({4})));
  EXPECT_EQ(d.inputDescriptor("ctx"), nullptr);
}

TEST(InferenceFunctionDescriptor, OnlyALeadingContextHidesArguments) {
  FunctionBuilder f;
  f.inputTypes = {f.array({1}), f.array({2})};
  f.inputs = Names{"a", "b"};
  EXPECT_EQ(describe(f.build()).inputNames(), (Names{"a", "b"}));

  // A compute stream that does not follow a context is an ordinary
  // argument, and not one an inference function can take.
  FunctionBuilder g;
  g.inputTypes = {g.array({1}), g.b.addComputeStreamType()};
  g.inputs = Names{"a", "stream"};
  const Program program = g.build();
  CapturedLog log;
  try {
    describe(program);
    ADD_FAILURE() << "the stream argument was accepted";
  } catch (const TarselError &error) {
    EXPECT_EQ(error.kind(), TarselError::Kind::unsupported);
    EXPECT_EQ(std::string(error.what()),
              "Cannot convert operand of type computeStream to ValueDescriptor");
  }
  EXPECT_EQ(log.lines(),
            Names{"QUIB [error]: Cannot convert operand of type computeStream to ValueDescriptor"});
}

TEST(InferenceFunctionDescriptor, InoutResultsAreStatesAndTheRestOutputs) {
  FunctionBuilder f;
  const uint32_t y = f.array({2}), cache = f.array({8, 4});
  f.resultTypes = {y, cache};
  f.outputs = Names{"y", "cache"};
  f.intents = {OutputIntent::out, OutputIntent::inout};
  const InferenceFunctionDescriptor d = describe(f.build());

  EXPECT_EQ(d.outputNames(), Names{"y"});
  EXPECT_EQ(d.stateNames(), Names{"cache"});
  EXPECT_EQ(d.fullOutputNames(), (Names{"y", "cache"}));
  EXPECT_EQ(d.outputCount(), 1);
  ASSERT_NE(d.outputDescriptor("cache"), nullptr);
  EXPECT_EQ(*d.outputDescriptor("cache"), InferenceValue::Descriptor(floats({8, 4})));
  EXPECT_EQ(d.stateDescriptor("cache"), d.outputDescriptor("cache"));
  EXPECT_EQ(d.stateDescriptor("y"), nullptr);
  EXPECT_EQ(d.inputDescriptor("y"), nullptr);
  EXPECT_EQ(d.outputDescriptor("nothing"), nullptr);
}

TEST(InferenceFunctionDescriptor, OutputIntentsAreReadAtTheFullResultPosition) {
  // A state precedes the output: the output's intent lies at result 1.
  FunctionBuilder f;
  f.resultTypes = {f.array({4}), f.array({2})};
  f.outputs = Names{"cache", "y"};
  f.intents = {OutputIntent::inout, OutputIntent::return_};
  const InferenceFunctionDescriptor d = describe(f.build());

  EXPECT_EQ(d.outputIntent("y"), ArgumentIntent::return_);
  EXPECT_EQ(d.outputIntent("cache"), std::nullopt) << "a state is not an output";
  EXPECT_EQ(d.outputIntent("nothing"), std::nullopt);
  EXPECT_EQ(d.outputIntent(int64_t{0}), ArgumentIntent::inout);
  EXPECT_EQ(d.outputIntent(int64_t{1}), ArgumentIntent::return_);
  EXPECT_EQ(d.outputIntent(int64_t{2}), std::nullopt);
  EXPECT_EQ(d.outputIntent(int64_t{-1}), std::nullopt);
}

TEST(InferenceFunctionDescriptor, ResultsWithoutRecordedIntentsAreOutputs) {
  FunctionBuilder f;
  f.resultTypes = {f.array({1}), f.array({2})};
  f.outputs = Names{"a", "b"};
  const InferenceFunctionDescriptor d = describe(f.build());
  EXPECT_EQ(d.outputNames(), (Names{"a", "b"}));
  EXPECT_TRUE(d.stateNames().empty());
  EXPECT_EQ(d.outputIntent("a"), std::nullopt);
}

TEST(InferenceFunctionDescriptor, AFunctionWithoutNameListsHasNoNamedValues) {
  FunctionBuilder f;
  f.inputTypes = {f.array({1})};
  f.resultTypes = {f.array({1}), f.array({2})};
  f.intents = {OutputIntent::out, OutputIntent::inout};
  const InferenceFunctionDescriptor d = describe(f.build());
  EXPECT_TRUE(d.inputNames().empty());
  EXPECT_TRUE(d.outputNames().empty());
  EXPECT_TRUE(d.stateNames().empty());
  EXPECT_EQ(d.outputCount(), 0);
  // The types are still described.
  EXPECT_EQ(d.fullOutputTypes().size(), 2u);
}

TEST(InferenceFunctionDescriptor, TheFirstOfDuplicateNamesWins) {
  FunctionBuilder f;
  f.inputTypes = {f.array({1}), f.array({2})};
  f.inputs = Names{"x", "x"};
  f.resultTypes = {f.array({3}), f.array({4})};
  f.outputs = Names{"y", "y"};
  const InferenceFunctionDescriptor d = describe(f.build());
  EXPECT_EQ(*d.inputDescriptor("x"), InferenceValue::Descriptor(floats({1})));
  EXPECT_EQ(*d.outputDescriptor("y"), InferenceValue::Descriptor(floats({3})));
}

TEST(InferenceFunctionDescriptor, ImagesAndArraysOfAnyElementTypeAreDescribed) {
  FunctionBuilder f;
  f.inputTypes = {f.b.addImageType({.height = 480, .width = 640, .fourCC = 32}),
                  f.array({5}, f.i8)};
  f.inputs = Names{"img", "bytes"};
  const InferenceFunctionDescriptor d = describe(f.build());
  EXPECT_EQ(*d.inputDescriptor("img"), InferenceValue::Descriptor(ImageDescriptor(480, 640, 32)));
  EXPECT_EQ(*d.inputDescriptor("bytes"),
            InferenceValue::Descriptor(NDArrayDescriptor(ScalarType::int8, {5})));
}

TEST(InferenceFunctionDescriptor, NameAndAttributesComeFromTheValueInferenceSymbol) {
  FunctionBuilder f;
  f.symbolName = "f_impl";
  f.declaredAs = "model";
  f.inputTypes = {f.array({1})};
  f.inputs = Names{"x"};
  const InferenceFunctionDescriptor d = describe(f.build(), "model");
  EXPECT_EQ(d.name(), "f_impl");
  std::optional<TarselRuntime::Attribute> inputs = d.attributes().attribute("inputs");
  ASSERT_TRUE(inputs);
  EXPECT_EQ(inputs->compositeValue()->count(), 1);
}

TEST(InferenceFunctionDescriptor, MalformedFunctionsAreRefused) {
  struct Case {
    const char *what;
    void (*setUp)(FunctionBuilder &);
    std::string message;
  };
  const Case cases[] = {
      {"intent code beyond the last intent",
       [](FunctionBuilder &f) {
         f.resultTypes = {f.array({1})};
         f.outputs = Names{"y"};
         f.intents = {static_cast<OutputIntent>(6)};
       },
       "Corrupted program file: output intent 0 of function f has the code 6, which names no "
       "intent."},
      {"fewer intents than results",
       [](FunctionBuilder &f) {
         f.resultTypes = {f.array({1}), f.array({2})};
         f.outputs = Names{"y", "z"};
         f.intents = {OutputIntent::out};
       },
       "Corrupted program file: function f records 1 output intents for 2 results."},
      {"more output names than results",
       [](FunctionBuilder &f) {
         f.resultTypes = {f.array({1})};
         f.outputs = Names{"y", "z"};
         f.intents = {OutputIntent::out};
       },
       "Corrupted program file: function f names 2 outputs but has 1."},
      {"fewer input names than arguments",
       [](FunctionBuilder &f) {
         f.inputTypes = {f.array({1}), f.array({2})};
         f.inputs = Names{"x"};
       },
       "Corrupted program file: function f names 1 inputs but has 2."},
      {"input list shorter than the hidden arguments",
       [](FunctionBuilder &f) {
         f.inputTypes = {f.b.addContextType({}), f.b.addComputeStreamType()};
         f.inputs = Names{"ctx"};
       },
       "Attribute 'inputs' has 1 elements; cannot read from position 2"},
  };
  for (const Case &c : cases) {
    FunctionBuilder f;
    c.setUp(f);
    const Program program = f.build();
    EXPECT_EQ(malformedText([&] { describe(program); }), c.message) << c.what;
  }
}

TEST(InferenceFunctionDescriptor, ScalarResultsCannotBeDescribed) {
  FunctionBuilder f;
  f.resultTypes = {f.f32};
  f.outputs = Names{"y"};
  const Program program = f.build();
  CapturedLog log;
  EXPECT_EQ(TarselRuntimeTests::errorText([&] { describe(program); }),
            "Cannot convert operand of type scalar<float32> to ValueDescriptor");
  EXPECT_EQ(log.lines(),
            Names{"QUIB [error]: Cannot convert operand of type scalar<float32> to ValueDescriptor"});
}

TEST(InferenceFunctionDescriptor, CopiesAnswerLikeTheOriginal) {
  FunctionBuilder f;
  f.inputTypes = {f.array({1})};
  f.inputs = Names{"x"};
  std::optional<InferenceFunctionDescriptor> copy;
  {
    const Program program = f.build();
    const InferenceFunctionDescriptor original = describe(program);
    copy = original;
  }
  // The copy keeps the program and its lists after the original is gone.
  EXPECT_EQ(copy->inputNames(), Names{"x"});
  EXPECT_EQ(copy->name(), "f");
  EXPECT_TRUE(copy->attributes().attribute("inputs"));
}

} // namespace
