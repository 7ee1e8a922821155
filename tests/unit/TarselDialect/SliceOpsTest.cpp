// `tarsel.shrink_dims`, `tarsel.slice`, `tarsel.slice_update` and
// `tarsel.split`: result-type inference, the inferring builders and the
// folds the lit tests cannot reach.

#include "ParsedModuleTest.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace mlir;
using namespace mlir::tarsel;

namespace TarselModelDialectTests {
namespace {

class SliceOpTest : public ParsedModuleTest {
protected:
  /// `%x` of type `input` and the si32 vector constants `%s`, `%e` and `%k`
  /// written as "[a, b, ...]".
  static std::string slicePositions(const char *input, const char *start, const char *end,
                                    const char *strides) {
    auto constant = [](const char *name, const char *values) {
      auto count = 1 + std::count(values, values + std::strlen(values), ',');
      return named(name, std::string("tarsel.constant dense<") + values + "> : tensor<" +
                             std::to_string(count) + "xsi32>");
    };
    return named("x", std::string("\"test.source\"() : () -> ") + input) +
           constant("s", start) + constant("e", end) + constant("k", strides);
  }
};

TEST_F(SliceOpTest, SliceInference) {
  const std::vector<const char *> operands = {"x", "s", "e", "k"};
  const InferenceCase cases[] = {
      {slicePositions("tensor<10xf32>", "[2]", "[8]", "[3]"), operands, "tensor<2xf32>"},
      {slicePositions("tensor<10xf32>", "[-3]", "[10]", "[1]"), operands, "tensor<3xf32>"},
      {slicePositions("tensor<10xf32>", "[8]", "[2]", "[-2]"), operands, "tensor<3xf32>"},
      // The end clamps to 0, so index 0 is excluded.
      {slicePositions("tensor<10xf32>", "[8]", "[-20]", "[-1]"), operands, "tensor<8xf32>"},
      {slicePositions("tensor<10xf32>", "[5]", "[5]", "[1]"), operands, "tensor<0xf32>"},
      {slicePositions("tensor<10xf32>", "[2]", "[-1]", "[3]"), operands, "tensor<3xf32>"},
      {slicePositions("tensor<5xf32>", "[0]", "[100]", "[1]"), operands, "tensor<5xf32>"},
      {slicePositions("tensor<5xf32>", "[-1]", "[-6]", "[-1]"), operands, "tensor<4xf32>"},
      // The largest strides of either sign.
      {slicePositions("tensor<10xf32>", "[0]", "[10]", "[2147483647]"), operands,
       "tensor<1xf32>"},
      {slicePositions("tensor<10xf32>", "[9]", "[-11]", "[-2147483648]"), operands,
       "tensor<1xf32>"},
      // Positions wider than the op's own types reach inference through
      // builders; the lowest 64-bit stride is not negated in 64 bits.
      {named("x", "\"test.source\"() : () -> tensor<10xf32>") +
           named("s", "tarsel.constant dense<9> : tensor<1xsi64>") +
           named("e", "tarsel.constant dense<-11> : tensor<1xsi64>") +
           named("k", "tarsel.constant dense<-9223372036854775808> : tensor<1xsi64>"),
       operands, "tensor<1xf32>"},
      {slicePositions("tensor<10xf32>", "[2]", "[8]", "[0]"), operands,
       "error: stride cannot be zero"},
      // A dynamic size is not examined, not even its stride.
      {slicePositions("tensor<?x6xf32>", "[0, 1]", "[4, 5]", "[0, 2]"), operands,
       "tensor<?x2xf32>"},
      // Fewer positions than dimensions are refused, not read past.
      {slicePositions("tensor<4x5xf32>", "[0]", "[2]", "[1]"), operands,
       "error: start, end and strides must hold one value per input dimension"},
      {slicePositions("tensor<4x5xf32>", "[0, 0]", "[2, 2]", "[1, 1]") +
           named("n", "\"test.source\"() : () -> tensor<2xsi32>"),
       {"x", "s", "n", "k"}, "tensor<?x?xf32>"},
      {slicePositions("tensor<*xf32>", "[0]", "[2]", "[1]"), operands,
       "error: input must be a ranked tensor"},
      {slicePositions("tensor<4xf32>", "[0]", "[2]", "[1]"), {"x", "s", "e"},
       "error: expected exactly 4 operands"},
  };
  checkInference<SliceOp>(cases);
}

TEST_F(SliceOpTest, ShrinkDimsInference) {
  auto shrink = [](const char *input, const char *axes) {
    return named("x", std::string("\"test.source\"() : () -> ") + input) + named("a", axes);
  };
  const std::vector<const char *> operands = {"x", "a"};
  const InferenceCase cases[] = {
      {shrink("tensor<1x4x1xf32>", "tarsel.constant dense<[0, 2]> : tensor<2xsi32>"), operands,
       "tensor<4xf32>"},
      {shrink("tensor<2x1xf32>", "tarsel.constant dense<-1> : tensor<1xsi16>"), operands,
       "tensor<2xf32>"},
      // A position listed twice is removed once.
      {shrink("tensor<1x4xf32>", "tarsel.constant dense<[0, 0]> : tensor<2xsi32>"), operands,
       "tensor<4xf32>"},
      {shrink("tensor<?x4xf32>", "tarsel.constant dense<0> : tensor<1xsi32>"), operands,
       "tensor<4xf32>"},
      {shrink("tensor<2x3xf32>", "tarsel.constant dense<1> : tensor<1xsi32>"), operands,
       "error: dimension 1 to be shrunk must have size 1, but got 3"},
      {shrink("tensor<1x1xf32>", "tarsel.constant dense<5> : tensor<1xsi32>"), operands,
       "error: invalid axis: 5."},
      {shrink("tensor<1x1xf32>", "tarsel.constant dense<-3> : tensor<1xsi32>"), operands,
       "error: invalid axis: -3."},
      {shrink("tensor<2x1x3xf32>", "\"test.source\"() : () -> tensor<1xsi32>"), operands,
       "tensor<?x?xf32>"},
      {shrink("tensor<1x1xf32>", "\"test.source\"() : () -> tensor<?xsi32>"), operands,
       "error: cannot infer type with dynamic axis"},
      {shrink("tensor<1x1xf32>", "\"test.source\"() : () -> tensor<3xsi32>"), operands,
       "error: number of axes to shrink cannot be larger than input rank"},
  };
  checkInference<ShrinkDimsOp>(cases);
}

TEST_F(SliceOpTest, SplitInference) {
  auto split = [](const char *input, const char *sizes, const char *dim) {
    return named("x", std::string("\"test.source\"() : () -> ") + input) +
           named("n", sizes) + named("d", dim);
  };
  const char *dim0 = "tarsel.constant dense<0> : tensor<si32>";
  const char *dimLast = "tarsel.constant dense<-1> : tensor<si32>";
  struct Case {
    std::string snippet;
    std::vector<std::string> types; // or one "error: ..." entry
  };
  const Case cases[] = {
      {split("tensor<10x4xf32>", "tarsel.constant dense<3> : tensor<ui32>", dim0),
       {"tensor<3x4xf32>", "tensor<3x4xf32>", "tensor<3x4xf32>", "tensor<1x4xf32>"}},
      {split("tensor<10x3xf32>", "tarsel.constant dense<4> : tensor<ui32>", dim0),
       {"tensor<4x3xf32>", "tensor<4x3xf32>", "tensor<2x3xf32>"}},
      {split("tensor<2x6xf16>", "tarsel.constant dense<3> : tensor<ui16>", dimLast),
       {"tensor<2x3xf16>", "tensor<2x3xf16>"}},
      {split("tensor<6xf32>", "tarsel.constant dense<[1, 0, 5]> : tensor<3xui32>", dim0),
       {"tensor<1xf32>", "tensor<0xf32>", "tensor<5xf32>"}},
      // Any sections divide a dynamic dimension.
      {split("tensor<?xf32>", "tarsel.constant dense<[2, 3]> : tensor<2xui32>", dim0),
       {"tensor<2xf32>", "tensor<3xf32>"}},
      // An empty dimension splits into no pieces.
      {split("tensor<0xf32>", "tarsel.constant dense<2> : tensor<ui32>", dim0), {}},
      {split("tensor<6xf32>", "tarsel.constant dense<[2, 3]> : tensor<2xui32>", dim0),
       {"error:"}},
      {split("tensor<6xf32>", "tarsel.constant dense<[4294967295, 7]> : tensor<2xui32>", dim0),
       {"error: split sections must be positive numbers."}},
      {split("tensor<6xf32>", "tarsel.constant dense<0> : tensor<ui32>", dim0),
       {"error: split size must be >= 1"}},
      {split("tensor<?xf32>", "tarsel.constant dense<2> : tensor<ui32>", dim0),
       {"error: cannot determine number of splits from a dynamic dim"}},
      {split("tensor<6xf32>", "tarsel.constant dense<2> : tensor<1x1xui32>", dim0),
       {"error: split_size_or_sections must be a 0-D or 1-D tensor."}},
      {split("tensor<6xf32>", "tarsel.constant dense<2> : tensor<ui32>",
             "tarsel.constant dense<1> : tensor<si32>"),
       {"error: invalid dim"}},
      {split("tensor<6xf32>", "\"test.source\"() : () -> tensor<ui32>", dim0),
       {"error: split_size_or_sections must be a constant."}},
      {split("tensor<6xf32>", "tarsel.constant dense<2> : tensor<ui32>",
             "\"test.source\"() : () -> tensor<si32>"),
       {"error: dim must be a constant."}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.snippet);
    parse(c.snippet);
    messages.clear();
    SmallVector<Type> types;
    LogicalResult result =
        SplitOp::inferReturnTypes(&context, loc, values({"x", "n", "d"}), DictionaryAttr(),
                                  OpaqueProperties(nullptr), RegionRange(), types);
    std::vector<std::string> got;
    if (succeeded(result)) {
      for (Type type : types)
        got.push_back(text(type));
    } else {
      std::string reported = "error:";
      for (const std::string &message : messages)
        reported += " " + message;
      got.push_back(reported);
    }
    EXPECT_EQ(got, c.types);
  }
}

TEST_F(SliceOpTest, SplitBuilderMakesOneResultPerSection) {
  parse(R"mlir(
    %x = "test.source"() {name = "x"} : () -> tensor<10x4xf32>
    %n = tarsel.constant dense<3> : tensor<ui32> {name = "n"}
    %d = tarsel.constant dense<0> : tensor<si32> {name = "d"}
  )mlir");
  SplitOp split = makeSplitOp(builder, loc, value("x"), value("n"), value("d"));
  ASSERT_EQ(split.getNumResults(), 4u);
  EXPECT_EQ(text(split.getResult(3).getType()), "tensor<1x4xf32>");
  EXPECT_TRUE(succeeded(verify(split)));
}

TEST_F(SliceOpTest, SliceOfADynamicTypeFoldsWithAnAffineMapEncodingOnly) {
  parse(R"mlir(%s = "test.source"() {name = "s"} : () -> tensor<1xsi32>)mlir");
  Value s = value("s");
  auto source = [&](Type type) {
    OperationState state(loc, "test.source");
    state.addTypes(type);
    return builder.create(state)->getResult(0);
  };
  auto plain = RankedTensorType::get({ShapedType::kDynamic}, builder.getF32Type());
  auto mapped = RankedTensorType::get({ShapedType::kDynamic}, builder.getF32Type(),
                                      AffineMapAttr::get(builder.getMultiDimIdentityMap(1)));
  Value x = source(mapped);
  EXPECT_EQ(foldedValue(makeSliceOpWithType(builder, loc, mapped, x, s, s, s)), x);
  Value y = source(plain);
  EXPECT_FALSE(foldedValue(makeSliceOpWithType(builder, loc, plain, y, s, s, s)));
}

} // namespace
} // namespace TarselModelDialectTests
