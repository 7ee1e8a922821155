// The reductions, index reductions, sort, scan and scatters: result-type
// inference, the exact texts of their verifiers, the scatter mode's default
// through bytecode, and the terminator of their regions.

#include "ParsedModuleTest.h"

#include "compiler/dialects/tarsel/AxisOperands.h"

#include "mlir/Bytecode/BytecodeWriter.h"
#include "mlir/IR/Verifier.h"

#include <string>
#include <vector>

using namespace mlir;
using namespace mlir::tarsel;

namespace TarselModelDialectTests {
namespace {

class ReductionOpTest : public ParsedModuleTest {
protected:
  /// `%x` of type `inputType` and `%k` made by `axis`, a custom op form or
  /// a generic one.
  static std::string withAxis(const char *inputType, const char *axis) {
    return std::string("%x = \"test.source\"() {name = \"x\"} : () -> ") +
           inputType + "\n" + named("k", axis);
  }
};

TEST_F(ReductionOpTest, ReductionsKeepReducedDimensionsWithExtentOne) {
  const char *f = "tensor<2x3x4xf32>";
  const InferenceCase cases[] = {
      {withAxis(f, "tarsel.constant dense<[1]> : tensor<1xsi32>"), {"x", "k"},
       "tensor<2x1x4xf32>"},
      {withAxis(f, "tarsel.constant dense<[-1]> : tensor<1xsi32>"), {"x", "k"},
       "tensor<2x3x1xf32>"},
      // A narrow signed axis keeps its sign.
      {withAxis(f, "tarsel.constant dense<[-3]> : tensor<1xsi16>"), {"x", "k"},
       "tensor<1x3x4xf32>"},
      {withAxis(f, "tarsel.constant dense<[0, 0]> : tensor<2xsi32>"), {"x", "k"},
       "tensor<1x3x4xf32>"},
      {withAxis(f, "tarsel.constant dense<[-1, 0, 0]> : tensor<3xsi32>"), {"x", "k"},
       "tensor<1x3x1xf32>"},
      // Axes that name no dimension change nothing.
      {withAxis(f, "tarsel.constant dense<[5, -4]> : tensor<2xsi32>"), {"x", "k"},
       "tensor<2x3x4xf32>"},
      {withAxis(f, R"mlir("test.source"() : () -> tensor<1xsi32>)mlir"), {"x", "k"},
       "tensor<?x?x?xf32>"},
      // A constant that holds no integers counts as computed axes.
      {withAxis(f, "tarsel.constant dense<[1.0]> : tensor<1xf32>"), {"x", "k"},
       "tensor<?x?x?xf32>"},
      // A dynamic extent stays unless reduced.
      {withAxis("tensor<?x3xf32>", "tarsel.constant dense<[0]> : tensor<1xsi32>"),
       {"x", "k"}, "tensor<1x3xf32>"},
      {withAxis("tensor<?x?xf32>", "tarsel.constant dense<[0]> : tensor<1xsi32>"),
       {"x", "k"}, "tensor<1x?xf32>"},
      {withAxis(f, "tarsel.constant dense<[1]> : tensor<1xsi32>"), {"x", "k", "k"},
       "error: expected exactly 2 operands"},
      {withAxis("tensor<*xf32>", "tarsel.constant dense<[1]> : tensor<1xsi32>"),
       {"x", "k"}, "error: input must be a ranked tensor"},
  };
  checkInference<ReduceSumOp>(cases);
}

TEST_F(ReductionOpTest, EveryAxisReductionInfersTheSameWay) {
  parse(withAxis("tensor<2x3x4xf32>", "tarsel.constant dense<[-1, 0]> : tensor<2xsi32>"));
  SmallVector<Value> operands = values({"x", "k"});
  const std::string expected = "tensor<1x3x1xf32>";
  EXPECT_EQ(inferred<ReduceMaxOp>(operands), expected);
  EXPECT_EQ(inferred<ReduceMinOp>(operands), expected);
  EXPECT_EQ(inferred<ReduceMeanOp>(operands), expected);
  EXPECT_EQ(inferred<ReduceProductOp>(operands), expected);
  EXPECT_EQ(inferred<AllOp>(operands), expected);
  EXPECT_EQ(inferred<AnyOp>(operands), expected);
  // The region reduction takes its initial value third, and reads it not.
  SmallVector<Value> three = {value("x"), value("k"), value("x")};
  EXPECT_EQ(inferred<ReduceOp>(three), expected);
  EXPECT_EQ(inferred<ReduceOp>(operands), "error: expected exactly 3 operands");
}

TEST_F(ReductionOpTest, IndexReductionsGiveUnsignedPositions) {
  const InferenceCase cases[] = {
      {withAxis("tensor<2x3xf32>", "tarsel.constant dense<1> : tensor<si32>"), {"x", "k"},
       "tensor<2x1xui32>"},
      {withAxis("tensor<2x3xf32>", "tarsel.constant dense<-1> : tensor<si16>"), {"x", "k"},
       "tensor<2x1xui32>"},
      {withAxis("tensor<?x3xf32>", "tarsel.constant dense<1> : tensor<si32>"), {"x", "k"},
       "tensor<?x1xui32>"},
      {withAxis("tensor<2x3xf32>", R"mlir("test.source"() : () -> tensor<si32>)mlir"),
       {"x", "k"}, "tensor<?x?xui32>"},
      // An axis that names no dimension fails instead of writing outside
      // the shape.
      {withAxis("tensor<2x3xf32>", "tarsel.constant dense<2> : tensor<si32>"), {"x", "k"},
       "error: axis 2 is out of range for an input of rank 2"},
      {withAxis("tensor<2x3xf32>", "tarsel.constant dense<-3> : tensor<si32>"), {"x", "k"},
       "error: axis -3 is out of range for an input of rank 2"},
      {withAxis("tensor<f32>", "tarsel.constant dense<0> : tensor<si32>"), {"x", "k"},
       "error: axis 0 is out of range for an input of rank 0"},
      {withAxis("tensor<2x3xf32>", "tarsel.constant dense<> : tensor<0xsi32>"), {"x", "k"},
       "error: axis holds no value"},
      {withAxis("tensor<2x3xf32>", "tarsel.constant dense<1> : tensor<si32>"), {"x"},
       "error: expected exactly 2 operands"},
  };
  checkInference<ArgmaxOp>(cases);

  parse(withAxis("tensor<4x5x6xf32>", "tarsel.constant dense<-2> : tensor<si32>"));
  SmallVector<Value> four = {value("x"), value("k"), value("x"), value("x")};
  EXPECT_EQ(inferred<ReduceIndexOp>(four), "tensor<4x1x6xui32>");
  EXPECT_EQ(inferred<ReduceIndexOp>(values({"x", "k"})),
            "error: expected exactly 4 operands");
}

TEST_F(ReductionOpTest, ArgsortAndScanKeepTheInputShape) {
  parse(R"mlir(
    %x = "test.source"() {name = "x"} : () -> tensor<3x?xf16>
    %u = "test.source"() {name = "u"} : () -> tensor<*xf16>
    %e = "test.source"() {name = "e"} : () -> tensor<2x3xf32, #tarsel<tensor_encoding(1, 0)>>
  )mlir");
  EXPECT_EQ(inferred<ArgSortOp>(values({"x", "x", "x", "x"})), "tensor<3x?xsi32>");
  EXPECT_EQ(inferred<ArgSortOp>(values({"u"})), "error: input must be a ranked tensor");
  // No operand at all is refused, not read past.
  EXPECT_EQ(inferred<ArgSortOp>(ValueRange{}), "error: input must be a ranked tensor");

  EXPECT_EQ(inferred<ScanOp>(values({"x", "x", "x"})), "tensor<3x?xf16>");
  // The result carries no encoding.
  EXPECT_EQ(inferred<ScanOp>(values({"e", "x", "x"})), "tensor<2x3xf32>");
  EXPECT_EQ(inferred<ScanOp>(values({"u", "x", "x"})),
            "error: input of the scan op must be a ranked tensor");
  EXPECT_EQ(inferred<ScanOp>(values({"x", "x"})),
            "error: Scan Operation expects exactly 3 operands");
}

/// The messages that verifying the op named "op" of `text` reports.
struct VerifierCase {
  const char *text;
  std::vector<std::string> expected;
};

TEST_F(ReductionOpTest, VerifiersReportTheirExactTexts) {
  const char *b = R"mlir(%b = "test.source"() : () -> tensor<2x3xi1>
  )mlir";
  const VerifierCase cases[] = {
      // The axes-value message ends in a line feed.
      {R"mlir(%c = tarsel.constant dense<[-3]> : tensor<1xsi32>
         %0 = tarsel.all %b, %c attributes {name = "op"} : (tensor<2x3xi1>, tensor<1xsi32>) -> tensor<2x3xi1>)mlir",
       {"'tarsel.all' op Got invalid axes value -3. Each axes value must be between -2 "
        "and 1 inclusive.\n"}},
      // A text that begins with a blank shows two after the prefix.
      {R"mlir(%c = tarsel.constant dense<[0, 1, 1]> : tensor<3xsi32>
         %0 = tarsel.any %b, %c attributes {name = "op"} : (tensor<2x3xi1>, tensor<3xsi32>) -> tensor<2x3xi1>)mlir",
       {"'tarsel.any' op  number of axes to shrink 3 should be at least 1 and smaller "
        "than or equal to input rank 2"}},
      // A narrow constant -1 names the last dimension.
      {R"mlir(%c = tarsel.constant dense<[-1]> : tensor<1xsi16>
         %0 = tarsel.any %b, %c attributes {name = "op"} : (tensor<2x3xi1>, tensor<1xsi16>) -> tensor<2x1xi1>)mlir",
       {}},
      {R"mlir(%c = tarsel.constant dense<2> : tensor<si32>
         %x = "test.source"() : () -> tensor<2x3xf32>
         %t = "test.source"() : () -> tensor<i1>
         %0 = tarsel.sort %x, %c, %t, %t attributes {name = "op"} : (tensor<2x3xf32>, tensor<si32>, tensor<i1>, tensor<i1>) -> tensor<2x3xf32>)mlir",
       {"'tarsel.sort' op Invalid dim 2 when the input has rank 2"}},
      // A constant that holds no value, or no integers, is refused before
      // its first value is read.
      {R"mlir(%c = "tarsel.constant"() <{value = dense<> : tensor<0xsi32>}> : () -> tensor<si32>
         %x = "test.source"() : () -> tensor<2x3xf32>
         %t = "test.source"() : () -> tensor<i1>
         %0 = tarsel.sort %x, %c, %t, %t attributes {name = "op"} : (tensor<2x3xf32>, tensor<si32>, tensor<i1>, tensor<i1>) -> tensor<2x3xf32>)mlir",
       {"'tarsel.sort' op Unable to get value of constant dim"}},
      {R"mlir(%c = "tarsel.constant"() <{value = dense<> : tensor<0xui32>}> : () -> tensor<ui32>
         %x = "test.source"() : () -> tensor<4x8xf32>
         %t = "test.source"() : () -> tensor<i1>
         %0 = tarsel.scan %x, %c, %t combiner = <sum> : (tensor<4x8xf32>, tensor<ui32>, tensor<i1>) -> tensor<4x8xf32> {name = "op"})mlir",
       {"Unable to get value of constant axis"}},
      {R"mlir(%c = tarsel.constant dense<1.0> : tensor<f32>
         %x = "test.source"() : () -> tensor<4x8xf32>
         %t = "test.source"() : () -> tensor<i1>
         %0 = "tarsel.scan"(%x, %c, %t) <{scan_op = 0 : i32}> {name = "op"} : (tensor<4x8xf32>, tensor<f32>, tensor<i1>) -> tensor<4x8xf32>)mlir",
       {"'tarsel.scan' op operand #1 must be 0D Tarsel Tensor of 16-bit unsigned integer or "
        "32-bit unsigned integer values, but got 'tensor<f32>'"}},
      {R"mlir(%c = "tarsel.constant"() <{value = dense<[1.0]> : tensor<1xf32>}> : () -> tensor<si32>
         %x = "test.source"() : () -> tensor<4x5xf32>
         %i = "test.source"() : () -> tensor<4x5xsi32>
         %u = "test.source"() : () -> tensor<4x5xf32>
         %0 = tarsel.scatter_along_axis %x, %i, %u, %c : (tensor<4x5xf32>, tensor<4x5xsi32>, tensor<4x5xf32>, tensor<si32>) -> tensor<4x5xf32> {name = "op"})mlir",
       {"'tarsel.scatter_along_axis' op Unable to get value of constant axis"}},
      // The scan's axis message is a plain error.
      {R"mlir(%c = tarsel.constant dense<2> : tensor<ui32>
         %x = "test.source"() : () -> tensor<4x8xf32>
         %t = "test.source"() : () -> tensor<i1>
         %0 = tarsel.scan %x, %c, %t combiner = <sum> : (tensor<4x8xf32>, tensor<ui32>, tensor<i1>) -> tensor<4x8xf32> {name = "op"})mlir",
       {"Axis passed to scan is:2, expected Axis between 0 and 1, inclusive"}},
      {R"mlir(%c = tarsel.constant dense<0> : tensor<si32>
         %x = "test.source"() : () -> tensor<4x5xf32>
         %i = "test.source"() : () -> tensor<2x3xsi32>
         %u = "test.source"() : () -> tensor<2x3xf32>
         %0 = tarsel.scatter_along_axis %x, %i, %u, %c : (tensor<4x5xf32>, tensor<2x3xsi32>, tensor<2x3xf32>, tensor<si32>) -> tensor<4x5xf32> {name = "op"})mlir",
       {"'tarsel.scatter_along_axis' op Input shape[1] is 5, but indices shape [1] is 3"}},
      // The axis along which to scatter may differ in extent.
      {R"mlir(%c = tarsel.constant dense<-2> : tensor<si32>
         %x = "test.source"() : () -> tensor<4x5xf32>
         %i = "test.source"() : () -> tensor<2x5xsi32>
         %u = "test.source"() : () -> tensor<2x5xf32>
         %0 = tarsel.scatter_along_axis %x, %i, %u, %c : (tensor<4x5xf32>, tensor<2x5xsi32>, tensor<2x5xf32>, tensor<si32>) -> tensor<4x5xf32> {name = "op"})mlir",
       {}},
      {R"mlir(%x = "test.source"() : () -> tensor<4x5x6xf32>
         %i = "test.source"() : () -> tensor<2x3x2xsi32>
         %u = "test.source"() : () -> tensor<2x3x6xf32>
         %0 = tarsel.scatter_nd %x with %u at %i {
         ^bb0(%old: tensor<f32>, %new: tensor<f32>):
           tarsel.yield %new : tensor<f32>
         } : (tensor<4x5x6xf32>, tensor<2x3x6xf32>, tensor<2x3x2xsi32>) to tensor<4x5x6xf32> {name = "op"})mlir",
       {}},
      {R"mlir(%x = "test.source"() : () -> tensor<4x5x6xf32>
         %i = "test.source"() : () -> tensor<2x3x2xsi32>
         %u = "test.source"() : () -> tensor<2x3xf32>
         %0 = tarsel.scatter_nd %x with %u at %i {
         ^bb0(%old: tensor<f32>, %new: tensor<f32>):
           tarsel.yield %new : tensor<f32>
         } : (tensor<4x5x6xf32>, tensor<2x3xf32>, tensor<2x3x2xsi32>) to tensor<4x5x6xf32> {name = "op"})mlir",
       {"'tarsel.scatter_nd' op updates rank is 2 expected rank is 3"}},
      // An empty block is refused by the single-block rule first.
      {R"mlir(%x = "test.source"() : () -> tensor<4x5xf32>
         %i = "test.source"() : () -> tensor<4x1xsi32>
         %u = "test.source"() : () -> tensor<4x5xf32>
         %0 = "tarsel.scatter_nd"(%x, %i, %u) ({
         ^bb0(%old: tensor<f32>, %new: tensor<f32>):
         }) {name = "op"} : (tensor<4x5xf32>, tensor<4x1xsi32>, tensor<4x5xf32>) -> tensor<4x5xf32>)mlir",
       {"'tarsel.scatter_nd' op expects a non-empty block"}},
  };
  for (const VerifierCase &c : cases) {
    SCOPED_TRACE(c.text);
    // Parsed without verification, which is what the case checks.
    module = parseSourceString<ModuleOp>(
        std::string(b) + c.text, ParserConfig(&context, /*verifyAfterParse=*/false));
    ASSERT_TRUE(module);
    Operation *checked = op("op");
    ASSERT_TRUE(checked);
    messages.clear();
    EXPECT_EQ(succeeded(verify(checked)), c.expected.empty());
    EXPECT_EQ(messages, c.expected);
  }
}

