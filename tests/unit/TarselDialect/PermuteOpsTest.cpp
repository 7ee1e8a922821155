// `tarsel.tile` and `tarsel.transpose`: result-type inference and the
// transpose builder that derives its result type without failing.

#include "ParsedModuleTest.h"

#include <string>
#include <vector>

using namespace mlir;
using namespace mlir::tarsel;

namespace TarselModelDialectTests {
namespace {

class PermuteOpTest : public ParsedModuleTest {
protected:
  /// `%x` of type `input` and `%p` made by `second` (a custom or generic op).
  static std::string inputAnd(const char *input, const char *second) {
    return named("x", std::string("\"test.source\"() : () -> ") + input) + named("p", second);
  }
};

TEST_F(PermuteOpTest, TileInference) {
  const std::vector<const char *> operands = {"x", "p"};
  const InferenceCase cases[] = {
      {inputAnd("tensor<2x3xf32>", "tarsel.constant dense<[2, 4]> : tensor<2xui32>"), operands,
       "tensor<4x12xf32>"},
      {inputAnd("tensor<2x3xf32>", "tarsel.constant dense<4> : tensor<1xui16>"), operands,
       "tensor<2x12xf32>"},
      {inputAnd("tensor<2x3xf32>", "tarsel.constant dense<> : tensor<0xui32>"), operands,
       "tensor<2x3xf32>"},
      {inputAnd("tensor<?x3xi1>", "tarsel.constant dense<[2, 0]> : tensor<2xui32>"), operands,
       "tensor<?x0xi1>"},
      {inputAnd("tensor<2x3xf32>", "\"test.source\"() : () -> tensor<2xui32>"), operands,
       "tensor<?x?xf32>"},
      {inputAnd("tensor<2x3xf32>", "tarsel.constant dense<[1, 2, 3]> : tensor<3xui32>"),
       operands, "error: number of elements in dims must be less than or equal to input rank"},
      // The low 32 bits of each count, taken as a signed number.
      {inputAnd("tensor<2x3xf32>", "tarsel.constant dense<4294967295> : tensor<1xui32>"),
       operands, "error: negative values are not allowed in dims"},
      {inputAnd("tensor<2x3xf32>", "tarsel.constant dense<65535> : tensor<1xui16>"), operands,
       "tensor<2x196605xf32>"},
      {inputAnd("tensor<4611686018427387904xf32>", "tarsel.constant dense<2> : tensor<1xui32>"),
       operands, "error: tiled dimension size is too large"},
      {inputAnd("tensor<2x3xf32>", "\"test.source\"() : () -> tensor<2x1xui32>"), operands,
       "error: dims must be a 1D tensor"},
      {inputAnd("tensor<*xf32>", "\"test.source\"() : () -> tensor<2xui32>"), operands,
       "error: input must be a ranked tensor"},
  };
  checkInference<TileOp>(cases);
}

TEST_F(PermuteOpTest, TransposeInference) {
  const std::vector<const char *> operands = {"x", "p"};
  const InferenceCase cases[] = {
      {inputAnd("tensor<2x3x4xf32>", "tarsel.constant dense<[2, 0, 1]> : tensor<3xui32>"),
       operands, "tensor<4x2x3xf32>"},
      {inputAnd("tensor<?x3xsi8>", "tarsel.constant dense<[1, 0]> : tensor<2xui16>"), operands,
       "tensor<3x?xsi8>"},
      {inputAnd("tensor<2x3x4xf32>", "\"test.source\"() : () -> tensor<3xui32>"), operands,
       "tensor<?x?x?xf32>"},
      {inputAnd("tensor<2x3x4xf32>", "tarsel.constant dense<[0, 1]> : tensor<2xui32>"),
       operands, "error: length of permutation must match the input rank"},
      // Entries outside the rank are refused, not read.
      {inputAnd("tensor<2x3x4xf32>", "tarsel.constant dense<[0, 3, 1]> : tensor<3xui32>"),
       operands, "error: permutation must only hold values between 0 and 2"},
      {inputAnd("tensor<2x3xf32>", "tarsel.constant dense<[4294967295, 0]> : tensor<2xui32>"),
       operands, "error: permutation must only hold values between 0 and 1"},
      {inputAnd("tensor<2x3xf32>", "tarsel.constant dense<[1.0, 0.0]> : tensor<2xf32>"),
       operands, "error: permutation must be a 1D int vector"},
      {inputAnd("tensor<*xf32>", "\"test.source\"() : () -> tensor<2xui32>"), operands,
       "error: input must be a ranked tensor"},
  };
  checkInference<TransposeOp>(cases);
}

TEST_F(PermuteOpTest, TransposeBuilderDerivesTheResultType) {
  struct Case {
    std::string snippet;
    const char *type;
  };
  const Case cases[] = {
      {inputAnd("tensor<2x3x4xf32>", "tarsel.constant dense<[2, 0, 1]> : tensor<3xui32>"),
       "tensor<4x2x3xf32>"},
      // A computed permutation keeps the rank, so the op verifies.
      {inputAnd("tensor<2x3x4xf32>", "\"test.source\"() : () -> tensor<3xui32>"),
       "tensor<?x?x?xf32>"},
      {inputAnd("tensor<2x3x4xf32>", "tarsel.constant dense<[0, 3, 1]> : tensor<3xui32>"),
       "tensor<?x?x?xf32>"},
      {inputAnd("tensor<2x3x4xf32>", "tarsel.constant dense<[1, 0]> : tensor<2xui32>"),
       "tensor<?x?x?xf32>"},
      {inputAnd("tensor<*xf16>", "\"test.source\"() : () -> tensor<2xui32>"), "tensor<*xf16>"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.snippet);
    parse(c.snippet);
    TransposeOp transpose = makeTransposeOp(builder, loc, value("x"), value("p"));
    EXPECT_EQ(text(transpose.getType()), c.type);
  }
  parse(inputAnd("tensor<2x3x4xf32>", "\"test.source\"() : () -> tensor<3xui32>"));
  EXPECT_TRUE(succeeded(verify(makeTransposeOp(builder, loc, value("x"), value("p")))));
}

} // namespace
} // namespace TarselModelDialectTests
