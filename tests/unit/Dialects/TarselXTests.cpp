// The hardware-constraint dialect: storage sizes and strides, the buffer
// backing query, the copies' shape inference and the creation functions.

#include "DialectTestSupport.h"

#include "compiler/dialects/tarsel/TensorEncodingChecks.h"
#include "compiler/dialects/tarselx/TarselXCreation.h"

#include "mlir/AsmParser/AsmParser.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/Builders.h"

#include <limits>
#include <optional>

using namespace mlir;
using namespace mlir::QUIB::Compiler::TarselX;

namespace {

constexpr int64_t kDyn = std::numeric_limits<int64_t>::min();

class TarselXTest : public TarselDialectTests::DialectTest {
protected:
  RankedTensorType tensor(llvm::StringRef text) {
    auto type = dyn_cast_or_null<RankedTensorType>(parseType(text, &context));
    EXPECT_TRUE(type) << text.str();
    return type;
  }
  std::string print(Attribute attr) {
    std::string text;
    llvm::raw_string_ostream os(text);
    attr.print(os);
    return text;
  }
};

TEST_F(TarselXTest, SizeAndStridesOfEncodedAndDenseTypes) {
  struct Case {
    const char *type;
    std::optional<std::vector<int64_t>> expected;
  };
  const Case cases[] = {
      {"tensor<3x10xf16, #tarselx.hw_constraints<Heap, alignments: [1x64x1], interleave: [1x1]>>",
       std::vector<int64_t>{192, 64, 1}},
      // Dense row-major with unit constraints.
      {"tensor<4x8xf32, #tarselx.hw_constraints<Heap, alignments: [1x1x1], interleave: [1x1]>>",
       std::vector<int64_t>{32, 8, 1}},
      // Interleave factor 2 on dimension 0.
      {"tensor<4x8xf32, #tarselx.hw_constraints<Heap, alignments: [1x1x1], interleave: [2x1]>>",
       std::vector<int64_t>{32, 16, 2}},
      // The total size is aligned too.
      {"tensor<3x5xf32, #tarselx.hw_constraints<Heap, alignments: [16x1x1], interleave: [1x1]>>",
       std::vector<int64_t>{16, 5, 1}},
      // Rank 0: one entry, the aligned unit.
      {"tensor<f32, #tarselx.hw_constraints<Heap, alignments: [8], interleave: []>>",
       std::vector<int64_t>{8}},
      // From the dynamic extent outwards the marker.
      {"tensor<2x?x4xf32, #tarselx.hw_constraints<Heap, alignments: [1x1x4x1], interleave: [1x1x1]>>",
       std::vector<int64_t>{kDyn, kDyn, 4, 1}},
      // A dynamic factor makes every entry dynamic.
      {"tensor<?x4xf32, #tarselx.hw_constraints<Heap, alignments: [1x1x1], interleave: [?x1]>>",
       std::vector<int64_t>{kDyn, kDyn, kDyn}},
      // Without a constraint encoding: dense row-major.
      {"tensor<4x8xf32>", std::vector<int64_t>{32, 8, 1}},
      {"tensor<4x?x8xf32>", std::vector<int64_t>{kDyn, kDyn, 8, 1}},
      {"tensor<f32>", std::vector<int64_t>{1}},
      {"tensor<4x8xf32, #param.ref<l> : !tarselx.hw_constraints>", std::vector<int64_t>{32, 8, 1}},
      // Sizes past the signed 64-bit range are not wrapped.
      {"tensor<4611686018427387904x4xf32>", std::nullopt},
  };
  for (const Case &c : cases) {
    RankedTensorType type = tensor(c.type);
    ASSERT_TRUE(type);
    std::optional<SmallVector<int64_t>> actual = getTensorSizeAndStrides(type);
    if (!c.expected) {
      EXPECT_FALSE(actual) << c.type;
      continue;
    }
    ASSERT_TRUE(actual) << c.type;
    EXPECT_EQ(std::vector<int64_t>(actual->begin(), actual->end()), *c.expected) << c.type;
  }
}

TEST_F(TarselXTest, UncheckedEncodingsThatCannotBeLaidOutGiveNothing) {
  // `get` does not check; such attributes never reach a verified type, but
  // the layout must not divide by zero, read past the shape or wrap.
  struct Case {
    std::vector<int64_t> alignments, interleave, shape;
  };
  const Case cases[] = {
      {{1, 1}, {0}, {4}},                       // factor 0
      {{1, 0}, {1}, {4}},                       // alignment 0
      {{1, -4}, {1}, {4}},                      // negative alignment
      {{1, 1, 1}, {1, 1}, {4}},                 // encoding of rank 2, shape of rank 1
      {{1, 1}, {1}, {4, 4}},                    // shape longer than the encoding
      {{std::numeric_limits<int64_t>::max(), 1}, {1}, {3}}, // aligning overflows
      {{1, 1, 1}, {1, 1}, {int64_t(1) << 62, 8}},           // multiplying overflows
  };
  for (const Case &c : cases) {
    auto attr = LMRQX_HardwareConstraints::get(&context, c.alignments, c.interleave,
                                               AllocationTypeEnum::Heap, {});
    EXPECT_FALSE(attr.getSizeAndStrides(c.shape)) << print(attr);
  }
}

TEST_F(TarselXTest, DefaultConstraintsPrintAsUnitLists) {
  auto attr = LMRQX_HardwareConstraints::getDefault(&context, 2);
  EXPECT_EQ(print(attr), "#tarselx.hw_constraints<Heap, alignments: [1x1x1], interleave: [1x1]>");
  EXPECT_EQ(LMRQX_HardwareConstraints::getDefault(&context, 2), attr);
  EXPECT_FALSE(attr.getBaseEncoding());
}

TEST_F(TarselXTest, OnlyGLYBufferBackingIsBufferBacked) {
  struct Case {
    const char *type;
    bool backed;
  };
  const Case cases[] = {
      {"tensor<4xf32, #tarselx.hw_constraints<GLYBuffer, alignments: [1x1], interleave: [1]>>", true},
      {"tensor<4xf32, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [1]>>", false},
      {"tensor<4xf32, #tarselx.hw_constraints<Quellet, alignments: [1x1], interleave: [1]>>", false},
      {"tensor<4xf32, #tarselx.image_constraints<GLYTexture, rowAlignmentsPerPlane: [64]>>", false},
      {"tensor<4xf32, #param.ref<l> : !tarselx.hw_constraints>", false},
      {"tensor<4xf32>", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(tarsel::isGLYBufferBackedTensor(tensor(c.type)), c.backed) << c.type;
  EXPECT_FALSE(tarsel::isGLYBufferBackedTensor(Type()));
  EXPECT_FALSE(tarsel::isGLYBufferBackedTensor(parseType("tensor<*xf32>", &context)));
}

TEST_F(TarselXTest, CreationFunctionsAndCopyShapeInference) {
  OpBuilder builder(&context);
  Location loc = builder.getUnknownLoc();
  auto plain = tensor("tensor<3x10xf16>");
  auto aligned =
      tensor("tensor<3x10xf16, #tarselx.hw_constraints<Heap, alignments: [1x64x1], interleave: [1x1]>>");
  auto flat = tensor("tensor<192xf16, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [1]>>");
  auto func = func::FuncOp::create(builder, loc, "f", builder.getFunctionType({plain}, {}));
  OwningOpRef<func::FuncOp> owner(func);
  Block *body = func.addEntryBlock();
  builder.setInsertionPointToEnd(body);

  CopyWithConstraintsOp copy = makeCopyWithConstraintsOpWithType(builder, loc, aligned, body->getArgument(0));
  ASSERT_TRUE(copy);
  ViewOp view = makeTarselXViewOpWithType(builder, loc, flat, copy.getResult());
  ASSERT_TRUE(view);
  CastOp cast = makeTarselXCastOpWithTypes(builder, loc, TypeRange{aligned}, copy.getResult());
  ASSERT_TRUE(cast);
  CopyDiscardingConstraintsOp discard = makeCopyDiscardingConstraintsOpGeneric(
      builder, loc, TypeRange{plain}, ValueRange{view.getResult()});
  ASSERT_TRUE(discard);
  func::ReturnOp::create(builder, loc);
  EXPECT_TRUE(succeeded(verify(func)));
  // The discarding copy changed the shape (192 against 3x10): it still
  // verifies, and its inferred shape is its source's.
  SmallVector<ShapedTypeComponents> components;
  ASSERT_TRUE(succeeded(CopyDiscardingConstraintsOp::inferReturnTypeComponents(
      &context, loc, ValueShapeRange(discard->getOperands()), {}, OpaqueProperties(nullptr), {}, components)));
  ASSERT_EQ(components.size(), 1u);
  EXPECT_EQ(llvm::to_vector(components[0].getDims()), SmallVector<int64_t>{192});
  EXPECT_EQ(components[0].getElementType(), builder.getF16Type());
  EXPECT_FALSE(components[0].getAttribute());

  TarselDialectTests::DiagnosticCollector diagnostics(context);
  components.clear();
  EXPECT_TRUE(failed(CopyWithConstraintsOp::inferReturnTypeComponents(
      &context, loc, ValueShapeRange(ValueRange{}), {}, OpaqueProperties(nullptr), {}, components)));
  EXPECT_TRUE(components.empty());
  ASSERT_EQ(diagnostics.messages.size(), 1u);
  EXPECT_EQ(diagnostics.messages[0], "expected exactly 1 operand");
}

TEST_F(TarselXTest, ConstantsMaterializeAsModelConstantsOfTheirOwnType) {
  OpBuilder builder(&context);
  Location loc = builder.getUnknownLoc();
  OwningOpRef<ModuleOp> module(ModuleOp::create(loc));
  builder.setInsertionPointToEnd(module->getBody());
  auto type = tensor("tensor<2xf32>");
  auto value = DenseElementsAttr::get(type, llvm::ArrayRef<float>{1.0f, 2.0f});
  Dialect *dialect = context.getLoadedDialect<TarselXDialect>();
  ASSERT_TRUE(dialect);

  Operation *made = dialect->materializeConstant(builder, value, type, loc);
  auto constant = dyn_cast_or_null<tarsel::ConstantOp>(made);
  ASSERT_TRUE(constant);
  EXPECT_EQ(constant->getResult(0).getType(), type);
  // Another requested type, or an untyped value, gives nothing.
  EXPECT_FALSE(dialect->materializeConstant(builder, value, tensor("tensor<2xf16>"), loc));
  EXPECT_FALSE(dialect->materializeConstant(builder, builder.getUnitAttr(), type, loc));
}

} // namespace
