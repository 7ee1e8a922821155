// The quantization-parameter rules, and the result-type inference of the
// quantization ops, the statistics and the blockwise shift and scale.

#include "ParsedModuleTest.h"

#include "compiler/dialects/tarsel/QuantizationChecks.h"

#include <string>
#include <vector>

using namespace mlir;
using namespace mlir::tarsel;

namespace TarselModelDialectTests {
namespace {

using QuantizationTest = ParsedModuleTest;

TEST_F(QuantizationTest, QuantizationParameterRules) {
  struct Case {
    std::string input, scale, offset1, offset2, axis;
    const char *message; // null when the parameters pass
  };
  const std::string perTensorPrefix = "Per-tensor quantization requires ";
  const Case cases[] = {
      // Per axis along a computed axis.
      {"tensor<8x4xsi8>", "tensor<4xf32>", "tensor<4xsi8>", "tensor<4xf32>",
       "tensor<si32>", nullptr},
      {"tensor<8x4xsi8>", "tensor<4xf32>", "tensor<4xsi8>", "tensor<f32>",
       "tensor<si32>", "offsets should be of same length"},
      {"tensor<8x4xsi8>", "tensor<4xf32>", "tensor<4xsi8>", "tensor<3xf32>",
       "tensor<si32>", "offsets should be of same length"},
      // A dynamic length is not compared.
      {"tensor<8x4xsi8>", "tensor<4xf32>", "tensor<4xsi8>", "tensor<?xf32>",
       "tensor<si32>", nullptr},
      {"tensor<8x4xsi8>", "tensor<3xf32>", "tensor<4xsi8>", "tensor<4xf32>",
       "tensor<si32>", "offsets and scale should be of same length"},
      // Without a second offset only the scale and the first are compared.
      {"tensor<8x4xsi8>", "tensor<4xf32>", "tensor<4xsi8>", "", "tensor<si32>",
       nullptr},
      {"tensor<8x4xsi8>", "tensor<4xf32>", "tensor<4xsi8>", "tensor<4xf32>",
       "tensor<1x1xsi32>",
       "axis must be 0D (scalar) or 1D tensor, but got rank 2"},
      // Per tensor: the axes in order and scalar parameters.
      {"tensor<2x3x4xf32>", "tensor<f32>", "tensor<si8>", "tensor<f32>",
       "dense<[0, 1, 2]> : tensor<3xsi32>", nullptr},
      {"tensor<2x3x4xf32>", "tensor<f32>", "tensor<si8>", "tensor<f32>",
       "dense<[0, 2, 1]> : tensor<3xsi32>",
       "Per-tensor quantization requires axis to be [0, 1, 2, ..., "
       "inputRank-1]. "
       "Expected axis[1] = 1, but got 2"},
      {"tensor<2x3x4xf32>", "tensor<3xf32>", "tensor<3xsi8>", "tensor<3xf32>",
       "tensor<3xsi32>",
       "Per-tensor quantization requires scalar scale. axis is 1D tensor with "
       "size == "
       "input rank (3), indicating quantization across all axes, but scale has "
       "rank 1"},
      // A rank-1 input with a one-element axis is the per-tensor form.
      {"tensor<4xf32>", "tensor<4xf32>", "tensor<4xsi8>", "tensor<4xf32>",
       "tensor<1xsi32>",
       "Per-tensor quantization requires scalar scale. axis is 1D tensor with "
       "size == "
       "input rank (1), indicating quantization across all axes, but scale has "
       "rank 1"},
      {"tensor<2x3x4xf32>", "tensor<f32>", "tensor<si8>", "tensor<f32>",
       "tensor<2xsi32>",
       "axis must be either scalar (0D), single-element 1D tensor, or 1D "
       "tensor with "
       "size == input rank (3) for per-tensor quantization. Got axis with size "
       "2"},
      {"tensor<2x3x4xf32>", "tensor<f32>", "tensor<si8>", "tensor<f32>",
       "tensor<?xsi32>",
       "axis must be either scalar (0D), single-element 1D tensor, or 1D "
       "tensor with "
       "size == input rank (3) for per-tensor quantization. Got axis with size "
       "?"},
      {"tensor<2x3x4xf32>", "tensor<3xf32>", "tensor<3xsi8>", "tensor<3xf32>",
       "dense<1> : tensor<1xsi32>", nullptr},
      // The scale's length along a constant axis.
      {"tensor<2x5xf32>", "tensor<4xf32>", "tensor<4xsi8>", "tensor<4xf32>",
       "dense<-1> : tensor<si32>",
       "Length of 'scale' and the dimension of `input` at axis must be the "
       "same. "
       "Provided length of scale is 4, but dimension of input at axis is 5"},
      {"tensor<2x5xf32>", "tensor<4xf32>", "tensor<4xsi8>", "tensor<4xf32>",
       "dense<2> : tensor<si32>",
       "axis must be within range (-data_rank - 1, data_rank) (exclusive). "
       "Provided "
       "axis: 2 for input with rank: 2"},
      {"tensor<2x5xf32>", "tensor<4xf32>", "tensor<4xsi8>", "tensor<4xf32>",
       "dense<-3> : tensor<si16>",
       "axis must be within range (-data_rank - 1, data_rank) (exclusive). "
       "Provided "
       "axis: -3 for input with rank: 2"},
      {"tensor<2x?xf32>", "tensor<4xf32>", "tensor<4xsi8>", "tensor<4xf32>",
       "dense<1> : tensor<si32>", nullptr},
      // A scale of unit sizes is not per axis.
      {"tensor<2x5xf32>", "tensor<1x1xf32>", "tensor<1x1xsi8>",
       "tensor<1x1xf32>", "dense<1> : tensor<si32>", nullptr},
      // Scale values: zero of either sign passes, a negative value fails.
      {"tensor<8x4xsi8>", "dense<[0.0, -0.0, 1.0, 2.0]> : tensor<4xf32>",
       "tensor<4xsi8>", "tensor<4xf32>", "tensor<si32>", nullptr},
      {"tensor<8x4xsi8>", "dense<[1.0, -0.5, 1.0, 2.0]> : tensor<4xf32>",
       "tensor<4xsi8>", "tensor<4xf32>", "tensor<si32>",
       "All scale values must be positive"},
  };
  for (const Case &c : cases) {
    std::string text = namedValue("x", c.input) + namedValue("s", c.scale) +
                       namedValue("z", c.offset1) + namedValue("b", c.offset2) +
                       namedValue("a", c.axis);
    SCOPED_TRACE(text);
    parse(text);
    messages.clear();
    LogicalResult result = verifyQuantizationParameters(
        [&]() { return emitError(loc); }, value("x"), value("s"), value("z"),
        c.offset2.empty() ? Value() : value("b"), value("a"));
    if (c.message) {
      EXPECT_TRUE(failed(result));
      EXPECT_EQ(messages, std::vector<std::string>{c.message});
    } else {
      EXPECT_TRUE(succeeded(result));
      EXPECT_TRUE(messages.empty());
    }
  }
}

TEST_F(QuantizationTest, NonUnitDimension) {
  const std::pair<const char *, bool> cases[] = {
      {"tensor<f32>", false},   {"tensor<1x1xf32>", false},
      {"tensor<*xf32>", false}, {"tensor<1x4xf32>", true},
      {"tensor<?xf32>", true},  {"tensor<0xf32>", true},
  };
  for (const auto &[text, expected] : cases)
    EXPECT_EQ(hasNonUnitDim(cast<ShapedType>(type(text))), expected) << text;
}

TEST_F(QuantizationTest, QuantizeAndDequantizeInference) {
  auto snippet = [&](const std::string &input, const std::string &offset2) {
    return namedValue("x", input) + namedValue("s", "tensor<4xf32>") +
           namedValue("z", "tensor<4xsi8>") + namedValue("b", offset2) +
           namedValue("a", "tensor<si32>");
  };
  const std::vector<const char *> all = {"x", "s", "z", "b", "a"};
  const InferenceCase quantize[] = {
      {snippet("tensor<8x4xf32>", "tensor<4xf32>"), all, "tensor<8x4xsi8>"},
      {snippet("tensor<?x4xf32, #tarsel<tensor_encoding(0, 1)>>",
               "tensor<4xf32>"),
       all, "tensor<?x4xsi8>"},
      {snippet("tensor<8x4xf32>", "f32"), all,
       "error: expect shaped type for offsets"},
      {snippet("f32", "tensor<4xf32>"), all,
       "error: expect shaped type for input"},
      {snippet("tensor<8x4xf32>", "tensor<4xf32>"),
       {"x", "s", "z", "b"},
       "error: expect 5 operands"},
  };
  checkInference<QuantizeOp>(quantize);
  const InferenceCase dequantize[] = {
      {snippet("tensor<8x4xsi8>", "tensor<4xf32>"), all, "tensor<8x4xf32>"},
      {snippet("tensor<8x4xsi8>", "tensor<4xf16>"), all, "tensor<8x4xf16>"},
  };
  checkInference<DequantizeOp>(dequantize);
}

TEST_F(QuantizationTest, StatisticsInference) {
  auto snippet = [&](const std::string &input, const std::string &axis) {
    return namedValue("x", input) + namedValue("r", "tensor<2xsi8>") +
           namedValue("a", axis);
  };
  const std::vector<const char *> all = {"x", "r", "a"};
  const InferenceCase symmetric[] = {
      {snippet("tensor<4x8xf32>", "dense<-1> : tensor<si32>"), all,
       "tensor<8xf32>"},
      {snippet("tensor<4x?xf16>", "dense<1> : tensor<si16>"), all,
       "tensor<?xf16>"},
      {snippet("tensor<4x8xf32>", "dense<2> : tensor<si32>"), all,
       "error: axis must be within range [-2, 2) (exclusive). Provided axis: 2 "
       "for "
       "input with rank: 2"},
      {snippet("tensor<4x8xf32>", "dense<-3> : tensor<si32>"), all,
       "error: axis must be within range [-2, 2) (exclusive). Provided axis: "
       "-3 for "
       "input with rank: 2"},
      {snippet("tensor<4x8xf32>", "dense<1.0> : tensor<f32>"), all,
       "error: axis must be extractable as integer vector"},
      // A computed axis fails without a report.
      {snippet("tensor<4x8xf32>", "tensor<si32>"), all, "error:"},
      {snippet("f32", "dense<0> : tensor<si32>"), all,
       "error: expect shaped type for input"},
  };
  checkInference<SymmetricQuantStatsOp>(symmetric);

  parse(snippet("tensor<2x5xbf16>", "dense<1> : tensor<si32>"));
  SmallVector<Type> types;
  ASSERT_TRUE(succeeded(AsymmetricQuantStatsOp::inferReturnTypes(
      &context, loc, values(all), DictionaryAttr(), OpaqueProperties(nullptr),
      RegionRange(), types)));
  ASSERT_EQ(types.size(), 2u);
  EXPECT_EQ(text(types[0]), "tensor<5xbf16>");
  EXPECT_EQ(text(types[1]), "tensor<5xsi8>");
}

TEST_F(QuantizationTest, StatisticsRefinementNeverFails) {
  auto refine = [&](const char *declared) {
    SmallVector<Type> types{type(declared)};
    messages.clear();
    EXPECT_TRUE(succeeded(SymmetricQuantStatsOp::refineReturnTypes(
        &context, loc, values({"x", "r", "a"}), DictionaryAttr(),
        OpaqueProperties(nullptr), RegionRange(), types)));
    return text(types.front());
  };
  parse(namedValue("x", "tensor<4x8xf32>") + namedValue("r", "tensor<2xf32>") +
        namedValue("a", "dense<3> : tensor<si32>"));
  // Inference fails and reports; the declared type stays.
  EXPECT_EQ(refine("tensor<3xf32>"), "tensor<3xf32>");
  EXPECT_EQ(messages.size(), 1u);
  parse(namedValue("x", "tensor<4x8xf32>") + namedValue("r", "tensor<2xf32>") +
        namedValue("a", "dense<1> : tensor<si32>"));
  EXPECT_EQ(refine("tensor<3xf32>"), "tensor<8xf32>");
  EXPECT_TRUE(messages.empty());
}

TEST_F(QuantizationTest, BlockwiseInference) {
  std::string text =
      namedValue("x", "tensor<4x32xsi4, #tarsel<tensor_encoding(0, 1)>>") +
      namedValue("s", "tensor<4x1xf16>") + namedValue("z", "tensor<4x1xsi4>") +
      namedValue("b", "tensor<4x1xbf16>");
  const InferenceCase cases[] = {
      // The input's shape and encoding, offset2's element type.
      {text,
       {"x", "s", "z", "b"},
       "tensor<4x32xbf16, #tarsel<tensor_encoding(0, 1)>>"},
      {text,
       {"x", "s", "z"},
       "error: Blockwise shift scale expects exactly 4 operands"},
  };
  checkInference<BlockwiseShiftScaleOp>(cases);
}

} // namespace
} // namespace TarselModelDialectTests
