// Result-type inference of the lookup-table ops and of the bitmask sparse
// conversions.

#include "ParsedModuleTest.h"

#include <string>
#include <vector>

using namespace mlir;
using namespace mlir::tarsel;

namespace TarselModelDialectTests {
namespace {

class CompressionTest : public ParsedModuleTest {
protected:
  static std::string lut(const std::string &indices, const std::string &table,
                         const std::string &axis) {
    return namedValue("i", indices) + namedValue("l", table) +
           namedValue("a", axis);
  }

  static std::string sparse(const char *shape, const char *count) {
    std::string encoding = "#tarsel.sparse_tensor_encoding<bitmask, ";
    if (count)
      encoding += "numNonZero = " + std::string(count) + ", ";
    return "tensor<" + std::string(shape) + ", " + encoding +
           "posWidth = 1, crdWidth = 1>>";
  }
};

const std::vector<const char *> kLutOperands = {"i", "l", "a"};

TEST_F(CompressionTest, LutToDenseInference) {
  auto axis = [](int value) {
    return "dense<" + std::to_string(value) + "> : tensor<si16>";
  };
  const InferenceCase cases[] = {
      {lut("tensor<4x8xui4>", "tensor<2x1x16x2xf16>", axis(1)), kLutOperands,
       "tensor<4x16xf16>"},
      {lut("tensor<4x8xui4>", "tensor<2x1x16x2xf16>", axis(-1)), kLutOperands,
       "tensor<4x16xf16>"},
      {lut("tensor<4x8xui4>", "tensor<2x1x16x2xf16>", axis(0)), kLutOperands,
       "tensor<8x8xf16>"},
      {lut("tensor<4x8xui4>", "tensor<2x1x16x?xf16>", axis(1)), kLutOperands,
       "tensor<4x?xf16>"},
      // A vector size of 1 keeps the shape, whatever the axis.
      {lut("tensor<4x8xui4>", "tensor<2x4x16x1xsi8>", axis(7)), kLutOperands,
       "tensor<4x8xsi8>"},
      // An axis outside the rank never indexes the shape.
      {lut("tensor<4x8xui4>", "tensor<2x1x16x2xf16>", axis(2)), kLutOperands,
       "error: vector_axis must be within range (-indices_rank - 1, "
       "indices_rank) "
       "(exclusive). Provided axis: 2 for indices with rank: 2"},
      {lut("tensor<4x8xui4>", "tensor<2x1x16x2xf16>", axis(-3)), kLutOperands,
       "error: vector_axis must be within range (-indices_rank - 1, "
       "indices_rank) "
       "(exclusive). Provided axis: -3 for indices with rank: 2"},
      // A computed axis leaves the size to scale unknown: no type.
      {lut("tensor<4x8xui4>", "tensor<2x1x16x2xf16>", "tensor<si16>"),
       kLutOperands,
       "error: vector_axis must be a constant to infer the output type"},
      {lut("tensor<*xui4>", "tensor<2x1x16x2xf16>", axis(1)), kLutOperands,
       "error: indices must be a ranked tensor"},
      {lut("tensor<4x8xui4>", "tensor<*xf16>", axis(1)), kLutOperands,
       "error: lut must be a ranked tensor"},
      {lut("tensor<4x8xui4>", "tensor<2x1x16x2xf16>", axis(1)),
       {"i", "l"},
       "error: expected exactly 3 operands"},
  };
  checkInference<LutToDenseOp>(cases);
}

TEST_F(CompressionTest, LutToSparseInferenceScalesTheCount) {
  const std::string axis = "dense<-1> : tensor<si16>";
  const InferenceCase cases[] = {
      {lut(sparse("4x8xui4", "10"), "tensor<1x1x16x4xf32>", axis), kLutOperands,
       "tensor<4x32xf32, #tarsel.sparse_tensor_encoding<bitmask, numNonZero = "
       "40, "
       "posWidth = 1, crdWidth = 1>>"},
      {lut(sparse("4x8xui4", nullptr), "tensor<1x1x16x4xf32>", axis),
       kLutOperands,
       "tensor<4x32xf32, #tarsel.sparse_tensor_encoding<bitmask, posWidth = 1, "
       "crdWidth = 1>>"},
      {lut(sparse("4x8xui4", "40"), "tensor<1x1x16x?xf32>", axis), kLutOperands,
       "tensor<4x?xf32, #tarsel.sparse_tensor_encoding<bitmask, posWidth = 1, "
       "crdWidth = 1>>"},
      {lut("tensor<4x8xui4>", "tensor<1x1x16x4xf32>", axis), kLutOperands,
       "error: indices tensor type must have a sparse encoding attribute"},
  };
  checkInference<LutToSparseWithBitmaskOp>(cases);
}

TEST_F(CompressionTest, LutWithComputedAxisKeepsTheDeclaredType) {
  parse(lut("tensor<4x8xui4>", "tensor<2x1x16x2xf16>", "tensor<si16>"));
  SmallVector<Type> types{type("tensor<8x8xf16>")};
  EXPECT_TRUE(succeeded(LutToDenseOp::refineReturnTypes(
      &context, loc, values(kLutOperands), DictionaryAttr(),
      OpaqueProperties(nullptr), RegionRange(), types)));
  EXPECT_EQ(text(types.front()), "tensor<8x8xf16>");
  // Nothing to infer: the failable creation makes no op without a result.
  messages.clear();
  EXPECT_FALSE(tryMakeLutToDenseOp(builder, loc, values(kLutOperands)));
  EXPECT_EQ(messages,
            std::vector<std::string>{
                "vector_axis must be a constant to infer the output type"});
}

TEST_F(CompressionTest, SparseConversionInference) {
  const InferenceCase build[] = {
      {namedValue("v", "tensor<3xf32>") + namedValue("m", "tensor<2x4xui1>"),
       {"v", "m"},
       "tensor<2x4xf32, #tarsel.sparse_tensor_encoding<bitmask, numNonZero = "
       "3, "
       "posWidth = 1, crdWidth = 1>>"},
      // An unknown count of values is all bits set.
      {namedValue("v", "tensor<?xf16>") + namedValue("m", "tensor<2x?xui1>"),
       {"v", "m"},
       "tensor<2x?xf16, #tarsel.sparse_tensor_encoding<bitmask, numNonZero = "
       "18446744073709551615, posWidth = 1, crdWidth = 1>>"},
      {namedValue("v", "tensor<f32>") + namedValue("m", "tensor<2x4xui1>"),
       {"v", "m"},
       "error: values must be a ranked tensor of rank 1"},
      {namedValue("v", "tensor<3xf32>") + namedValue("m", "tensor<*xui1>"),
       {"v", "m"},
       "error: bitmask must be a ranked tensor"},
      {namedValue("v", "tensor<3xf32>"),
       {"v"},
       "error: build_sparse_with_bitmask expects exactly 2 operands"},
  };
  checkInference<BuildSparseWithBitmaskOp>(build);
  const InferenceCase toDense[] = {
      {namedValue("s", sparse("2x4xsi4", "3")), {"s"}, "tensor<2x4xsi4>"},
      {namedValue("s", sparse("2x4xsi4", "3")),
       {"s", "s"},
       "error: sparse_with_bitmask_to_dense expects exactly 1 operand."},
  };
  checkInference<SparseWithBitmaskToDenseOp>(toDense);
}

} // namespace
} // namespace TarselModelDialectTests
