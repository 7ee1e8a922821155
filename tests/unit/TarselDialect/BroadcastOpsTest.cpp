// The broadcast ops and `tarsel.get_shape`: result-type inference and
// refinement, creation with inferred types, and folds that a lit test
// cannot reach.

#include "ParsedModuleTest.h"

#include "compiler/dialects/tarsel/BroadcastOps.h"

#include <string>
#include <vector>

using namespace mlir;
using namespace mlir::tarsel;

namespace TarselModelDialectTests {
namespace {

using BroadcastOpTest = ParsedModuleTest;

std::string source(const char *type) {
  return std::string("\"test.source\"() : () -> ") + type;
}

TEST_F(BroadcastOpTest, BroadcastInDimsInference) {
  auto on = [](const char *input, const std::string &sizes, const std::string &axes) {
    return named("x", source(input)) + named("d", sizes) + named("a", axes);
  };
  const std::string three = "tarsel.constant dense<3> : tensor<1xui32>";
  const std::string sizes = source("tensor<1xui32>");
  const InferenceCase cases[] = {
      {on("tensor<1x4xf32>", three, "tarsel.constant dense<0> : tensor<1xsi32>"),
       {"x", "d", "a"}, "tensor<3x4xf32>"},
      {on("tensor<1x4xf32>", three, "tarsel.constant dense<-2> : tensor<1xsi32>"),
       {"x", "d", "a"}, "tensor<3x4xf32>"},
      // A narrow signed axis keeps its sign.
      {on("tensor<4x1xf32>", three, "tarsel.constant dense<-1> : tensor<1xsi16>"),
       {"x", "d", "a"}, "tensor<4x3xf32>"},
      {on("tensor<1x4xf32>", three, "tarsel.constant dense<2> : tensor<1xsi32>"),
       {"x", "d", "a"}, "error: axis out of bounds"},
      {on("tensor<1x4xf32>", three, "tarsel.constant dense<-3> : tensor<1xsi32>"),
       {"x", "d", "a"}, "error: axis out of bounds"},
      {on("tensor<1x4xf32>", "tarsel.constant dense<[3, 5]> : tensor<2xui32>",
          "tarsel.constant dense<0> : tensor<1xsi32>"),
       {"x", "d", "a"}, "error: dim_sizes and axes must have the same length"},
      // A later entry for the same axis wins; unsigned sizes are values.
      {on("tensor<1x4xf32>", "tarsel.constant dense<[3, 4294967295]> : tensor<2xui32>",
          "tarsel.constant dense<0> : tensor<2xsi32>"),
       {"x", "d", "a"}, "tensor<4294967295x4xf32>"},
      // A negative size, which only a signed vector holds, is unknown.
      {on("tensor<1x4xf32>", "tarsel.constant dense<-1> : tensor<1xsi32>",
          "tarsel.constant dense<0> : tensor<1xsi32>"),
       {"x", "d", "a"}, "tensor<?x4xf32>"},
      // Known axes, unknown sizes: the listed unit dimensions may grow.
      {on("tensor<1x4xf32>", sizes, "tarsel.constant dense<0> : tensor<1xsi32>"),
       {"x", "d", "a"}, "tensor<?x4xf32>"},
      {on("tensor<2x4xf32>", sizes, "tarsel.constant dense<0> : tensor<1xsi32>"),
       {"x", "d", "a"}, "tensor<2x4xf32>"},
      {on("tensor<1x4xf32>", sizes, "tarsel.constant dense<7> : tensor<1xsi32>"),
       {"x", "d", "a"}, "tensor<1x4xf32>"},
      {on("tensor<1x4xf32>", three, source("tensor<1xsi32>")), {"x", "d", "a"},
       "tensor<?x?xf32>"},
      // Constants that hold no integers leave the input's shape.
      {on("tensor<1x4xf32>", "tarsel.constant dense<3.0> : tensor<1xf32>",
          "tarsel.constant dense<0> : tensor<1xsi32>"),
       {"x", "d", "a"}, "tensor<1x4xf32>"},
      {on("tensor<1x4xf32>", three, "tarsel.constant dense<0> : tensor<1xsi32>"), {"x", "d"},
       "error: expected exactly 3 operands for broadcast_in_dims op"},
      {on("tensor<*xf32>", three, "tarsel.constant dense<0> : tensor<1xsi32>"),
       {"x", "d", "a"}, "error: input must be a ranked tensor"},
      {on("tensor<1x4xf32>", source("tensor<*xui32>"), "tarsel.constant dense<0> : tensor<1xsi32>"),
       {"x", "d", "a"}, "error: dim_sizes must be a ranked tensor"},
      {on("tensor<1x4xf32>", three, source("tensor<*xsi32>")), {"x", "d", "a"},
       "error: axes must be a ranked tensor"},
  };
  checkInference<BroadcastInDimsOp>(cases);
}

TEST_F(BroadcastOpTest, BroadcastInDimsRefinementReportsFailedInference) {
  parse(named("x", source("tensor<1x4xf32>")) +
        named("d", "tarsel.constant dense<3> : tensor<1xui32>") +
        named("a", "tarsel.constant dense<2> : tensor<1xsi32>"));
  SmallVector<Type> types = {type("tensor<3x4xf32>")};
  EXPECT_TRUE(failed(BroadcastInDimsOp::refineReturnTypes(
      &context, loc, values({"x", "d", "a"}), DictionaryAttr(), OpaqueProperties(nullptr),
      RegionRange(), types)));
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "axis out of bounds", "fails to infer the type of broadcast_in_dims op"}));
}

