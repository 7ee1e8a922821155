// `tarsel.concat`, `tarsel.expand_dims` and `tarsel.reshape`: result-type
// inference and refinement, folds, and the no-op reshape test.

#include "ParsedModuleTest.h"

#include "compiler/dialects/tarsel/ShapeOps.h"

#include <string>
#include <vector>

using namespace mlir;
using namespace mlir::tarsel;

namespace TarselModelDialectTests {
namespace {

using ShapeOpTest = ParsedModuleTest;

TEST_F(ShapeOpTest, ReshapeInference) {
  const char *input = R"mlir(%x = "test.source"() {name = "x"} : () -> tensor<2x3x4xf32>)mlir";
  auto withShape = [&](const char *shape) {
    return std::string(input) + "\n" + named("s", shape);
  };
  const InferenceCase cases[] = {
      {withShape("tarsel.constant dense<[4, -1]> : tensor<2xsi32>"), {"x", "s"},
       "tensor<4x6xf32>"},
      {withShape("tarsel.constant dense<[-1, -1]> : tensor<2xsi32>"), {"x", "s"},
       "error: new_shape cannot contains more than two -1"},
      {withShape("tarsel.constant dense<[5, -1]> : tensor<2xsi32>"), {"x", "s"},
       "error: new_shape which contains -1 cannot be resolved."},
      {withShape("tarsel.constant dense<[0, -1]> : tensor<2xsi32>"), {"x", "s"},
       "error: new_shape which contains -1 cannot be resolved."},
      // Any negative entry is the size to deduce; the verifier refuses -2.
      {withShape("tarsel.constant dense<[-2, 12]> : tensor<2xsi32>"), {"x", "s"},
       "tensor<2x12xf32>"},
      // A narrow signed entry keeps its sign.
      {withShape("tarsel.constant dense<[-1, 12]> : tensor<2xsi16>"), {"x", "s"},
       "tensor<2x12xf32>"},
      // Unsigned entries are sizes, all bits set included.
      {withShape("tarsel.constant dense<[4294967295, 1]> : tensor<2xui32>"), {"x", "s"},
       "tensor<4294967295x1xf32>"},
      {withShape("tarsel.constant dense<65535> : tensor<1xui16>"), {"x", "s"},
       "tensor<65535xf32>"},
      // Computed shapes.
      {withShape(R"mlir("test.source"() : () -> tensor<3xsi32>)mlir"), {"x", "s"},
       "tensor<?x?x?xf32>"},
      {withShape(R"mlir("test.source"() : () -> tensor<?xsi32>)mlir"), {"x", "s"},
       "error: the new shape cannot have dynamic rank"},
      // A constant that holds no integers counts as a computed shape.
      {withShape("tarsel.constant dense<[1.0, 2.0]> : tensor<2xf32>"), {"x", "s"},
       "tensor<?x?xf32>"},
      {withShape(R"mlir("test.source"() : () -> tensor<2x2xsi32>)mlir"), {"x", "s"},
       "error: new_shape must be a 1D tensor"},
      {withShape(R"mlir("test.source"() : () -> tensor<*xsi32>)mlir"), {"x", "s"},
       "error: new_shape must be a ranked tensor"},
      {withShape("tarsel.constant dense<[4, -1]> : tensor<2xsi32>"), {"x"},
       "error: expected exactly 2 operands"},
      {R"mlir(
         %x = "test.source"() {name = "x"} : () -> tensor<?x4xf32>
         %s = tarsel.constant dense<[-1, 2]> : tensor<2xsi32> {name = "s"}
       )mlir",
       {"x", "s"}, "tensor<?x2xf32>"},
      {R"mlir(
         %x = "test.source"() {name = "x"} : () -> tensor<*xf32>
         %s = tarsel.constant dense<[-1, 2]> : tensor<2xsi32> {name = "s"}
       )mlir",
       {"x", "s"}, "error: input must be a ranked tensor"},
      // The shape of a tensor, element type of the input.
      {R"mlir(
         %x = "test.source"() {name = "x"} : () -> tensor<10xf16>
         %y = "test.source"() : () -> tensor<5x?xsi8>
         %s = tarsel.get_shape %y : tensor<5x?xsi8> -> tensor<2xui32> {name = "s"}
       )mlir",
       {"x", "s"}, "tensor<5x?xf16>"},
  };
  checkInference<ReshapeOp>(cases);
}

