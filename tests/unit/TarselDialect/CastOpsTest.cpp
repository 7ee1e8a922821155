// `tarsel.cast`: which middle types a cast chain can skip, and the shape
// inference of its shaped-type interface.

#include "ParsedModuleTest.h"

#include "compiler/dialects/tarsel/CastOps.h"

#include <string>
#include <vector>

using namespace mlir;
using namespace mlir::tarsel;

namespace TarselModelDialectTests {
namespace {

using CastOpTest = ParsedModuleTest;

TEST_F(CastOpTest, AChainSkipsOnlyAMiddleTypeThatHoldsEverySourceValue) {
  struct Case {
    const char *middle;
    const char *source;
    bool skips;
  };
  const Case cases[] = {
      // Floats: every exponent and significand bit of the source kept.
      {"f32", "f16", true},
      {"f64", "f32", true},
      {"f32", "bf16", true},
      {"f16", "f32", false},
      {"bf16", "f16", false},   // fewer significand bits
      {"f16", "bf16", false},   // fewer exponent bits
      {"f16", "f8E4M3FN", true},
      {"f16", "f8E5M2", true},
      {"f8E4M3FN", "f8E5M2", false},
      {"f8E4M3FN", "f4E2M1FN", true},
      {"f64", "f8E8M0FNU", true},
      {"f8E8M0FNU", "f4E2M1FN", false}, // no zero, no sign
      // Integers: same signedness and no narrower, or unsigned into wider
      // signed; the Boolean counts as unsigned 1-bit.
      {"si16", "si8", true},
      {"si8", "si8", true},
      {"si8", "si16", false},
      {"ui8", "si8", false},    // -1 saturates to 0
      {"si8", "ui8", false},    // 255 does not fit
      {"si16", "ui8", true},
      {"ui16", "ui8", true},
      {"ui8", "i1", true},
      {"si8", "i1", true},
      {"i1", "ui8", false},
      {"i32", "i16", true},
      {"si32", "i16", false},
      // Integers into floats: the significand holds the largest magnitude.
      {"f16", "ui8", true},
      {"f16", "si16", false},
      {"f32", "si16", true},
      {"f32", "si32", false},
      {"f64", "si32", true},
      {"f64", "ui64", false},
      {"bf16", "si8", true},
      {"bf16", "ui8", true},
      {"bf16", "ui16", false},
      {"f4E2M1FN", "ui2", true},
      {"f4E2M1FN", "si4", false},
      {"f8E8M0FNU", "ui2", false},
      {"f16", "i16", false},
      // Floats never fit integers.
      {"si32", "f16", false},
      {"si64", "f8E4M3FN", false},
      // Complex parts by parts; a real source in the real part.
      {"complex<f32>", "complex<f16>", true},
      {"complex<f16>", "complex<f32>", false},
      {"complex<f32>", "f16", true},
      {"complex<f32>", "si16", true},
      {"f32", "complex<f32>", false},
      {"index", "si32", false},
      // Shaped types by their elements.
      {"tensor<2xf32>", "tensor<2xf16>", true},
      {"tensor<2xf16>", "tensor<?xf32>", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(canSkipIntermediateCast(type(c.middle), type(c.source)), c.skips)
        << c.source << " through " << c.middle;
}

TEST_F(CastOpTest, ShapeInferenceKeepsTheOperandsDimensions) {
  parse(R"mlir(
    %d = "test.source"() {name = "d"} : () -> tensor<2x?xf32>
    %u = "test.source"() {name = "u"} : () -> tensor<*xf32>
  )mlir");
  SmallVector<ShapedTypeComponents> shapes;
  auto infer = [&](ValueRange operands) {
    shapes.clear();
    messages.clear();
    return CastOp::inferReturnTypeComponents(&context, loc, operands, DictionaryAttr(),
                                             OpaqueProperties(nullptr), RegionRange(),
                                             shapes);
  };
  ASSERT_TRUE(succeeded(infer(value("d"))));
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_TRUE(shapes.front().hasRank());
  EXPECT_EQ(shapes.front().getDims(), (ArrayRef<int64_t>{2, ShapedType::kDynamic}));
  EXPECT_FALSE(shapes.front().getElementType());
  EXPECT_TRUE(failed(infer({value("d"), value("d")})));
  EXPECT_EQ(messages, std::vector<std::string>{"expected exactly 1 operand"});
  EXPECT_TRUE(failed(infer(value("u"))));
  EXPECT_EQ(messages, std::vector<std::string>{"expected operand to be ranked tensor"});
}

TEST_F(CastOpTest, ResultShapesAreNeverReified) {
  parse(R"mlir(
    %x = "test.source"() : () -> tensor<2x3xf32>
    %c = tarsel.cast %x : tensor<2x3xf32> to tensor<2x3xf16> {name = "c"}
  )mlir");
  auto cast = llvm::cast<InferShapedTypeOpInterface>(op("c"));
  SmallVector<Value> shapes;
  EXPECT_TRUE(failed(cast.reifyReturnTypeShapes(builder, op("c")->getOperands(), shapes)));
  EXPECT_FALSE(llvm::isa<InferTypeOpInterface>(op("c")));
}

} // namespace
} // namespace TarselModelDialectTests
