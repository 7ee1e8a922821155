// The broadcast rule of two shapes, the shape text, the small constants and
// the accumulation element types.

#include "ParsedModuleTest.h"

#include "compiler/dialects/tarsel/ConstantReaders.h"
#include "compiler/dialects/tarsel/ShapeHelpers.h"

#include "mlir/IR/ImplicitLocOpBuilder.h"

#include <limits>
#include <optional>
#include <vector>

using namespace mlir;
using namespace mlir::tarsel;

namespace TarselModelDialectTests {
namespace {

constexpr int64_t kDyn = ShapedType::kDynamic;

TEST(BroadcastRuleTest, ShapesAlignAtTheirLastDimensions) {
  struct Case {
    std::vector<int64_t> lhs, rhs;
    std::optional<std::vector<int64_t>> broadcast;
  };
  const Case cases[] = {
      {{3, 1}, {4}, {{3, 4}}},
      {{2, 1, 5}, {7, 1}, {{2, 7, 5}}},
      {{}, {4, 5}, {{4, 5}}},
      {{kDyn, 3}, {4, 1}, {{4, 3}}},
      {{1}, {kDyn}, {{kDyn}}},
      {{0}, {kDyn}, {{kDyn}}},
      {{5}, {kDyn}, {{5}}},
      {{kDyn}, {kDyn}, {{kDyn}}},
      {{0}, {1}, {{0}}},
      {{1}, {0}, {{0}}},
      {{0}, {5}, std::nullopt},
      {{2, 3}, {3, 2}, std::nullopt},
      {{kDyn, 1}, {1, 3}, {{kDyn, 3}}},
      {{1, kDyn}, {kDyn, 1}, {{kDyn, kDyn}}},
      {{kDyn, 2, 3}, {3}, {{kDyn, 2, 3}}},
  };
  for (const Case &c : cases) {
    FailureOr<SmallVector<int64_t>> result = computeBroadcastedShape(c.lhs, c.rhs);
    SCOPED_TRACE(formatShape(c.lhs) + " with " + formatShape(c.rhs));
    ASSERT_EQ(succeeded(result), c.broadcast.has_value());
    if (c.broadcast)
      EXPECT_EQ(std::vector<int64_t>(result->begin(), result->end()), *c.broadcast);
  }
}

TEST(BroadcastRuleTest, ShapeText) {
  EXPECT_EQ(formatShape({2, 3, 1}), "2x3x1");
  EXPECT_EQ(formatShape({4, kDyn}), "4x-9223372036854775808");
  EXPECT_EQ(formatShape({}), "");
}

using ShapeHelpersTest = ParsedModuleTest;

TEST_F(ShapeHelpersTest, IntegerAndBooleanConstants) {
  parse("");
  ImplicitLocOpBuilder here(loc, builder);
  struct Case {
    Value made;
    const char *type;
    std::vector<int64_t> values;
  };
  const Case cases[] = {
      {makeI32VectorConstant(here, {7}), "tensor<1xsi32>", {7}},
      {makeI32VectorConstant(here, {1, -2}), "tensor<2xsi32>", {1, -2}},
      {makeI32VectorConstant(here, {}), "tensor<0xsi32>", {}},
      {makeI32Constant(here, {7}), "tensor<si32>", {7}},
      {makeI32Constant(here, {1, -2}), "tensor<2xsi32>", {1, -2}},
      {makeBoolConstant(here, {true}), "tensor<i1>", {1}},
      {makeBoolConstant(here, {true, false, true}), "tensor<3xi1>", {1, 0, 1}},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(text(c.made.getType()), c.type);
    std::optional<SmallVector<int64_t, 12>> values = getConstantInt64Values(c.made);
    ASSERT_TRUE(values) << c.type;
    EXPECT_EQ(std::vector<int64_t>(values->begin(), values->end()), c.values) << c.type;
  }
}

TEST_F(ShapeHelpersTest, HighestAndLowestValues) {
  parse("");
  ImplicitLocOpBuilder here(loc, builder);
  struct Case {
    const char *elementType;
    const char *highest;
    const char *lowest;
  };
  const Case cases[] = {
      {"ui8", "dense<255> : tensor<ui8>", "dense<0> : tensor<ui8>"},
      {"si8", "dense<127> : tensor<si8>", "dense<-128> : tensor<si8>"},
      {"i16", "dense<32767> : tensor<i16>", "dense<-32768> : tensor<i16>"},
      {"f16", "dense<6.550400e+04> : tensor<f16>", "dense<-6.550400e+04> : tensor<f16>"},
      {"bf16", "dense<3.389530e+38> : tensor<bf16>", "dense<-3.389530e+38> : tensor<bf16>"},
      {"f8E4M3FN", "dense<4.480000e+02> : tensor<f8E4M3FN>",
       "dense<-4.480000e+02> : tensor<f8E4M3FN>"},
      // Without negative numbers the smallest value is the lowest.
      {"f8E8M0FNU", "dense<1.701410e+38> : tensor<f8E8M0FNU>",
       "dense<5.877470e-39> : tensor<f8E8M0FNU>"},
  };
  auto printed = [](Value value) {
    std::string out;
    llvm::raw_string_ostream os(out);
    value.getDefiningOp<ConstantOp>().getValueAttr().print(os);
    return out;
  };
  for (const Case &c : cases) {
    Type element = type(c.elementType);
    EXPECT_EQ(printed(makeHighestValueConstant(here, element)), c.highest);
    EXPECT_EQ(printed(makeLowestValueConstant(here, element)), c.lowest);
  }
  Type complex = type("complex<f32>");
  EXPECT_FALSE(makeHighestValueConstant(here, complex));
  EXPECT_FALSE(makeLowestValueConstant(here, complex));
}

TEST_F(ShapeHelpersTest, AccumulationElementTypes) {
  struct Case {
    const char *element;
    const char *accumulation;
  };
  const Case cases[] = {
      {"ui8", "ui64"}, {"ui64", "ui64"}, {"si16", "si64"}, {"bf16", "f64"},
      {"f16", "f64"},  {"f64", "f64"},   {"i32", "i32"},   {"complex<f32>", "complex<f32>"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(getAccumulationElementType(type(c.element)), type(c.accumulation))
        << c.element;
}

} // namespace
} // namespace TarselModelDialectTests