TEST_F(ShapeOpTest, ReshapeBuildersInferTheType) {
  parse(R"mlir(
    %x = "test.source"() {name = "x"} : () -> tensor<2x3x4xf32>
    %s = tarsel.constant dense<[4, -1]> : tensor<2xsi32> {name = "s"}
  )mlir");
  ReshapeOp reshape = makeReshapeOp(builder, loc, value("x"), value("s"));
  EXPECT_EQ(text(reshape.getType()), "tensor<4x6xf32>");
  EXPECT_TRUE(succeeded(verify(reshape)));
}

TEST_F(ShapeOpTest, ReshapeRefinementMergesDeclaredSizes) {
  parse(R"mlir(
    %x = "test.source"() {name = "x"} : () -> tensor<24xf32>
    %y = "test.source"() : () -> tensor<4x?xf32>
    %s = tarsel.get_shape %y : tensor<4x?xf32> -> tensor<2xui32> {name = "s"}
  )mlir");
  struct Case {
    std::vector<const char *> declared;
    std::vector<const char *> refined;
    const char *message;
  };
  const Case cases[] = {
      {{"tensor<?x6xf32>"}, {"tensor<4x6xf32>"}, nullptr},
      {{"tensor<?x?xf32>"}, {"tensor<4x?xf32>"}, nullptr},
      // The declared encoding stays.
      {{"tensor<?x6xf32, #tarsel<tensor_encoding(0, 1)>>"},
       {"tensor<4x6xf32, #tarsel<tensor_encoding(0, 1)>>"}, nullptr},
      {{"tensor<3x6xf32>"}, {},
       "return type #0 dimension #0 mismatch: existing dimension size 3 does not match "
       "inferred dimension size 4"},
      {{"tensor<4x6xf16>"}, {},
       "return type #0 element type mismatch: existing element type 'f16' does not match "
       "inferred element type 'f32'"},
      {{"tensor<24xf32>"}, {},
       "return type #0 rank mismatch: existing rank 1 does not match inferred rank 2"},
      {{"tensor<*xf32>"}, {},
       "return type #0 mismatch: existing type 'tensor<*xf32>' is not compatible with "
       "inferred type 'tensor<4x?xf32>'"},
      {{"tensor<4x6xf32>", "tensor<4x6xf32>"}, {},
       "number of return types (2) does not match number of inferred types (1)"},
  };
  for (const Case &c : cases) {
    SmallVector<Type> types;
    for (const char *declared : c.declared)
      types.push_back(type(declared));
    messages.clear();
    LogicalResult result = ReshapeOp::refineReturnTypes(
        &context, loc, values({"x", "s"}), DictionaryAttr(), OpaqueProperties(nullptr),
        RegionRange(), types);
    SCOPED_TRACE(c.declared.front());
    if (!c.message) {
      ASSERT_TRUE(succeeded(result));
      ASSERT_EQ(types.size(), c.refined.size());
      for (auto [refined, expected] : llvm::zip(types, c.refined))
        EXPECT_EQ(text(refined), expected);
      EXPECT_TRUE(messages.empty());
    } else {
      EXPECT_TRUE(failed(result));
      EXPECT_EQ(messages, std::vector<std::string>{c.message});
    }
  }
  // A failed inference is named.
  SmallVector<Type> types = {type("tensor<4xf32>")};
  messages.clear();
  EXPECT_TRUE(failed(ReshapeOp::refineReturnTypes(&context, loc, values({"x"}), DictionaryAttr(),
                                                  OpaqueProperties(nullptr), RegionRange(), types)));
  EXPECT_EQ(messages, (std::vector<std::string>{"expected exactly 2 operands",
                                                "fails to infer the type of reshape op"}));
}

