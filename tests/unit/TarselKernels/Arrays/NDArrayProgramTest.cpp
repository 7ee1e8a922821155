// The array built-ins inside loaded programs: a program file mapped
// read-only from disk, its functions run through the model layer.

#include "tests/unit/TarselKernels/KernelTestSupport.h"

#include "TarselRuntime/Model/AIModel.h"
#include "TarselRuntime/Model/InferenceFunction.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace KernelTests;
using TarselTestSupport::OperationSpec;
using TarselTestSupport::OutputIntent;
using TarselTestSupport::SymbolKind;

std::vector<uint8_t> int32Bytes(std::initializer_list<int32_t> values) {
  std::vector<uint8_t> bytes(values.size() * sizeof(int32_t));
  std::memcpy(bytes.data(), values.begin(), bytes.size());
  return bytes;
}

/// A program whose function "main" () -> (y: int32 [3]) runs `operations`
/// over registers y = 0, 1, 2, 3, with data segment 0 holding 1, 2, 3 and
/// segment 1 holding 7, 8, 9; `build` records the kernel symbols alloc_const,
/// copy, get_type (value) and get_type (type inference) for `body`.
struct ConstantProgram {
  uint32_t constant = 0, copy = 0, getType = 0, getTypeInference = 0;

  TarselTestSupport::BuiltFile build(const std::function<std::vector<OperationSpec>(const ConstantProgram &)> &body) {
    KernelProgramBuilder p;
    p.b.addDataSegment(int32Bytes({1, 2, 3}));
    p.b.addDataSegment(int32Bytes({7, 8, 9}));
    const uint32_t i32 = p.array(ScalarType::int32, {3});
    const uint32_t segment = p.scalar(ScalarType::uint8);
    constant = p.symbol("_MVNDArray.alloc_const", {segment}, {i32});
    copy = p.symbol("_MVNDArray.copy", {i32}, {i32});
    getType = p.symbol("_MVNDArray.get_type", {i32}, {p.meta(i32)});
    getTypeInference = p.symbol("_MTNDArray.get_type", {i32}, {p.meta(i32)});
    const uint32_t names = p.b.addDictionaryAttr(
        {{"inputs", p.b.addCompositeAttr({})}, {"outputs", p.b.addCompositeAttr({p.b.addStringAttr("y")})}});
    const uint32_t main = p.b.addSymbol({.kind = SymbolKind::function,
                                         .name = "main",
                                         .resultTypes = {i32},
                                         .outputIntents = {OutputIntent::return_},
                                         .attributes = names});
    p.b.addFunction({.symbol = main,
                     .registerCounts = std::vector<uint32_t>{4},
                     .regions = {{.operations = body(*this)}},
                     .publicName = "main"});
    return p.b.build();
  }
};

/// The program built with `body`, written to disk and loaded from there.
struct LoadedModel {
  TarselTestSupport::TemporaryDirectory directory;
  TarselRuntime::AIModel model;

  explicit LoadedModel(const std::function<std::vector<OperationSpec>(const ConstantProgram &)> &body)
      : model(directory.write("main.zulk", ConstantProgram().build(body))) {}

  /// Loads "main", runs it without inputs and returns its output y.
  std::optional<TarselRuntime::InferenceValue> runMain() const {
    TarselRuntime::InferenceFunctionOutputs outputs =
        model.loadFunction("main").value().run(TarselRuntime::InferenceFunctionInputs{});
    return outputs.remove("y");
  }
};

std::vector<int32_t> int32sIn(const TarselRuntime::InferenceValue &value) {
  const TarselRuntime::NDArrayRawView view = *value.view().ndArray();
  std::vector<int32_t> out(std::size_t(view.scalarCount()));
  std::memcpy(out.data(), view.bytes().data(), out.size() * sizeof(int32_t));
  return out;
}

std::vector<int32_t> segmentValues(const TarselRuntime::AIModel &model, int64_t segment) {
  const TarselRuntime::SharedBytes bytes = model.program().dataSegment(segment);
  std::vector<int32_t> out(std::size_t(bytes.count()) / sizeof(int32_t));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(int32_t));
  return out;
}

TEST(NDArrayProgramTest, AConstantOverTheReadOnlyMappingIsWrittenAsACopy) {
  // Loaded from disk, the program's bytes are a read-only mapping: a write
  // into them would end the process.
  const LoadedModel loaded([](const ConstantProgram &s) {
    return std::vector<OperationSpec>{
        OperationSpec::loadDS(0, 0, 1),           OperationSpec::call(s.constant, {1}, {0}),
        OperationSpec::loadDS(1, 0, 2),           OperationSpec::call(s.constant, {2}, {3}),
        OperationSpec::call(s.copy, {3}, {0}),
    };
  });
  const std::optional<TarselRuntime::InferenceValue> y = loaded.runMain();
  ASSERT_TRUE(y);
  EXPECT_EQ(int32sIn(*y), (std::vector<int32_t>{7, 8, 9}));
  EXPECT_EQ(segmentValues(loaded.model, 0), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(segmentValues(loaded.model, 1), (std::vector<int32_t>{7, 8, 9}));
}

TEST(NDArrayProgramTest, ATypeInferenceSymbolOfGetTypeStopsLoading) {
  const LoadedModel loaded([](const ConstantProgram &s) {
    return std::vector<OperationSpec>{OperationSpec::loadDS(0, 0, 1), OperationSpec::call(s.constant, {1}, {0}),
                                      OperationSpec::call(s.getTypeInference, {0}, {2})};
  });
  try {
    loaded.model.loadFunction("main");
    ADD_FAILURE() << "the program loaded";
  } catch (const TarselRuntime::KernelError &error) {
    EXPECT_EQ(error.kernelName(), "NDArray.get_type");
    EXPECT_EQ(std::string(error.what()),
              "Kernel NDArray.get_type invoked with invalid parameters. NDArray.get_type does not support type inference");
  }
}

TEST(NDArrayProgramTest, TheValueSymbolOfGetTypeLoadsAndRuns) {
  const LoadedModel loaded([](const ConstantProgram &s) {
    return std::vector<OperationSpec>{OperationSpec::loadDS(0, 0, 1), OperationSpec::call(s.constant, {1}, {0}),
                                      OperationSpec::call(s.getType, {0}, {2})};
  });
  const std::optional<TarselRuntime::InferenceValue> y = loaded.runMain();
  ASSERT_TRUE(y);
  EXPECT_EQ(int32sIn(*y), (std::vector<int32_t>{1, 2, 3}));
}

} // namespace