TEST_F(ReductionOpTest, ScatterModeDefaultsToUpdateAndSurvivesBytecode) {
  parse(R"mlir(
    %x = "test.source"() {name = "x"} : () -> tensor<4x5xf32>
    %i = "test.source"() {name = "i"} : () -> tensor<2x5xsi32>
    %u = "test.source"() {name = "u"} : () -> tensor<2x5xf32>
    %k = "test.source"() {name = "k"} : () -> tensor<si32>
  )mlir");
  Type type = value("x").getType();
  auto unset = makeScatterAlongAxisOpWithType(builder, loc, type, value("x"), value("i"),
                                      value("u"), value("k"), ScatterModeAttr());
  auto max = makeScatterAlongAxisOpWithType(builder, loc, type, value("x"), value("i"),
                                    value("u"), value("k"), ScatterMode::max);
  ASSERT_TRUE(unset && max);
  EXPECT_EQ(unset.getScatterMode(), ScatterMode::update);
  // A cleared mode is written as absent and read back as the default.
  unset.setScatterModeAttr(ScatterModeAttr());
  ASSERT_FALSE(unset.getScatterModeAttr());

  std::string bytes;
  llvm::raw_string_ostream os(bytes);
  ASSERT_TRUE(succeeded(writeBytecodeToFile(*module, os)));
  OwningOpRef<ModuleOp> reread =
      parseSourceString<ModuleOp>(bytes, ParserConfig(&context));
  ASSERT_TRUE(reread);
  std::vector<ScatterMode> modes;
  for (ScatterAlongAxisOp op : reread->getOps<ScatterAlongAxisOp>()) {
    ASSERT_TRUE(op.getScatterModeAttr());
    modes.push_back(op.getScatterMode());
  }
  EXPECT_EQ(modes, (std::vector<ScatterMode>{ScatterMode::update, ScatterMode::max}));
}