TEST_F(ShapeOpTest, ReshapeFoldsIntoTheFirstReshapesInputInPlace) {
  parse(R"mlir(
    %x = "test.source"() {name = "x"} : () -> tensor<2x3xf32>
    %t = "test.source"() {name = "t"} : () -> tensor<1xui32>
    %s = "test.source"() {name = "s"} : () -> tensor<2xui32>
    %0 = tarsel.reshape %x, %t : (tensor<2x3xf32>, tensor<1xui32>) -> tensor<6xf32>
    %1 = tarsel.reshape %0, %s : (tensor<6xf32>, tensor<2xui32>) -> tensor<3x2xf32> {name = "r"}
  )mlir");
  auto outer = cast<ReshapeOp>(op("r"));
  SmallVector<OpFoldResult> results;
  ASSERT_TRUE(succeeded(outer->fold(results)));
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(outer.getInput(), value("x"));
  EXPECT_EQ(outer.getNewShape(), value("s"));
}

TEST_F(ShapeOpTest, ConcatInference) {
  auto inputs = [](const char *axis, const char *first, const char *second) {
    return named("k", axis) + named("a", std::string("\"test.source\"() : () -> ") + first) +
           named("b", std::string("\"test.source\"() : () -> ") + second);
  };
  const char *axis0 = "tarsel.constant dense<0> : tensor<si32>";
  const char *axisLast = "tarsel.constant dense<-1> : tensor<si16>";
  const InferenceCase cases[] = {
      {inputs(axis0, "tensor<2x3xf32>", "tensor<4x3xf32>"), {"k", "a", "b"}, "tensor<6x3xf32>"},
      {inputs(axis0, "tensor<2x3xf32>", "tensor<?x3xf32>"), {"k", "a", "b"}, "tensor<?x3xf32>"},
      {inputs("tarsel.constant dense<-2> : tensor<si32>", "tensor<2x3xf32>", "tensor<?x3xf32>"),
       {"k", "a", "b"}, "tensor<?x3xf32>"},
      {inputs(axis0, "tensor<2x3xf32>", "tensor<2x4xf32>"), {"k", "a", "b"},
       "error: expected all input shapes to match along all dimensions other than the "
       "concat dimension"},
      {inputs(axisLast, "tensor<2x3xf32>", "tensor<2x4xf32>"), {"k", "a", "b"},
       "tensor<2x7xf32>"},
      // A dynamic extent matches only a dynamic one off the axis.
      {inputs(axisLast, "tensor<?x3xf32>", "tensor<2x4xf32>"), {"k", "a", "b"},
       "error: expected all input shapes to match along all dimensions other than the "
       "concat dimension"},
      {inputs(axis0, "tensor<f32>", "tensor<f32>"), {"k", "a", "b"}, "tensor<2xf32>"},
      {inputs(axis0, "tensor<2xf32>", "tensor<f32>"), {"k", "a", "b"}, "tensor<3xf32>"},
      {inputs(axis0, "tensor<f32>", "tensor<2x2xf32>"), {"k", "a", "b"},
       "error: expected all input tensors to have the same rank"},
      {inputs(axis0, "tensor<2xf32>", "tensor<2xf16>"), {"k", "a", "b"},
       "error: expected the same element type for all inputs to concat"},
      {inputs(axis0, "tensor<2xf32>", "tensor<*xf32>"), {"k", "a", "b"},
       "error: expected a ShapedType for all inputs to concat"},
      {inputs(axis0, "f32", "tensor<2xf32>"), {"k", "a", "b"},
       "error: expected a ShapedType for all inputs to concat"},
      // An axis beyond the rank sums nothing.
      {inputs("tarsel.constant dense<5> : tensor<si32>", "tensor<2x3xf32>", "tensor<2x3xf32>"),
       {"k", "a", "b"}, "tensor<2x3xf32>"},
      {inputs("tarsel.constant dense<[0, 1]> : tensor<2xsi32>", "tensor<2xf32>", "tensor<2xf32>"),
       {"k", "a", "b"}, "error: expected a single dimension along which to concat"},
      {inputs(axis0, "tensor<9223372036854775807xf32>", "tensor<1xf32>"), {"k", "a", "b"},
       "error: concatenated dimension size is too large"},
      // Without a constant axis, a readable one, or an input: no type.
      {inputs(R"mlir("test.source"() : () -> tensor<si32>)mlir", "tensor<2xf32>", "tensor<2xf32>"),
       {"k", "a", "b"}, "error:"},
      {inputs("tarsel.constant dense<0.0> : tensor<f32>", "tensor<2xf32>", "tensor<2xf32>"),
       {"k", "a", "b"}, "error:"},
      {inputs(axis0, "tensor<2xf32>", "tensor<2xf32>"), {"k"}, "error:"},
      {inputs(axis0, "tensor<2xf32>", "tensor<2xf32>"), {}, "error:"},
  };
  checkInference<ConcatOp>(cases);
}

