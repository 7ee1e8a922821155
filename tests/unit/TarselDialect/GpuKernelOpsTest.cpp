// The GPU kernel op: its operand segments through builders, properties and
// both bytecode encodings of the segment sizes.

#include "ParsedModuleTest.h"

#include "mlir/IR/Verifier.h"

#include <string>
#include <vector>

using namespace mlir;
using namespace mlir::tarsel;

namespace TarselModelDialectTests {
namespace {

class GpuKernelOpTest : public ParsedModuleTest {
protected:
  GpuKernelOpTest() {
    parse(R"mlir(
      %a = "test.source"() {name = "a"} : () -> tensor<4xf32>
      %b = "test.source"() {name = "b"} : () -> tensor<2x2xf16>
      %g = "test.source"() {name = "g"} : () -> tensor<3xui32>
      %t = "test.source"() {name = "t"} : () -> tensor<3xui16>
      %s = "test.source"() {name = "s"} : () -> tensor<1xui32>
    )mlir");
  }

  static std::vector<int32_t> segments(Glyra4KernelOp op) {
    ArrayRef<int32_t> sizes = op.getProperties().operandSegmentSizes;
    return {sizes.begin(), sizes.end()};
  }

  /// The kernel ops of `module` after writing it as bytecode of `version`
  /// and reading it back without verification (no tensor is in a GPU
  /// buffer yet, so kernels with arguments do not verify).
  std::vector<Glyra4KernelOp> kernelsThroughBytecode(int64_t version) {
    reread = throughBytecode(version, /*verifyAfterParse=*/false);
    if (!reread)
      return {};
    auto ops = reread->getOps<Glyra4KernelOp>();
    return {ops.begin(), ops.end()};
  }

  OwningOpRef<ModuleOp> reread;
};

TEST_F(GpuKernelOpTest, BuildersTakeTheSourceBeforeTheName) {
  Value a = value("a");
  Value b = value("b");
  Value g = value("g");
  Value t = value("t");
  Value s = value("s");
  Type output = type("tensor<2xf32>");
  Glyra4KernelOp fromText = makeGlyra4KernelOpWithTypes(
      builder, loc, TypeRange{output}, ValueRange{a, b}, g, t, ValueRange{s},
      "kernel void scale() {}", "scale");
  ASSERT_TRUE(fromText);
  EXPECT_EQ(fromText.getKernelSource(), "kernel void scale() {}");
  EXPECT_EQ(fromText.getKernelName(), "scale");
  EXPECT_EQ(segments(fromText), (std::vector<int32_t>{2, 1, 1, 1}));
  EXPECT_EQ(fromText.getThreadsPerGrid(), g);
  EXPECT_EQ(fromText.getThreadsPerThreadGroup(), t);
  EXPECT_EQ(fromText.getResultShapes().size(), 1u);
  EXPECT_EQ(fromText.getResultShapes()[0], s);

  Glyra4KernelOp fromAttrs = makeGlyra4KernelOpWithTypes(
      builder, loc, TypeRange{}, ValueRange{}, g, t, ValueRange{},
      builder.getStringAttr("src"), builder.getStringAttr("name"));
  ASSERT_TRUE(fromAttrs);
  EXPECT_EQ(fromAttrs.getKernelSource(), "src");
  EXPECT_EQ(fromAttrs.getKernelName(), "name");
  EXPECT_EQ(segments(fromAttrs), (std::vector<int32_t>{0, 1, 1, 0}));
  messages.clear();
  EXPECT_TRUE(succeeded(verify(fromAttrs)));
  EXPECT_TRUE(messages.empty());

  // Adding kernel arguments keeps the segment sizes in step.
  fromAttrs.getKernelArgsMutable().append(ValueRange{a});
  EXPECT_EQ(segments(fromAttrs), (std::vector<int32_t>{1, 1, 1, 0}));
  EXPECT_EQ(fromAttrs.getThreadsPerGrid(), g);
}

TEST_F(GpuKernelOpTest, SegmentSizesSurviveBothBytecodeEncodings) {
  Value a = value("a");
  Value g = value("g");
  Value t = value("t");
  Value s = value("s");
  makeGlyra4KernelOpWithTypes(builder, loc, TypeRange{}, ValueRange{}, g, t,
                              ValueRange{}, "s0", "k0");
  makeGlyra4KernelOpWithTypes(builder, loc, TypeRange{type("tensor<2xf32>")},
                              ValueRange{a, a, a}, g, t, ValueRange{s}, "s1", "k1");
  // Below version 6 the sizes are a dense array attribute, from 6 on the
  // bytecode's own array encoding.
  for (int64_t version : {5, 6}) {
    SCOPED_TRACE(version);
    std::vector<Glyra4KernelOp> read = kernelsThroughBytecode(version);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(segments(read[0]), (std::vector<int32_t>{0, 1, 1, 0}));
    EXPECT_EQ(read[0].getKernelName(), "k0");
    EXPECT_EQ(read[0].getKernelSource(), "s0");
    EXPECT_TRUE(succeeded(verify(read[0])));
    EXPECT_EQ(segments(read[1]), (std::vector<int32_t>{3, 1, 1, 1}));
    EXPECT_EQ(read[1].getKernelName(), "k1");
    EXPECT_EQ(read[1].getKernelArgs().size(), 3u);
  }
}

TEST_F(GpuKernelOpTest, PropertyConversion) {
  Glyra4KernelOp op = makeGlyra4KernelOpWithTypes(
      builder, loc, TypeRange{}, ValueRange{}, value("g"), value("t"), ValueRange{},
      "src", "name");
  Attribute four = builder.getDenseI32ArrayAttr({1, 1, 1, 1});
  struct Case {
    const char *what;
    DictionaryAttr from;
    std::vector<std::string> messages;
    std::vector<int32_t> segments;
  };
  const Case cases[] = {
      {"no sizes leave them", dictionary({}), {}, {0, 1, 1, 0}},
      {"the older name", dictionary({{"operand_segment_sizes", four}}), {}, {1, 1, 1, 1}},
      {"the current name wins",
       dictionary({{"operandSegmentSizes", builder.getDenseI32ArrayAttr({2, 1, 1, 0})},
                   {"operand_segment_sizes", four}}),
       {},
       {2, 1, 1, 0}},
      {"three sizes",
       dictionary({{"operandSegmentSizes", builder.getDenseI32ArrayAttr({1, 1, 1})}}),
       {"size mismatch in attribute conversion: 3 vs 4"},
       {2, 1, 1, 0}},
      {"a name that is no string",
       dictionary({{"kernel_name", builder.getI32IntegerAttr(1)}}),
       {"Invalid attribute `kernel_name` in property conversion: 1 : i32"},
       {2, 1, 1, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    LogicalResult result =
        Glyra4KernelOp::setPropertiesFromAttr(op.getProperties(), c.from, errorAtUnknown());
    EXPECT_EQ(succeeded(result), c.messages.empty());
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(segments(op), c.segments);
  }
  EXPECT_EQ(op.getKernelName(), "name");
  // The dictionary form always carries the sizes under their current name.
  EXPECT_EQ(op->getPropertiesAsAttribute(),
            dictionary({{"kernel_name", builder.getStringAttr("name")},
                        {"kernel_source", builder.getStringAttr("src")},
                        {"operandSegmentSizes", builder.getDenseI32ArrayAttr({2, 1, 1, 0})}}));
  EXPECT_EQ(op->getInherentAttr("operand_segment_sizes"),
            std::optional<Attribute>(builder.getDenseI32ArrayAttr({2, 1, 1, 0})));
}

} // namespace
} // namespace TarselModelDialectTests