TEST_F(ReductionOpTest, ScanCombinerIsARequiredProperty) {
  parse(R"mlir(
    %x = "test.source"() {name = "x"} : () -> tensor<4x8xf32>
    %k = "test.source"() {name = "k"} : () -> tensor<ui32>
    %t = "test.source"() {name = "t"} : () -> tensor<i1>
  )mlir");
  auto scan = makeScanOp(builder, loc, value("x"), value("k"), value("t"),
                         ScanOpCombiner::min);
  ASSERT_TRUE(scan);
  EXPECT_EQ(scan.getType(), value("x").getType());
  EXPECT_EQ(scan.getScanOp(), ScanOpCombiner::min);
  EXPECT_TRUE(succeeded(verify(scan)));
  // Scans compare and hash by their combiner.
  auto same = makeScanOp(builder, loc, value("x"), value("k"), value("t"),
                         ScanOpCombiner::min);
  auto other = makeScanOp(builder, loc, value("x"), value("k"), value("t"),
                          ScanOpCombiner::max);
  auto hash = [](ScanOp op) {
    return op->getName().hashOpProperties(op->getPropertiesStorage());
  };
  EXPECT_EQ(hash(scan), hash(same));
  EXPECT_NE(hash(scan), hash(other));
  EXPECT_EQ(scan->getPropertiesAsAttribute(), same->getPropertiesAsAttribute());
  EXPECT_NE(scan->getPropertiesAsAttribute(), other->getPropertiesAsAttribute());
  EXPECT_EQ(scan->getInherentAttr("axis"), std::nullopt);
  // A value of another kind clears the property, which verification then
  // misses.
  scan->setInherentAttr(StringAttr::get(&context, "scan_op"),
                        IntegerAttr::get(IntegerType::get(&context, 64), 1));
  EXPECT_FALSE(scan.getScanOpAttr());
  EXPECT_EQ(scan->getInherentAttr("scan_op"), std::optional<Attribute>(Attribute()));
  EXPECT_FALSE(scan->getPropertiesAsAttribute());
  messages.clear();
  EXPECT_TRUE(failed(verify(scan)));
  EXPECT_EQ(messages, std::vector<std::string>{"'tarsel.scan' op requires attribute 'scan_op'"});
}

