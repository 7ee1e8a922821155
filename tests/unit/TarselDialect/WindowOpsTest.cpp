// Result-type inference of the convolutions, the sum pools and `tarsel.pad`:
// the window arithmetic, what makes sizes dynamic, and the failures.

#include "ParsedModuleTest.h"

#include <string>
#include <vector>

using namespace mlir;
using namespace mlir::tarsel;

namespace TarselModelDialectTests {
namespace {

class WindowOpTest : public ParsedModuleTest {
protected:
  /// A snippet defining one value per (name, value) pair.
  static std::string
  snippet(std::initializer_list<std::pair<const char *, std::string>> values) {
    std::string text;
    for (const auto &[name, value] : values)
      text += namedValue(name, value);
    return text;
  }

  /// A convolution's operands x, w, s, d, g.
  static std::string conv(const std::string &input, const std::string &weight,
                          const std::string &strides,
                          const std::string &dilation,
                          const std::string &groups) {
    return snippet({{"x", input},
                    {"w", weight},
                    {"s", strides},
                    {"d", dilation},
                    {"g", groups}});
  }
};

const char *const kConvOperands[] = {"x", "w", "s", "d", "g"};

TEST_F(WindowOpTest, Conv2dInference) {
  const std::string ones = "dense<1> : tensor<2xui32>";
  const std::string one = "dense<1> : tensor<ui32>";
  auto c = [&](const std::string &input, const std::string &weight,
               const std::string &strides, const std::string &dilation,
               const std::string &groups, const char *expected) {
    return InferenceCase{conv(input, weight, strides, dilation, groups),
                         {std::begin(kConvOperands), std::end(kConvOperands)},
                         expected};
  };
  const InferenceCase cases[] = {
      c("tensor<1x3x8x8xf32>", "tensor<4x3x3x3xf32>", ones, ones, one,
        "tensor<1x4x6x6xf32>"),
      c("tensor<1x3x8x8xf32>", "tensor<4x3x3x3xf32>",
        "dense<2> : tensor<2xui32>", ones, one, "tensor<1x4x3x3xf32>"),
      // floor(1 / 2 + 1) and floor(3 / 2 + 1).
      c("tensor<1x3x4x6xf32>", "tensor<4x3x3x3xf32>",
        "dense<2> : tensor<2xui16>", "dense<1> : tensor<2xui16>", one,
        "tensor<1x4x1x2xf32>"),
      // Dilation 2 widens the window to 5.
      c("tensor<2x3x8x9xf16>", "tensor<4x3x3x3xf16>", ones,
        "dense<[2, 1]> : tensor<2xui32>", one, "tensor<2x4x4x7xf16>"),
      // A zero dilation is not refused by the 2-D inference.
      c("tensor<1x3x8x8xf32>", "tensor<4x3x3x3xf32>", ones,
        "dense<[0, 1]> : tensor<2xui32>", one, "tensor<1x4x8x6xf32>"),
      c("tensor<?x3x?x8xf32>", "tensor<4x3x3x3xf32>", ones, ones, one,
        "tensor<?x4x?x6xf32>"),
      // Computed strides: groups is not read, the spatial sizes are dynamic.
      c("tensor<1x3x8x8xf32>", "tensor<4x3x3x3xf32>", "tensor<2xui32>", ones,
        "tensor<ui32>", "tensor<1x4x?x?xf32>"),
      c("tensor<1x3x8x8xf32>", "tensor<4x3x?x3xf32>", ones, ones,
        "tensor<ui32>", "tensor<1x4x?x?xf32>"),
      c("tensor<1x6x8x8xf32>", "tensor<4x3x3x3xf32>", ones, ones,
        "dense<2> : tensor<ui32>", "tensor<1x4x6x6xf32>"),
      // A dynamic channel count skips the group checks.
      c("tensor<1x?x8x8xf32>", "tensor<4x7x3x3xf32>", ones, ones,
        "dense<2> : tensor<ui32>", "tensor<1x4x6x6xf32>"),
      c("tensor<1x5x8x8xf32>", "tensor<4x2x3x3xf32>", ones, ones,
        "dense<2> : tensor<ui32>",
        "error: either groups value is non-positive or in_channels is not a "
        "multiple "
        "of groups"),
      c("tensor<1x6x8x8xf32>", "tensor<4x6x3x3xf32>", ones, ones,
        "dense<0> : tensor<ui32>",
        "error: either groups value is non-positive or in_channels is not a "
        "multiple "
        "of groups"),
      c("tensor<1x6x8x8xf32>", "tensor<4x2x3x3xf32>", ones, ones,
        "dense<2> : tensor<ui32>",
        "error: the weight tensor channel is not equal to in_channel / groups, "
        "if "
        "in_channels is not dynamic"),
      c("tensor<1x6x8x8xf32>", "tensor<4x?x3x3xf32>", ones, ones,
        "dense<2> : tensor<ui32>",
        "error: the weight tensor channel is not equal to in_channel / groups, "
        "if "
        "in_channels is not dynamic"),
      c("tensor<1x3x8x8xf32>", "tensor<4x3x3x3xf32>", ones, ones,
        "tensor<ui32>", "error: groups must be a constant"),
      c("tensor<1x3x8x8xf32>", "tensor<4x3x3x3xf32>", ones, ones,
        "dense<1> : tensor<2xui32>",
        "error: groups must be a 0D tensor with 1 value"),
      c("tensor<1x3x8x8xf32>", "tensor<4x3x3x3xf32>",
        "dense<[1, 0]> : tensor<2xui32>", ones, one,
        "error: stride values cannot be zero"),
      c("tensor<1x3x8x8xf32>", "tensor<4x3x3x3xf32>",
        "dense<1> : tensor<3xui32>", ones, one,
        "error: stride must be a 1D tensor with 2 values"),
      c("tensor<1x3x8x8xf32>", "tensor<4x3x3x3xf32>", ones,
        "dense<1> : tensor<3xui32>", one,
        "error: dilation must be a 1D tensor with 2 values"),
      c("tensor<1x3x2x8xf32>", "tensor<4x3x3x3xf32>", ones, ones, one,
        "error: computed output height is non-positive; input spatial "
        "dimension is "
        "too small for the kernel and dilation without padding"),
      c("tensor<1x3x8x2xf32>", "tensor<4x3x3x3xf32>", ones, ones, one,
        "error: computed output width is non-positive; input spatial dimension "
        "is "
        "too small for the kernel and dilation without padding"),
      c("tensor<*xf32>", "tensor<4x3x3x3xf32>", ones, ones, one,
        "error: input must be a ranked tensor"),
      c("tensor<1x3x8x8xf32>", "tensor<*xf32>", ones, ones, one,
        "error: weight must be a ranked tensor"),
      c("tensor<3x8x8xf32>", "tensor<4x3x3x3xf32>", ones, ones, one,
        "error: input and weight tensor must have 4 dimensions"),
  };
  checkInference<Conv2dOp>(cases);
}

TEST_F(WindowOpTest, Conv3dInference) {
  const std::string ones = "dense<1> : tensor<3xui32>";
  const std::string one = "dense<1> : tensor<ui32>";
  auto c = [&](const std::string &input, const std::string &weight,
               const std::string &strides, const std::string &dilation,
               const char *expected) {
    return InferenceCase{conv(input, weight, strides, dilation, one),
                         {std::begin(kConvOperands), std::end(kConvOperands)},
                         expected};
  };
  const InferenceCase cases[] = {
      c("tensor<2x4x8x8x8xf16>", "tensor<6x4x3x3x3xf16>", ones, ones,
        "tensor<2x6x6x6x6xf16>"),
      c("tensor<2x4x8x9x10xf16>", "tensor<6x4x3x3x3xf16>",
        "dense<[1, 2, 3]> : tensor<3xui32>", ones, "tensor<2x6x6x4x3xf16>"),
      c("tensor<2x4x8x8x8xf16>", "tensor<6x4x3x3x?xf16>", ones, ones,
        "tensor<2x6x?x?x?xf16>"),
      c("tensor<2x4x8x8x8xf16>", "tensor<6x4x3x3x3xf16>", ones,
        "dense<[1, 0, 1]> : tensor<3xui32>",
        "error: dilation values must be positive"),
      c("tensor<2x4x8x8x8xf16>", "tensor<6x4x3x3x3xf16>",
        "dense<[1, 1, 0]> : tensor<3xui32>", ones,
        "error: stride values cannot be zero"),
      c("tensor<2x4x8x2x8xf16>", "tensor<6x4x3x3x3xf16>", ones, ones,
        "error: computed output spatial dimension is non-positive; input "
        "spatial "
        "dimension is too small for the kernel and dilation without padding"),
      c("tensor<2x4x8x8xf16>", "tensor<6x4x3x3xf16>", ones, ones,
        "error: input and weight tensor must have 5 dimensions"),
  };
  checkInference<Conv3dOp>(cases);
}

TEST_F(WindowOpTest, ConvRefinementKeepsCompatibleTypesAndReportsFailures) {
  parse(conv("tensor<1x3x8x8xf32>", "tensor<4x3x3x3xf32>",
             "dense<1> : tensor<2xui32>", "dense<1> : tensor<2xui32>",
             "tensor<ui32>"));
  auto refine = [&](const char *declared) {
    SmallVector<Type> types{type(declared)};
    messages.clear();
    LogicalResult result = Conv2dOp::refineReturnTypes(
        &context, loc, values({"x", "w", "s", "d", "g"}), DictionaryAttr(),
        OpaqueProperties(nullptr), RegionRange(), types);
    return std::make_pair(succeeded(result),
                          types.empty() ? std::string() : text(types[0]));
  };
  // Computed groups make inference fail here, with both reports.
  EXPECT_EQ(refine("tensor<1x4x6x6xf32>"),
            std::make_pair(false, std::string("tensor<1x4x6x6xf32>")));
  EXPECT_EQ(messages,
            (std::vector<std::string>{"groups must be a constant",
                                      "fails to infer the type of conv2d op"}));

  parse(conv("tensor<1x3x8x8xf32>", "tensor<4x3x3x3xf32>",
             "dense<1> : tensor<2xui32>", "dense<1> : tensor<2xui32>",
             "dense<1> : tensor<ui32>"));
  EXPECT_EQ(refine("tensor<1x4x5x5xf32>"),
            std::make_pair(true, std::string("tensor<1x4x6x6xf32>")));
  EXPECT_TRUE(messages.empty());
}

const char *const kPoolOperands[] = {"x", "k", "s", "d"};

TEST_F(WindowOpTest, SumPoolInference) {
  auto c = [&](const std::string &input, const std::string &kernel,
               const std::string &strides, const std::string &dilation,
               const char *expected) {
    return InferenceCase{
        snippet({{"x", input}, {"k", kernel}, {"s", strides}, {"d", dilation}}),
        {std::begin(kPoolOperands), std::end(kPoolOperands)},
        expected};
  };
  auto v = [](const char *values) {
    return "dense<" + std::string(values) + "> : tensor<2xui32>";
  };
  const InferenceCase cases[] = {
      c("tensor<1x1x5x5xf32>", v("3"), v("2"), v("1"), "tensor<1x1x2x2xf32>"),
      c("tensor<1x3x8x8xf32>", v("2"), v("2"), v("1"), "tensor<1x3x4x4xf32>"),
      c("tensor<1x3x8x8xf32>", v("3"), v("1"), v("2"), "tensor<1x3x4x4xf32>"),
      c("tensor<1x3x?x8xcomplex<f32>>", v("2"), v("2"), v("1"),
        "tensor<1x3x?x4xcomplex<f32>>"),
      c("tensor<?x3x8x8xf32>", v("2"), "tensor<2xui32>", v("1"),
        "tensor<?x3x?x?xf32>"),
      // The window exactly fits.
      c("tensor<1x3x3x8xf32>", v("3"), v("2"), v("1"), "tensor<1x3x1x3xf32>"),
      // A window larger than its input fits nowhere.
      c("tensor<1x3x2x8xf32>", v("3"), v("2"), v("1"),
        "error: computed output size of spatial dimension 0 is below 1; the "
        "window "
        "is larger than the input"),
      c("tensor<1x3x8x8xf32>", v("[2, 9]"), v("1"), v("1"),
        "error: computed output size of spatial dimension 1 is below 1; the "
        "window "
        "is larger than the input"),
      // Inference is reached by builders before any verification: a zero
      // stride is refused, never divided by.
      c("tensor<1x3x8x8xf32>", v("2"), v("[1, 0]"), v("1"),
        "error: strides must be > 0"),
      c("tensor<1x3x8x8xf32>", v("[0, 2]"), v("1"), v("1"),
        "error: kernel_size must be > 0"),
      // An all-ones 32-bit dilation reads as -1: refused, not a negative
      // extent that would push the size past the input.
      c("tensor<1x3x8x8xf32>", v("2"), v("1"), v("[4294967295, 1]"),
        "error: dilation must be >= 1"),
      // So is a constant holding fewer values than spatial dimensions.
      c("tensor<1x3x8x8xf32>", "dense<2> : tensor<1xui32>", v("1"), v("1"),
        "error: kernel_size must hold 2 values"),
      // d * (k - 1) beyond 32 bits: 65536 * 65535 is computed in 64 bits.
      c("tensor<1x1x4294967296x1xf32>", v("[65536, 1]"), v("1"),
        v("[65536, 1]"), "tensor<1x1x65536x1xf32>"),
      c("tensor<1x3x8xf32>", v("2"), v("2"), v("1"),
        "error: input must be a 4D tensor"),
  };
  checkInference<SumPool2dOp>(cases);

  auto v3 = [](const char *values) {
    return "dense<" + std::string(values) + "> : tensor<3xui16>";
  };
  const InferenceCase cases3[] = {
      c("tensor<2x4x8x8x8xf16>", v3("2"), v3("2"), v3("1"),
        "tensor<2x4x4x4x4xf16>"),
      c("tensor<2x4x8x8xf16>", v3("2"), v3("2"), v3("1"),
        "error: input must be a 5D tensor"),
  };
  checkInference<SumPool3dOp>(cases3);
}

TEST_F(WindowOpTest, PadInference) {
  auto c = [&](const std::string &input, const std::string &padding,
               const char *expected) {
    return InferenceCase{
        snippet({{"x", input}, {"p", padding}, {"v", "tensor<f32>"}}),
        {"x", "p", "v"},
        expected};
  };
  const InferenceCase cases[] = {
      c("tensor<4x5xf32>", "dense<[1, 1, 0, 2]> : tensor<4xui32>",
        "tensor<6x7xf32>"),
      c("tensor<4x5xf32>", "dense<[1, 1, 0, 2]> : tensor<4xui16>",
        "tensor<6x7xf32>"),
      c("tensor<4x?xf32>", "dense<[1, 1, 0, 2]> : tensor<4xui32>",
        "tensor<6x?xf32>"),
      c("tensor<4x5xf32>", "tensor<4xui32>", "tensor<?x?xf32>"),
      // The two amounts add up beyond 32 bits; they do not wrap to 0.
      c("tensor<4xf32>", "dense<[4294967295, 1]> : tensor<2xui32>",
        "tensor<4294967300xf32>"),
      c("tensor<4xf32>", "dense<[65535, 65535]> : tensor<2xui16>",
        "tensor<131074xf32>"),
      c("tensor<4x5xf32>", "dense<1> : tensor<3xui32>",
        "error: Output shape calculation failed"),
      c("tensor<*xf32>", "dense<1> : tensor<2xui32>",
        "error: Input and padding must be a ranked tensor"),
      c("tensor<4xf32>", "tensor<*xui32>",
        "error: Input and padding must be a ranked tensor"),
  };
  checkInference<PadOp>(cases);
  EXPECT_EQ(inferred<PadOp>(values({"x", "p"})),
            "error: Expected exactly 3 operands");
}

TEST_F(WindowOpTest, PadBuildersStoreTheMode) {
  parse(snippet({{"x", "tensor<4x5xf32>"},
                 {"p", "dense<[1, 1, 0, 2]> : tensor<4xui32>"},
                 {"v", "dense<0.0> : tensor<f32>"}}));
  PadOp fromValue = makePadOp(builder, loc, value("x"), value("p"), value("v"),
                              PaddingMode::reflect);
  PadOp fromAttr =
      makePadOp(builder, loc, value("x"), value("p"), value("v"),
                PaddingModeAttr::get(&context, PaddingMode::reflect));
  EXPECT_EQ(text(fromValue.getType()), "tensor<6x7xf32>");
  EXPECT_EQ(fromValue.getPaddingModeAttr(), fromAttr.getPaddingModeAttr());
  EXPECT_TRUE(succeeded(verify(fromValue)));
  // A failable creation converts the mode from the attribute dictionary.
  NamedAttribute mode(StringAttr::get(&context, "padding_mode"),
                      PaddingModeAttr::get(&context, PaddingMode::symmetric));
  PadOp converted = tryMakePadOp(
      builder, loc, ValueRange{value("x"), value("p"), value("v")}, {mode});
  ASSERT_TRUE(converted);
  EXPECT_EQ(converted.getPaddingMode(), PaddingMode::symmetric);
}

} // namespace
} // namespace TarselModelDialectTests