TEST_F(ShapeOpTest, ConcatRefinementNeedsTheInferredTypeForAConstantAxis) {
  parse(R"mlir(
    %c = tarsel.constant dense<0> : tensor<si32> {name = "c"}
    %k = "test.source"() {name = "k"} : () -> tensor<si32>
    %a = "test.source"() {name = "a"} : () -> tensor<2x3xf32>
  )mlir");
  auto refine = [&](const char *axis, const char *declared) {
    messages.clear();
    SmallVector<Type> types = {type(declared)};
    return ConcatOp::refineReturnTypes(&context, loc, values({axis, "a", "a"}), DictionaryAttr(),
                                       OpaqueProperties(nullptr), RegionRange(), types);
  };
  EXPECT_TRUE(succeeded(refine("c", "tensor<4x3xf32>")));
  EXPECT_TRUE(failed(refine("c", "tensor<?x3xf32>")));
  EXPECT_EQ(messages,
            std::vector<std::string>{"inferred return types did not match actual return types"});
  EXPECT_TRUE(succeeded(refine("k", "tensor<?x3xf32>")));
  EXPECT_TRUE(messages.empty());
}

TEST_F(ShapeOpTest, ConcatFoldsASingleInputOfTheResultType) {
  parse(R"mlir(
    %k = "test.source"() : () -> tensor<si32>
    %a = "test.source"() {name = "a"} : () -> tensor<2x3xf32>
    %d = "test.source"() : () -> tensor<?x3xf32>
    %0 = tarsel.concat %k, %a : (tensor<si32>, tensor<2x3xf32>) -> tensor<2x3xf32> {name = "one"}
    %1 = tarsel.concat %k, %d : (tensor<si32>, tensor<?x3xf32>) -> tensor<2x3xf32> {name = "other"}
    %2 = tarsel.concat %k, %a, %a : (tensor<si32>, tensor<2x3xf32>, tensor<2x3xf32>) -> tensor<4x3xf32> {name = "two"}
  )mlir");
  EXPECT_EQ(foldedValue(op("one")), value("a"));
  EXPECT_FALSE(foldedValue(op("other")));
  EXPECT_FALSE(foldedValue(op("two")));
  auto concat = cast<ConcatOp>(op("two"));
  EXPECT_EQ(concat.getInputs().size(), 2u);
  EXPECT_EQ(concat.getODSOperandIndexAndLength(1), (std::pair<unsigned, unsigned>{1, 2}));
}

TEST_F(ShapeOpTest, ConcatCanonicalizesWithOnePatternOfItsOwn) {
  RewritePatternSet patterns(&context);
  ConcatOp::getCanonicalizationPatterns(patterns, &context);
  ASSERT_EQ(patterns.getNativePatterns().size(), 1u);
  const RewritePattern &pattern = *patterns.getNativePatterns().front();
  EXPECT_EQ(pattern.getRootKind(), OperationName("tarsel.concat", &context));
  EXPECT_EQ(pattern.getBenefit(), PatternBenefit(1));
  EXPECT_TRUE(pattern.getDebugName().ends_with("::ReplaceConcatScalarWithExpandDims"))
      << pattern.getDebugName().str();
}