TEST_F(ReductionOpTest, FailableArgmaxRefusesAnAxisOutsideTheInput) {
  parse(withAxis("tensor<2x3xf32>", "tarsel.constant dense<7> : tensor<si32>"));
  messages.clear();
  EXPECT_FALSE(tryMakeArgmaxOp(builder, loc, values({"x", "k"})));
  EXPECT_EQ(messages, std::vector<std::string>{
                          "axis 7 is out of range for an input of rank 2"});
}

TEST_F(ReductionOpTest, YieldInACombinerLeadsNowhere) {
  parse(R"mlir(
    %x = "test.source"() : () -> tensor<4x5xf32>
    %a = "test.source"() : () -> tensor<1xsi32>
    %z = "test.source"() : () -> tensor<f32>
    %0 = tarsel.reduce %x, %a, init %z {
    ^bb0(%acc: tensor<f32>, %e: tensor<f32>):
      tarsel.yield %acc : tensor<f32>
    } : (tensor<4x5xf32>, tensor<1xsi32>, tensor<f32>) -> tensor<4x1xf32>
  )mlir");
  ReduceOp reduce = *module->getOps<ReduceOp>().begin();
  auto yield = cast<YieldOp>(reduce.getReduction().front().getTerminator());
  SmallVector<RegionSuccessor> successors;
  cast<RegionBranchTerminatorOpInterface>(yield.getOperation())
      .getSuccessorRegions({Attribute()}, successors);
  EXPECT_TRUE(successors.empty());
  EXPECT_EQ(yield.getValues().size(), 1u);
  EXPECT_EQ(yield.getValues().front(), reduce.getReduction().getArgument(0));
}

