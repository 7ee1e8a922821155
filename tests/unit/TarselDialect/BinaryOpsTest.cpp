// The two-operand elementwise ops, batch matmul and where, plain and
// implicitly broadcasting: creation of every op with its inferred type, the
// inference rules with their messages, and the fold hooks on operands a lit
// test cannot hand over directly.

#include "ParsedModuleTest.h"

#include "mlir/IR/Verifier.h"

#include <string>
#include <vector>

using namespace mlir;
using namespace mlir::tarsel;

namespace TarselModelDialectTests {
namespace {

std::string source(const char *type) { return std::string("\"test.source\"() : () -> ") + type; }

class BinaryOpTest : public ParsedModuleTest {
protected:
  /// Operands `x` and `y` of the two types.
  static std::string operands(const char *lhs, const char *rhs) {
    return named("x", source(lhs)) + named("y", source(rhs));
  }
};

/// Creates `OpT` through its inferring creation function and checks the
/// result type it gets and that the op verifies.
template <typename OpT, typename Make>
void checkCreation(Make make, const char *expected, std::string (*printed)(Type)) {
  SCOPED_TRACE(OpT::getOperationName().str());
  OpT op = make();
  ASSERT_TRUE(op);
  EXPECT_EQ(printed(op->getResult(0).getType()), expected);
  EXPECT_TRUE(succeeded(verify(op)));
}

#define CHECK_BINARY(Class, lhs, rhs, expected)                                                  \
  checkCreation<Class>([&] { return make##Class(builder, loc, value(lhs), value(rhs)); }, expected, \
                       &ParsedModuleTest::text)

TEST_F(BinaryOpTest, EveryTwoOperandOpIsCreatedWithItsInferredType) {
  parse(named("f", source("tensor<2x?xf32>")) + named("g", source("tensor<?x3xf32>")) +
        named("s", source("tensor<4xsi16>")) + named("b", source("tensor<4xi1>")) +
        named("c", source("tensor<4x1xf32>")) + named("r", source("tensor<3xf32>")) +
        named("p", source("tensor<4x1xsi8>")) + named("q", source("tensor<3xsi8>")) +
        named("k", source("tensor<4x1xi1>")) + named("l", source("tensor<3xi1>")));
  // Arithmetic built from two values takes the left operand's type; the
  // creation from an operand list applies the same-shape rule.
  CHECK_BINARY(AddOp, "f", "g", "tensor<2x?xf32>");
  checkCreation<AddOp>([&] { return makeAddOpFromOperands(builder, loc, ValueRange{value("f"), value("g")}); },
                       "tensor<2x3xf32>", &ParsedModuleTest::text);
  CHECK_BINARY(SubOp, "f", "g", "tensor<2x?xf32>");
  CHECK_BINARY(MulOp, "s", "s", "tensor<4xsi16>");
  CHECK_BINARY(DivideOp, "f", "g", "tensor<2x?xf32>");
  CHECK_BINARY(FloorDivideOp, "s", "s", "tensor<4xsi16>");
  CHECK_BINARY(ModuloOp, "s", "s", "tensor<4xsi16>");
  CHECK_BINARY(PowOp, "f", "g", "tensor<2x?xf32>");
  CHECK_BINARY(MaximumOp, "s", "s", "tensor<4xsi16>");
  CHECK_BINARY(MinimumOp, "f", "g", "tensor<2x?xf32>");
  CHECK_BINARY(BitwiseAndOp, "s", "s", "tensor<4xsi16>");
  CHECK_BINARY(BitwiseOrOp, "s", "s", "tensor<4xsi16>");
  CHECK_BINARY(BitwiseXorOp, "s", "s", "tensor<4xsi16>");
  CHECK_BINARY(AndOp, "b", "b", "tensor<4xi1>");
  CHECK_BINARY(OrOp, "b", "b", "tensor<4xi1>");
  CHECK_BINARY(XorOp, "b", "b", "tensor<4xi1>");
  // Comparisons infer booleans of the merged shape.
  CHECK_BINARY(EqualOp, "f", "g", "tensor<2x3xi1>");
  CHECK_BINARY(NotEqualOp, "s", "s", "tensor<4xi1>");
  CHECK_BINARY(GreaterOp, "f", "g", "tensor<2x3xi1>");
  // The broadcasting twins broadcast 4x1 against 3.
  CHECK_BINARY(BroadcastingAdd, "c", "r", "tensor<4x3xf32>");
  CHECK_BINARY(BroadcastingSub, "c", "r", "tensor<4x3xf32>");
  CHECK_BINARY(BroadcastingMul, "c", "r", "tensor<4x3xf32>");
  CHECK_BINARY(BroadcastingDivide, "c", "r", "tensor<4x3xf32>");
  CHECK_BINARY(BroadcastingFloorDivide, "p", "q", "tensor<4x3xsi8>");
  CHECK_BINARY(BroadcastingModulo, "p", "q", "tensor<4x3xsi8>");
  CHECK_BINARY(BroadcastingPow, "c", "r", "tensor<4x3xf32>");
  CHECK_BINARY(BroadcastingMaximum, "p", "q", "tensor<4x3xsi8>");
  CHECK_BINARY(BroadcastingMinimum, "c", "r", "tensor<4x3xf32>");
  CHECK_BINARY(BroadcastingBitwiseAnd, "p", "q", "tensor<4x3xsi8>");
  CHECK_BINARY(BroadcastingBitwiseOr, "p", "q", "tensor<4x3xsi8>");
  CHECK_BINARY(BroadcastingBitwiseXor, "p", "q", "tensor<4x3xsi8>");
  CHECK_BINARY(BroadcastingAnd, "k", "l", "tensor<4x3xi1>");
  CHECK_BINARY(BroadcastingOr, "k", "l", "tensor<4x3xi1>");
  CHECK_BINARY(BroadcastingXor, "k", "l", "tensor<4x3xi1>");
  CHECK_BINARY(BroadcastingEqual, "c", "r", "tensor<4x3xi1>");
  CHECK_BINARY(BroadcastingNotEqual, "p", "q", "tensor<4x3xi1>");
  CHECK_BINARY(BroadcastingGreater, "c", "r", "tensor<4x3xi1>");
}

TEST_F(BinaryOpTest, MatmulsAndSelectsAreCreatedWithTheirInferredTypes) {
  parse(named("x", source("tensor<2x3x4xf32>")) + named("y", source("tensor<2x4x5xf32>")) +
        named("m", source("tensor<3x4xf32>")) + named("n", source("tensor<6x2x4x5xf32>")) +
        named("c", source("tensor<2x3xi1>")) + named("v", source("tensor<2x3xf32>")) +
        named("d", source("tensor<1x3xi1>")) + named("a", source("tensor<2x1xf32>")) +
        named("b", source("tensor<3xf32>")));
  CHECK_BINARY(BatchMatmulOp, "x", "y", "tensor<2x3x5xf32>");
  CHECK_BINARY(BroadcastingBatchMatmul, "m", "n", "tensor<6x2x3x5xf32>");
  checkCreation<WhereOp>([&] { return makeWhereOp(builder, loc, value("c"), value("v"), value("v")); },
                         "tensor<2x3xf32>", &ParsedModuleTest::text);
  checkCreation<BroadcastingWhere>(
      [&] { return makeBroadcastingWhere(builder, loc, value("d"), value("a"), value("b")); }, "tensor<2x3xf32>",
      &ParsedModuleTest::text);
}

TEST_F(BinaryOpTest, ElementwiseInferenceAndItsMessages) {
  checkInference<AddOp>({
      {operands("tensor<?x3xf32>", "tensor<2x?xf32>"), {"x", "y"}, "tensor<2x3xf32>"},
      // Another rank on the right is not read: the left shape stands.
      {operands("tensor<2x3xf32>", "tensor<3xf32>"), {"x", "y"}, "tensor<2x3xf32>"},
      {operands("tensor<*xf32>", "tensor<3xf32>"), {"x", "y"}, "tensor<*xf32>"},
      {operands("tensor<3xf32>", "tensor<3xf32>"), {"x"}, "error: expected exactly 2 operands"},
  });
  checkInference<BroadcastingMul>({
      {operands("tensor<4x1xf32>", "tensor<3xf32>"), {"x", "y"}, "tensor<4x3xf32>"},
      {operands("tensor<0x1xf32>", "tensor<1x5xf32>"), {"x", "y"}, "tensor<0x5xf32>"},
      {operands("tensor<2xf32>", "tensor<3xf32>"), {"x", "y"},
       "error: Expected inputs to have broadcastable shapes."},
      {operands("tensor<*xf32>", "tensor<3xf32>"), {"x", "y"}, "tensor<*xf32>"},
  });
  checkInference<BroadcastingGreater>({
      {operands("tensor<3x1xf32>", "tensor<4xf32>"), {"x", "y"}, "tensor<3x4xi1>"},
  });
}

TEST_F(BinaryOpTest, BatchMatmulInferenceAndItsMessages) {
  checkInference<BatchMatmulOp>({
      {operands("tensor<2x3x4xf32>", "tensor<2x4x5xf32>"), {"x", "y"}, "tensor<2x3x5xf32>"},
      {operands("tensor<?x3x4xf32>", "tensor<2x4x5xf32>"), {"x", "y"}, "tensor<2x3x5xf32>"},
      {operands("tensor<2x3x4xf32>", "tensor<4x5xf32>"), {"x", "y"}, "error: x, y must have the same rank"},
      {operands("tensor<4xf32>", "tensor<4xf32>"), {"x", "y"}, "error: x, y must be at least rank 2"},
      {operands("tensor<2x3x4xf32>", "tensor<2x5x5xf32>"), {"x", "y"}, "error: x, y has incompatible shape"},
      {operands("tensor<2x3x4xf32>", "tensor<3x4x5xf32>"), {"x", "y"}, "error: x, y has incompatible shape"},
      {operands("tensor<*xf32>", "tensor<4x5xf32>"), {"x", "y"}, "error: x must be a ranked tensor"},
  });
  checkInference<BroadcastingBatchMatmul>({
      {operands("tensor<3x4xf32>", "tensor<6x2x4x5xf32>"), {"x", "y"}, "tensor<6x2x3x5xf32>"},
      {operands("tensor<3x3x4xf32>", "tensor<2x4x5xf32>"), {"x", "y"},
       "error: x and y do not have broadcast compatible batch dimensions."},
  });
}

TEST_F(BinaryOpTest, WhereInferenceAndItsMessages) {
  auto three = [](const char *c, const char *a, const char *b) {
    return named("c", source(c)) + named("a", source(a)) + named("b", source(b));
  };
  checkInference<WhereOp>({
      {three("tensor<2x3xi1>", "tensor<2x3xf32>", "tensor<2x3xf32>"), {"c", "a", "b"}, "tensor<2x3xf32>"},
      {three("tensor<2x3xi1>", "tensor<2x3xf32>", "tensor<2x3xf16>"), {"c", "a", "b"},
       "error: a and b must have the same type"},
      {three("tensor<3x2xi1>", "tensor<2x3xf32>", "tensor<2x3xf32>"), {"c", "a", "b"},
       "error: condition shape must exactly match input shapes"},
  });
  checkInference<BroadcastingWhere>({
      {three("tensor<1x3xi1>", "tensor<2x1xf32>", "tensor<3xf32>"), {"c", "a", "b"}, "tensor<2x3xf32>"},
      {three("tensor<2xi1>", "tensor<3xf32>", "tensor<3xf32>"), {"c", "a", "b"},
       "error: condition shape and input shapes must be broadcastable to each other"},
  });
}

TEST_F(BinaryOpTest, FoldHooks) {
  parse(named("x", source("tensor<4xsi32>")) + named("f", source("tensor<4xf32>")) +
        named("b", source("tensor<2x2xi1>")) + named("c", "tarsel.constant dense<1> : tensor<4xsi32>") +
        named("d", "tarsel.constant dense<2> : tensor<4xsi32>") +
        named("t", "tarsel.constant dense<true> : tensor<2x2xi1>") +
        named("u", "tarsel.constant dense<false> : tensor<2x2xi1>") +
        named("add_cx", "tarsel.add %c, %x : (tensor<4xsi32>, tensor<4xsi32>) -> tensor<4xsi32>") +
        named("add_cd", "tarsel.add %c, %d : (tensor<4xsi32>, tensor<4xsi32>) -> tensor<4xsi32>") +
        named("and_tu", "tarsel.and %t, %u : (tensor<2x2xi1>, tensor<2x2xi1>) -> tensor<2x2xi1>") +
        named("and_bb", "tarsel.and %b, %b : (tensor<2x2xi1>, tensor<2x2xi1>) -> tensor<2x2xi1>") +
        named("xor_bb", "tarsel.xor %b, %b : (tensor<2x2xi1>, tensor<2x2xi1>) -> tensor<2x2xi1>") +
        named("eq_xx", "tarsel.equal %x, %x : (tensor<4xsi32>, tensor<4xsi32>) -> tensor<4xi1>") +
        named("eq_ff", "tarsel.equal %f, %f : (tensor<4xf32>, tensor<4xf32>) -> tensor<4xi1>"));
  // A constant on the left moves right, in place; two constants stay as
  // they are (constant arithmetic is not folded here).
  Operation *addCx = op("add_cx");
  SmallVector<OpFoldResult> results;
  EXPECT_TRUE(succeeded(addCx->fold(results)));
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(addCx->getOperand(0), value("x"));
  EXPECT_EQ(addCx->getOperand(1), value("c"));
  Operation *addCd = op("add_cd");
  results.clear();
  EXPECT_TRUE(failed(addCd->fold(results)));
  EXPECT_EQ(addCd->getOperand(0), value("c"));
  Operation *andTu = op("and_tu");
  results.clear();
  EXPECT_TRUE(failed(andTu->fold(results)));
  EXPECT_EQ(andTu->getOperand(0), value("t"));

  EXPECT_EQ(foldedValue(op("and_bb")), value("b"));
  auto falseSplat = dyn_cast_or_null<DenseElementsAttr>(foldedAttr(op("xor_bb")));
  ASSERT_TRUE(falseSplat);
  EXPECT_TRUE(falseSplat.isSplat());
  EXPECT_FALSE(falseSplat.getSplatValue<bool>());
  EXPECT_EQ(text(falseSplat.getType()), "tensor<2x2xi1>");
  auto trueSplat = dyn_cast_or_null<DenseElementsAttr>(foldedAttr(op("eq_xx")));
  ASSERT_TRUE(trueSplat);
  EXPECT_TRUE(trueSplat.getSplatValue<bool>());
  EXPECT_EQ(text(trueSplat.getType()), "tensor<4xi1>");
  // NaN is unequal to itself, so a float comparison with itself stays.
  EXPECT_FALSE(foldedAttr(op("eq_ff")));
}

} // namespace
} // namespace TarselModelDialectTests