TEST_F(BroadcastOpTest, BroadcastToInference) {
  auto on = [](const char *input, const std::string &shape) {
    return named("x", source(input)) + named("s", shape);
  };
  const InferenceCase cases[] = {
      {on("tensor<3xf32>", "tarsel.constant dense<[2, 3]> : tensor<2xui32>"), {"x", "s"},
       "tensor<2x3xf32>"},
      {on("tensor<3xf32>", "tarsel.constant dense<4294967295> : tensor<1xui32>"), {"x", "s"},
       "tensor<4294967295xf32>"},
      {on("tensor<3xsi8>", source("tensor<4xui32>")), {"x", "s"}, "tensor<?x?x?x?xsi8>"},
      {named("y", source("tensor<?x3xf32>")) +
           on("tensor<3xf16>", "tarsel.get_shape %y : tensor<?x3xf32> -> tensor<2xui32>"),
       {"x", "s"}, "tensor<?x3xf16>"},
      // Without a known length or readable sizes there is no type.
      {on("tensor<3xf32>", source("tensor<?xui32>")), {"x", "s"}, "error:"},
      {on("tensor<3xf32>", "tarsel.constant dense<2.0> : tensor<1xf32>"), {"x", "s"}, "error:"},
      {on("tensor<3xf32>", source("tensor<2x2xui32>")), {"x", "s"}, "error:"},
      {on("tensor<3xf32>", source("tensor<*xui32>")), {"x", "s"},
       "error: shape must be a ranked tensor"},
      {on("tensor<*xf32>", source("tensor<2xui32>")), {"x", "s"},
       "error: input must be a ranked tensor"},
      {on("tensor<3xf32>", source("tensor<2xui32>")), {"x"},
       "error: expected exactly 2 operands for broadcast_to op"},
  };
  checkInference<BroadcastToOp>(cases);
}

TEST_F(BroadcastOpTest, BroadcastToRefinementKeepsTheDeclaredTypeOfAnUnknownShape) {
  parse(named("x", source("tensor<3xf32>")) + named("s", source("tensor<?xui32>")) +
        named("t", source("tensor<2xui32>")));
  auto refine = [&](ArrayRef<const char *> operands, const char *declared) {
    messages.clear();
    SmallVector<Type> types = {type(declared)};
    LogicalResult result = BroadcastToOp::refineReturnTypes(
        &context, loc, values(operands), DictionaryAttr(), OpaqueProperties(nullptr),
        RegionRange(), types);
    return std::make_pair(result, text(types.front()));
  };
  auto [kept, keptType] = refine({"x", "s"}, "tensor<4x3xf32>");
  EXPECT_TRUE(succeeded(kept));
  EXPECT_EQ(keptType, "tensor<4x3xf32>");
  auto [replaced, replacedType] = refine({"x", "t"}, "tensor<4x3xf32>");
  EXPECT_TRUE(succeeded(replaced));
  EXPECT_EQ(replacedType, "tensor<?x?xf32>");
  auto [failedRefinement, unused] = refine({"x"}, "tensor<4x3xf32>");
  EXPECT_TRUE(failed(failedRefinement));
  EXPECT_EQ(messages, (std::vector<std::string>{"expected exactly 2 operands for broadcast_to op",
                                                "fails to infer the type of broadcast_to op"}));
}