TEST_F(ReductionOpTest, RegionReductionsAreBuiltWithAnEmptyRegionToFill) {
  parse(R"mlir(
    %x = "test.source"() {name = "x"} : () -> tensor<4x5xf32>
    %k = tarsel.constant dense<[-1]> : tensor<1xsi32> {name = "k"}
    %z = "test.source"() {name = "z"} : () -> tensor<f64>
  )mlir");
  ReduceOp reduce = makeReduceOp(builder, loc, value("x"), value("k"), value("z"));
  ASSERT_TRUE(reduce);
  EXPECT_EQ(text(reduce.getType()), "tensor<4x1xf32>");
  Region &body = reduce.getReduction();
  EXPECT_TRUE(body.empty());
  // Until its block is filled the op is refused.
  messages.clear();
  EXPECT_TRUE(failed(verify(reduce)));
  EXPECT_EQ(messages, std::vector<std::string>{
                          "'tarsel.reduce' op region #0 ('reduction') failed to "
                          "verify constraint: region with 1 blocks"});

  Type scalar = type("tensor<f64>");
  Block *block = builder.createBlock(&body, {}, {scalar, type("tensor<f32>")},
                                     {loc, loc});
  makeYieldOpGeneric(builder, loc, TypeRange{}, ValueRange{block->getArgument(0)});
  messages.clear();
  EXPECT_TRUE(succeeded(verify(reduce)));
  EXPECT_TRUE(messages.empty());
}

} // namespace
} // namespace TarselModelDialectTests