TEST_F(ShapeOpTest, ExpandDimsInference) {
  auto on = [](const char *axes) {
    return named("x", "\"test.source\"() : () -> tensor<2x3xf32>") + named("a", axes);
  };
  const InferenceCase cases[] = {
      {on("tarsel.constant dense<0> : tensor<1xsi32>"), {"x", "a"}, "tensor<1x2x3xf32>"},
      {on("tarsel.constant dense<-1> : tensor<1xsi32>"), {"x", "a"}, "tensor<2x3x1xf32>"},
      {on("tarsel.constant dense<[1, 0]> : tensor<2xsi32>"), {"x", "a"}, "tensor<1x1x2x3xf32>"},
      {on("tarsel.constant dense<[3, 2]> : tensor<2xsi32>"), {"x", "a"}, "tensor<2x3x1x1xf32>"},
      {on("tarsel.constant dense<[-1, -2]> : tensor<2xsi32>"), {"x", "a"}, "tensor<2x3x1x1xf32>"},
      {on("tarsel.constant dense<2> : tensor<1xsi32>"), {"x", "a"}, "tensor<2x3x1xf32>"},
      {on("tarsel.constant dense<-1> : tensor<1xsi16>"), {"x", "a"}, "tensor<2x3x1xf32>"},
      {on("tarsel.constant dense<3> : tensor<1xsi32>"), {"x", "a"}, "error: invalid axis: 3."},
      {on("tarsel.constant dense<-4> : tensor<1xsi32>"), {"x", "a"}, "error: invalid axis: -4."},
      {on(R"mlir("test.source"() : () -> tensor<2xsi32>)mlir"), {"x", "a"},
       "tensor<?x?x?x?xf32>"},
      {on(R"mlir("test.source"() : () -> tensor<?xsi32>)mlir"), {"x", "a"},
       "error: cannot infer output type: axes length is dynamic"},
      {on(R"mlir("test.source"() : () -> tensor<1x1xsi32>)mlir"), {"x", "a"},
       "error: axes must be a 1D tensor"},
      {on(R"mlir("test.source"() : () -> tensor<*xsi32>)mlir"), {"x", "a"},
       "error: axes must be a ranked tensor"},
      {on("tarsel.constant dense<0.0> : tensor<1xf32>"), {"x", "a"},
       "error: axes must be a 1D int vector"},
      {R"mlir(
         %x = "test.source"() {name = "x"} : () -> tensor<*xf32>
         %a = tarsel.constant dense<0> : tensor<1xsi32> {name = "a"}
       )mlir",
       {"x", "a"}, "error: input must be a ranked tensor"},
      {on("tarsel.constant dense<0> : tensor<1xsi32>"), {"x"}, "error: expected exactly 2 operands"},
  };
  checkInference<ExpandDimsOp>(cases);
}

TEST_F(ShapeOpTest, ExpandDimsUndoesAShrinkDimsOfItsResultType) {
  parse(R"mlir(
    %x = "test.source"() {name = "x"} : () -> tensor<1x4xf32>
    %a = tarsel.constant dense<0> : tensor<1xsi32> {name = "a"}
  )mlir");
  Value x = value("x");
  Value axes = value("a");
  // The shrink_dims op of another family, built by its name.
  OperationState state(loc, "tarsel.shrink_dims");
  state.addOperands({x, axes});
  state.addTypes(type("tensor<4xf32>"));
  Operation *shrink = builder.create(state);
  ExpandDimsOp back = makeExpandDimsOpWithType(builder, loc, x.getType(), shrink->getResult(0), axes);
  EXPECT_EQ(foldedValue(back), x);
  ExpandDimsOp other =
      makeExpandDimsOpWithType(builder, loc, type("tensor<4x1xf32>"), shrink->getResult(0), axes);
  EXPECT_FALSE(foldedValue(other));
  ExpandDimsOp ofSource = makeExpandDimsOpWithType(builder, loc, type("tensor<1x1x4xf32>"), x, axes);
  EXPECT_FALSE(foldedValue(ofSource));
}

