// `tarsel.gather_along_axis` and `tarsel.gather_nd`: result-type inference
// and the refinement that never fails.

#include "ParsedModuleTest.h"

#include <string>
#include <vector>

using namespace mlir;
using namespace mlir::tarsel;

namespace TarselModelDialectTests {
namespace {

using GatherOpTest = ParsedModuleTest;

std::string sources(const char *input, const char *indices) {
  return "%x = \"test.source\"() {name = \"x\"} : () -> " + std::string(input) +
         "\n%i = \"test.source\"() {name = \"i\"} : () -> " + indices +
         "\n%k = \"test.source\"() {name = \"k\"} : () -> tensor<si32>\n";
}

TEST_F(GatherOpTest, GatherNdInference) {
  const std::vector<const char *> operands = {"x", "i"};
  const InferenceCase cases[] = {
      {sources("tensor<4x5x6xf32>", "tensor<2x3x2xsi32>"), operands, "tensor<2x3x6xf32>"},
      {sources("tensor<4x5x6xf32>", "tensor<7x3xsi32>"), operands, "tensor<7xf32>"},
      {sources("tensor<4x5x6xf32>", "tensor<7x0xsi32>"), operands, "tensor<7x4x5x6xf32>"},
      {sources("tensor<4x?x6xsi8>", "tensor<?x1xsi16>"), operands, "tensor<?x?x6xsi8>"},
      {sources("tensor<4x5x6xf32>", "tensor<2x4xsi32>"), operands,
       "error: last dimension of indices must <= input.rank"},
      {sources("tensor<4x5x6xf32>", "tensor<2x?xsi32>"), operands,
       "error: gather_nd requires the last dimension of indices to be statically known (got "
       "dynamic dimension). The output rank depends on the value of indices.shape[-1], which "
       "cannot be determined at compile time when this dimension is dynamic."},
      // Rank-0 indices have no innermost extent: refused, not read.
      {sources("tensor<4x5x6xf32>", "tensor<si32>"), operands,
       "error: indices must have rank >= 1"},
      {sources("tensor<4x5x6xf32>", "tensor<*xsi32>"), operands,
       "error: indices must be a ranked tensor"},
      {sources("tensor<*xf32>", "tensor<2xsi32>"), operands,
       "error: input must be a ranked tensor"},
      {sources("tensor<4xf32>", "tensor<2x1xsi32>"), {"x"}, "error: expected exactly 2 operands"},
  };
  checkInference<GatherNdOp>(cases);
}

TEST_F(GatherOpTest, GatherAlongAxisInference) {
  const std::vector<const char *> operands = {"x", "i", "k"};
  const InferenceCase cases[] = {
      {sources("tensor<3x4xf32>", "tensor<3x7xsi32>"), operands, "tensor<3x7xf32>"},
      {sources("tensor<3x?xf16>", "tensor<?x2xsi16>"), operands, "tensor<?x2xf16>"},
      {sources("tensor<3x4xf32>", "tensor<*xsi32>"), operands,
       "error: indices must be a ranked tensor"},
      {sources("tensor<*xf32>", "tensor<3xsi32>"), operands,
       "error: input must be a ranked tensor"},
      {sources("tensor<3x4xf32>", "tensor<3x7xsi32>"), {"x", "i"},
       "error: expected exactly 3 operands"},
  };
  checkInference<GatherAlongAxisOp>(cases);
}

TEST_F(GatherOpTest, RefinementSucceedsWhenInferenceFails) {
  parse(sources("tensor<4x5x6xf32>", "tensor<2x?xsi32>"));
  SmallVector<Type> types = {type("tensor<2x6xf16>")};
  EXPECT_TRUE(succeeded(GatherNdOp::refineReturnTypes(
      &context, std::nullopt, values({"x", "i"}), DictionaryAttr(), OpaqueProperties(nullptr),
      RegionRange(), types)));
  EXPECT_EQ(text(types.front()), "tensor<2x6xf16>");
  // A declared type the inferred one does not accept is replaced.
  parse(sources("tensor<3x4xf32>", "tensor<3x7xsi32>"));
  types = {type("tensor<3x8xf16>")};
  EXPECT_TRUE(succeeded(GatherAlongAxisOp::refineReturnTypes(
      &context, std::nullopt, values({"x", "i", "k"}), DictionaryAttr(),
      OpaqueProperties(nullptr), RegionRange(), types)));
  EXPECT_EQ(text(types.front()), "tensor<3x7xf32>");
}

} // namespace
} // namespace TarselModelDialectTests
