// Constant operands read as number lists, the constant matchers, and the
// small constant builders.

#include "ParsedModuleTest.h"

#include "compiler/dialects/tarsel/ConstantReaders.h"

#include "mlir/IR/ImplicitLocOpBuilder.h"

#include <optional>
#include <vector>

using namespace mlir;
using namespace mlir::tarsel;

namespace TarselModelDialectTests {
namespace {

template <typename T, unsigned N>
std::optional<std::vector<T>> asVector(std::optional<SmallVector<T, N>> values) {
  if (!values)
    return std::nullopt;
  return std::vector<T>(values->begin(), values->end());
}

using ConstantReadersTest = ParsedModuleTest;

TEST_F(ConstantReadersTest, IntegerListsByEachReader) {
  struct Case {
    const char *constant;
    std::optional<std::vector<int32_t>> int32;
    std::optional<std::vector<int16_t>> int16;
    std::optional<std::vector<int64_t>> int64;
  };
  const Case cases[] = {
      {"dense<[1, -2]> : tensor<2xsi64>", {{1, -2}}, {{1, -2}}, {{1, -2}}},
      // Narrow signed elements: bit patterns zero-extended, values kept.
      {"dense<[1, -2, 3]> : tensor<3xsi16>", {{1, 65534, 3}}, {{1, -2, 3}}, {{1, -2, 3}}},
      {"dense<-1> : tensor<1xsi8>", {{255}}, {{255}}, {{-1}}},
      {"dense<7> : tensor<index>", {{7}}, {{7}}, {{7}}},
      // Low bits of wider values.
      {"dense<4294967301> : tensor<1xi64>", {{5}}, {{5}}, {{4294967301}}},
      {"dense<70000> : tensor<1xi64>", {{70000}}, {{4464}}, {{70000}}},
      {"dense<4294967295> : tensor<1xui32>", {{-1}}, {{-1}}, {{4294967295}}},
      // More than 64 bits: -1, and no list by value.
      {"dense<1180591620717411303424> : tensor<1xi128>", {{-1}}, {{-1}}, std::nullopt},
      {"dense<-3> : tensor<1xi128>", {{-3}}, {{-3}}, {{-3}}},
      {"dense<9223372036854775808> : tensor<1xui64>", {{0}}, {{0}}, std::nullopt},
      // A splat gives its value once per element; the Boolean reads as 1.
      {"dense<3> : tensor<4xsi32>", {{3, 3, 3, 3}}, {{3, 3, 3, 3}}, {{3, 3, 3, 3}}},
      {"dense<true> : tensor<2xi1>", {{1, 1}}, {{1, 1}}, {{1, 1}}},
      {"dense<1.5> : tensor<2xf32>", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.constant);
    parse((std::string("%c = tarsel.constant ") + c.constant + " {name = \"c\"}").c_str());
    Value constant = value("c");
    EXPECT_EQ(asVector(getConstantIntValues(constant)), c.int32);
    EXPECT_EQ(asVector(getConstantIntegerValues(constant)), c.int32);
    EXPECT_EQ(asVector(getConstantInt16Values(constant)), c.int16);
    EXPECT_EQ(asVector(getConstantInt64Values(constant)), c.int64);
  }
}

TEST_F(ConstantReadersTest, FloatListsByEachReader) {
  parse(R"mlir(
    %h = tarsel.constant dense<[1.5, -2.0]> : tensor<2xf16> {name = "h"}
    %d = tarsel.constant dense<0.1> : tensor<f64> {name = "d"}
    %f = tarsel.constant dense<0.1> : tensor<f32> {name = "f"}
    %i = tarsel.constant dense<1> : tensor<si32> {name = "i"}
  )mlir");
  EXPECT_EQ(asVector(getConstantFloatValues(value("h"))), (std::vector<float>{1.5f, -2.0f}));
  EXPECT_EQ(asVector(getConstantDoubleValues(value("h"))), (std::vector<double>{1.5, -2.0}));
  EXPECT_EQ(asVector(getConstantFloatValues(value("d"))), std::vector<float>{0.1f});
  EXPECT_EQ(asVector(getConstantDoubleValues(value("d"))), std::vector<double>{0.1});
  EXPECT_EQ(asVector(getConstantDoubleValues(value("f"))),
            std::vector<double>{static_cast<double>(0.1f)});
  EXPECT_FALSE(getConstantFloatValues(value("i")));
  EXPECT_FALSE(getConstantDoubleValues(value("i")));
}

TEST_F(ConstantReadersTest, OnlyConstantLikeProducersAreRead) {
  parse(R"mlir(
    %s = "test.source"() {name = "s"} : () -> tensor<2xsi32>
    %c = tarsel.constant dense<[1, 2]> : tensor<2xsi32> {name = "c"}
    %x = tarsel.constant 3 : i32 {name = "x"}
    "test.region"() ({
    ^bb0(%arg: tensor<2xsi32>):
      "test.sink"(%arg) {name = "sink"} : (tensor<2xsi32>) -> ()
    }) : () -> ()
  )mlir");
  Value argument = op("sink")->getOperand(0);
  for (Value nonConstant : {value("s"), argument}) {
    EXPECT_FALSE(isDefinedByConstantLikeOp(nonConstant));
    EXPECT_FALSE(getConstantIntValues(nonConstant));
    EXPECT_FALSE(getConstantInt64Values(nonConstant));
    EXPECT_FALSE(matchConstantIntValues(nonConstant, {1, 2}));
  }
  EXPECT_TRUE(isDefinedByConstantLikeOp(value("c")));
  // A scalar attribute is constant but holds no dense elements.
  EXPECT_TRUE(isDefinedByConstantLikeOp(value("x")));
  EXPECT_FALSE(getConstantIntValues(value("x")));
  EXPECT_FALSE(matchDenseElementsConstant(op("x")));
  EXPECT_FALSE(matchDenseElementsConstant(nullptr));

  DenseElementsAttr dense;
  EXPECT_TRUE(matchDenseElementsConstant(op("c"), &dense));
  EXPECT_EQ(dense.getNumElements(), 2);
  DenseIntElementsAttr integers;
  EXPECT_TRUE(matchDenseIntElementsConstant(op("c"), &integers));
  EXPECT_FALSE(matchDenseFPElementsConstant(op("c")));
  EXPECT_FALSE(matchDenseIntElementsConstant(op("s")));
}

TEST_F(ConstantReadersTest, ConstantsComparedAtTheirElementWidth) {
  parse(R"mlir(
    %a = tarsel.constant dense<-1> : tensor<1xsi8> {name = "a"}
    %b = tarsel.constant dense<[2, 3]> : tensor<2xui32> {name = "b"}
    %c = tarsel.constant dense<1.0> : tensor<1xf32> {name = "c"}
    %d = tarsel.constant dense<1> : tensor<1xindex> {name = "d"}
  )mlir");
  struct Case {
    const char *name;
    std::vector<int32_t> expected;
    bool matches;
  };
  const Case cases[] = {
      {"a", {255}, true},  // 255 truncated to 8 bits is -1
      {"a", {-1}, true},
      {"a", {254}, false},
      {"b", {2, 3}, true},
      {"b", {2}, false},   // counts differ
      {"b", {3, 2}, false},
      {"c", {1}, false},   // not integer elements
      {"d", {1}, false},   // index elements are not integers here
  };
  for (const Case &c : cases)
    EXPECT_EQ(matchConstantIntValues(value(c.name), c.expected), c.matches) << c.name;
}

TEST_F(ConstantReadersTest, StaticTypesAndDynamicDimensions) {
  EXPECT_TRUE(isStaticTensorType(type("tensor<2x3xf32>")));
  EXPECT_TRUE(isStaticTensorType(type("tensor<f32>")));
  EXPECT_FALSE(isStaticTensorType(type("tensor<2x?xf32>")));
  EXPECT_FALSE(isStaticTensorType(type("tensor<*xf32>")));
  EXPECT_FALSE(isStaticTensorType(type("f32")));
  EXPECT_EQ(countDynamicDims(cast<ShapedType>(type("tensor<?x4x?xf32>"))), 2);
  EXPECT_EQ(countDynamicDims(cast<ShapedType>(type("tensor<f32>"))), 0);
  EXPECT_EQ(countDynamicDims(cast<ShapedType>(type("tensor<*xf32>"))), 0);
}

TEST_F(ConstantReadersTest, UnsignedVectorConstantsAtTheBuildersLocation) {
  parse("");
  Location here = FileLineColLoc::get(&context, "model.py", 3, 4);
  ImplicitLocOpBuilder at(here, builder);
  const uint32_t values[] = {7, 4294967295u};
  Value vector = makeUInt32VectorConstant(at, values, 2);
  EXPECT_EQ(vector.getType(), type("tensor<2xui32>"));
  EXPECT_EQ(vector.getLoc(), here);
  EXPECT_EQ(getConstantInt64Values(vector),
            (SmallVector<int64_t, 12>{7, 4294967295}));
  Value empty = makeUInt32VectorConstant(at, nullptr, 0);
  EXPECT_EQ(empty.getType(), type("tensor<0xui32>"));

  ConstantOp scalar = makeConstantOpAtImplicitLoc(at, builder.getI32IntegerAttr(5));
  EXPECT_EQ(scalar.getType(), builder.getI32Type());
  EXPECT_EQ(scalar.getLoc(), here);
}

} // namespace
} // namespace TarselModelDialectTests