TEST_F(BroadcastOpTest, BroadcastToCreationInfersTheTarget) {
  parse(named("x", source("tensor<5xf32>")) + named("s", source("tensor<3xui32>")) +
        named("y", source("tensor<2x5xf32>")) +
        named("g", "tarsel.get_shape %y : tensor<2x5xf32> -> tensor<2xui32>"));
  EXPECT_EQ(text(makeBroadcastToOp(builder, loc, value("x"), value("s")).getType()),
            "tensor<?x?x?xf32>");
  BroadcastToOp toShapeOf = makeBroadcastToOp(builder, loc, value("x"), value("g"));
  EXPECT_EQ(text(toShapeOf.getType()), "tensor<2x5xf32>");
  EXPECT_TRUE(succeeded(verify(toShapeOf)));
}

TEST_F(BroadcastOpTest, GetShapeInferenceAndFold) {
  auto of = [](const char *input) { return named("x", source(input)); };
  const InferenceCase cases[] = {
      {of("tensor<4x?xf32>"), {"x"}, "tensor<2xui32>"},
      {of("tensor<f32>"), {"x"}, "tensor<0xui32>"},
      {of("tensor<*xf32>"), {"x"}, "error: expected operand to be ranked tensor"},
      {of("tensor<4xf32>"), {"x", "x"}, "error: expected exactly 1 operand"},
  };
  checkInference<GetShapeOp>(cases);

  parse(of("tensor<4x5xf32>") + named("y", source("tensor<4x?xf32>")) +
        named("z", source("tensor<4294967296x2xf32>")) +
        named("gx", "tarsel.get_shape %x : tensor<4x5xf32> -> tensor<2xui32>") +
        named("gy", "tarsel.get_shape %y : tensor<4x?xf32> -> tensor<2xui32>") +
        named("gz", "tarsel.get_shape %z : tensor<4294967296x2xf32> -> tensor<2xui32>"));
  auto folded = dyn_cast_or_null<DenseIntElementsAttr>(foldedAttr(op("gx")));
  ASSERT_TRUE(folded);
  EXPECT_EQ(text(folded.getType()), "tensor<2xui32>");
  EXPECT_EQ(llvm::to_vector(folded.getValues<uint32_t>()), (SmallVector<uint32_t>{4, 5}));
  EXPECT_FALSE(foldedAttr(op("gy")));
  // No ui32 element holds a size of 2^32.
  EXPECT_FALSE(foldedAttr(op("gz")));
}

TEST_F(BroadcastOpTest, ShapeVectorsKnownForCertain) {
  parse(named("c", "tarsel.constant dense<[2, 4294967295]> : tensor<2xui32>") +
        named("h", "tarsel.constant dense<[1, 65535]> : tensor<2xui16>") +
        named("y", source("tensor<?x3xf32>")) +
        named("g", "tarsel.get_shape %y : tensor<?x3xf32> -> tensor<2xui32>") +
        named("s", source("tensor<2xui32>")) + named("f", "tarsel.constant dense<1.0> : tensor<2xf32>"));
  using Sizes = std::optional<SmallVector<int64_t>>;
  EXPECT_EQ(getConstantShapeValues(value("c")), (Sizes{{2, 4294967295}}));
  EXPECT_EQ(getConstantShapeValues(value("h")), (Sizes{{1, 65535}}));
  EXPECT_EQ(getConstantShapeValues(value("g")), (Sizes{{ShapedType::kDynamic, 3}}));
  EXPECT_EQ(getConstantShapeValues(value("s")), std::nullopt);
  EXPECT_EQ(getConstantShapeValues(value("f")), std::nullopt);
}

TEST_F(BroadcastOpTest, BroadcastShapesFoldsOnlyToItsResultType) {
  parse(named("e", source("tensor<0xui32>")) + named("v", source("tensor<2xui16>")) +
        named("w", source("tensor<2xui32>")) +
        named("a", "tarsel.broadcast_shapes %e, %v : (tensor<0xui32>, tensor<2xui16>) -> tensor<2xui32>") +
        named("b", "tarsel.broadcast_shapes %e, %w : (tensor<0xui32>, tensor<2xui32>) -> tensor<2xui32>") +
        named("c", "tarsel.broadcast_shapes %v, %v : (tensor<2xui16>, tensor<2xui16>) -> tensor<2xui32>"));
  EXPECT_FALSE(foldedValue(op("a")));
  EXPECT_EQ(foldedValue(op("b")), value("w"));
  EXPECT_FALSE(foldedValue(op("c")));
  EXPECT_FALSE(isa<InferTypeOpInterface>(op("c")));
}

} // namespace
} // namespace TarselModelDialectTests
