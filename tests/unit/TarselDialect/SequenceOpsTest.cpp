// `tarsel.non_zero` and `tarsel.range`: result-type inference, with range
// lengths counted from the bounds' full values.

#include "ParsedModuleTest.h"

#include <string>
#include <vector>

using namespace mlir;
using namespace mlir::tarsel;

namespace TarselModelDialectTests {
namespace {

class SequenceOpTest : public ParsedModuleTest {
protected:
  /// The rank-0 constants `%s`, `%e` and `%d` of `type` holding `start`,
  /// `end` and `delta`.
  static std::string bounds(const char *type, const char *start, const char *end,
                            const char *delta) {
    auto constant = [&](const char *name, const char *value) {
      return named(name, std::string("tarsel.constant dense<") + value + "> : tensor<" + type +
                             ">");
    };
    return constant("s", start) + constant("e", end) + constant("d", delta);
  }
};

TEST_F(SequenceOpTest, RangeInference) {
  const std::vector<const char *> operands = {"s", "e", "d"};
  const InferenceCase cases[] = {
      {bounds("si32", "0", "10", "3"), operands, "tensor<4xsi32>"},
      {bounds("si32", "10", "0", "-3"), operands, "tensor<4xsi32>"},
      {bounds("si32", "0", "10", "-1"), operands, "tensor<0xsi32>"},
      {bounds("si32", "5", "5", "1"), operands, "tensor<0xsi32>"},
      {bounds("si8", "-128", "127", "1"), operands, "tensor<255xsi8>"},
      // Wider and unsigned bounds count with their full values.
      {bounds("si64", "0", "1099511627776", "1"), operands, "tensor<1099511627776xsi64>"},
      {bounds("si32", "-2147483648", "2147483647", "1"), operands, "tensor<4294967295xsi32>"},
      {bounds("ui32", "0", "4294967295", "1"), operands, "tensor<4294967295xui32>"},
      {bounds("ui64", "0", "18446744073709551615", "4"), operands,
       "tensor<4611686018427387904xui64>"},
      {bounds("ui64", "0", "18446744073709551615", "1"), operands,
       "error: range length does not fit in a tensor dimension"},
      {bounds("si64", "9223372036854775807", "-9223372036854775808", "-1"), operands,
       "error: range length does not fit in a tensor dimension"},
      {bounds("si64", "0", "10", "-9223372036854775808"), operands, "tensor<0xsi64>"},
      {bounds("si32", "0", "10", "0"), operands, "error: delta cannot be zero"},
      {bounds("f32", "0.0", "1.0", "0.25"), operands, "tensor<4xf32>"},
      {bounds("f32", "0.0", "1.0", "0.3"), operands, "tensor<4xf32>"},
      {bounds("f16", "1.0", "-1.0", "-0.5"), operands, "tensor<4xf16>"},
      {bounds("f64", "0.0", "1.0", "0.125"), operands, "tensor<8xf64>"},
      {bounds("f32", "0.0", "1.0", "0.0"), operands, "error: delta cannot be zero"},
      {bounds("f64", "0.0", "1.0e300", "1.0e-300"), operands,
       "error: range length does not fit in a tensor dimension"},
      {bounds("f32", "0x7FC00000", "1.0", "1.0"), operands,
       "error: range length does not fit in a tensor dimension"},
      {bounds("complex<f32>", "(0.0, 0.0)", "(1.0, 0.0)", "(1.0, 0.0)"), operands,
       "error: unsupported element type for range operation"},
      {bounds("si32", "0", "10", "3") + named("c", "\"test.source\"() : () -> tensor<si32>"),
       {"s", "c", "d"}, "tensor<?xsi32>"},
      {bounds("si32", "0", "10", "3"), {"s", "e"}, "error: expected exactly 3 operands"},
  };
  checkInference<RangeOp>(cases);
}

TEST_F(SequenceOpTest, NonZeroInference) {
  const InferenceCase cases[] = {
      {named("x", "\"test.source\"() : () -> tensor<4x5xf32>"), {"x"}, "tensor<?x2xsi32>"},
      {named("x", "\"test.source\"() : () -> tensor<i1>"), {"x"}, "tensor<?x0xsi32>"},
      {named("x", "\"test.source\"() : () -> tensor<*xf32>"), {"x"},
       "error: input must be a ranked tensor"},
      {named("x", "\"test.source\"() : () -> tensor<4xf32>"), {"x", "x"},
       "error: expected exactly 1 operand"},
  };
  checkInference<NonZeroOp>(cases);
}

} // namespace
} // namespace TarselModelDialectTests