TEST_F(ShapeOpTest, NoopReshapes) {
  parse(R"mlir(
    %x = "test.source"() {name = "x"} : () -> tensor<2x3xf32>
    %y = "test.source"() {name = "y"} : () -> tensor<?x3xf32>
    %u = "test.source"() {name = "u"} : () -> tensor<*xf32>
    %n = "test.source"() : () -> tensor<2xui32>
    %c = tarsel.constant dense<[9, 9]> : tensor<2xui32>
    %k = tarsel.constant dense<0> : tensor<si32>
    %two = tarsel.constant dense<2> : tensor<1xui32>
    %three = tarsel.constant dense<3> : tensor<1xui32>
    %four = tarsel.constant dense<4> : tensor<1xui32>
    %m = "test.source"() : () -> tensor<1xui32>
    %23 = tarsel.concat %k, %two, %three : (tensor<si32>, tensor<1xui32>, tensor<1xui32>) -> tensor<2xui32>
    %24 = tarsel.concat %k, %two, %four : (tensor<si32>, tensor<1xui32>, tensor<1xui32>) -> tensor<2xui32>
    %233 = tarsel.concat %k, %two, %three, %three : (tensor<si32>, tensor<1xui32>, tensor<1xui32>, tensor<1xui32>) -> tensor<3xui32>
    %twom = tarsel.concat %k, %two, %m : (tensor<si32>, tensor<1xui32>, tensor<1xui32>) -> tensor<2xui32>
    %r0 = "test.reshape"(%x, %c) {name = "constant"} : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<2x3xf32>
    %r1 = "test.reshape"(%x, %c) {name = "constant_other"} : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<3x2xf32>
    %r2 = "test.reshape"(%y, %c) {name = "constant_dynamic"} : (tensor<?x3xf32>, tensor<2xui32>) -> tensor<?x3xf32>
    %r3 = "test.reshape"(%x, %23) {name = "concat"} : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<2x3xf32>
    %r4 = "test.reshape"(%x, %24) {name = "concat_other"} : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<2x4xf32>
    %r5 = "test.reshape"(%x, %233) {name = "concat_longer"} : (tensor<2x3xf32>, tensor<3xui32>) -> tensor<2x3xf32>
    %r6 = "test.reshape"(%x, %twom) {name = "concat_computed"} : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<2x3xf32>
    %r7 = "test.reshape"(%x, %n) {name = "computed"} : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<2x3xf32>
    %r8 = "test.reshape"(%x, %c) {name = "rank"} : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<6xf32>
    %r9 = "test.reshape"(%u, %c) {name = "unranked"} : (tensor<*xf32>, tensor<2xui32>) -> tensor<2x3xf32>
  )mlir");
  struct Case {
    const char *name;
    bool noop;
  };
  const Case cases[] = {
      {"constant", true},         {"constant_other", false}, {"constant_dynamic", false},
      {"concat", true},           {"concat_other", false},   {"concat_longer", false},
      {"concat_computed", false}, {"computed", false},       {"rank", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(isNoopReshape(value(c.name)), c.noop) << c.name;
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(isNoopReshape(value("unranked")));
  EXPECT_EQ(messages, std::vector<std::string>{"input and outputs must be ranked tensors\n"});
}

using ShapeOpDeathTest = ShapeOpTest;

TEST_F(ShapeOpDeathTest, AConcatWithoutAConstantAxisCannotInferItsType) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  parse(R"mlir(
    %k = "test.source"() {name = "k"} : () -> tensor<si32>
    %a = "test.source"() {name = "a"} : () -> tensor<2xf32>
  )mlir");
  EXPECT_DEATH(makeConcatOp(builder, loc, value("k"), ValueRange{value("a")}),
               "Failed to infer result type");
}

} // namespace
} // namespace TarselModelDialectTests
