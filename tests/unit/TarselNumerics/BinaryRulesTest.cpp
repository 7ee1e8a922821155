// The element rules of the two-operand arithmetic ops: wrapping integer
// arithmetic and division at the extremes of every width (evaluated at
// compile time too, where any undefined behaviour would fail the build), the
// division faults, and which element types each op has a rule for.

#include "TarselNumerics/BinaryRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>

namespace {

using namespace TarselNumerics;

template <class T> constexpr T lowest = std::numeric_limits<T>::min();
template <class T> constexpr T highest = std::numeric_limits<T>::max();

// Constant evaluation refuses signed overflow and shifts out of range, so
// these lines prove the wrapping forms free of undefined behaviour.
static_assert(wrappingMul<int16_t>(300, 300) == 24464);
static_assert(wrappingMul<uint16_t>(65535, 65535) == 1);
static_assert(wrappingMul<uint8_t>(255, 255) == 1);
static_assert(wrappingMul<int64_t>(lowest<int64_t>, -1) == lowest<int64_t>);
static_assert(wrappingMul<uint32_t>(highest<uint32_t>, highest<uint32_t>) == 1);
static_assert(wrappingAdd<int64_t>(highest<int64_t>, 1) == lowest<int64_t>);
static_assert(wrappingAdd<uint8_t>(200, 100) == 44);
static_assert(wrappingSub<int32_t>(lowest<int32_t>, 1) == highest<int32_t>);
static_assert(wrappingSub<uint64_t>(0, 1) == highest<uint64_t>);

static_assert(BinaryRule<BinaryOp::pow>{}(uint8_t(3), uint8_t(255)) == 171);
static_assert(BinaryRule<BinaryOp::pow>{}(int64_t(3), int64_t(41)) == -420491770248316829);
static_assert(BinaryRule<BinaryOp::pow>{}(int8_t(-128), int8_t(127)) == 0);
static_assert(BinaryRule<BinaryOp::pow>{}(int32_t(0), int32_t(0)) == 1);

/// One division in a constant expression: the value and the faults met.
template <BinaryOp Op, class T> constexpr std::pair<T, DivisionFaults> divided(T a, T b) {
  DivisionFaults faults;
  const T value = BinaryRule<Op>{}(a, b, faults);
  return {value, faults};
}
static_assert(divided<BinaryOp::floorDivide, int8_t>(-128, 3).first == -43);
static_assert(divided<BinaryOp::divide, int8_t>(-128, 3).first == -42);
static_assert(divided<BinaryOp::modulo, int8_t>(-128, 3).first == -2);
static_assert(divided<BinaryOp::floorDivide, int64_t>(lowest<int64_t>, -1).second.overflow);
static_assert(divided<BinaryOp::modulo, int32_t>(lowest<int32_t>, -1).second.overflow);
static_assert(divided<BinaryOp::divide, uint64_t>(7, 0).second.divisionByZero);
static_assert(!divided<BinaryOp::divide, uint8_t>(255, 255).second.overflow);

static_assert(hasBinaryRule<BinaryOp::add, int8_t> && hasBinaryRule<BinaryOp::maximum, uint64_t>);
static_assert(binaryRuleCanFault<BinaryOp::modulo, uint16_t> && !binaryRuleCanFault<BinaryOp::pow, int16_t>);
static_assert(!binaryRuleCanFault<BinaryOp::divide, Complex<float>> && hasBinaryRule<BinaryOp::divide, Complex<float>>);
static_assert(hasBinaryRule<BinaryOp::divide, Complex<_Float16>> && hasBinaryRule<BinaryOp::mul, Complex<double>>);
static_assert(!hasBinaryRule<BinaryOp::minimum, Complex<float>> && !hasBinaryRule<BinaryOp::modulo, Complex<double>>);
static_assert(!hasBinaryRule<BinaryOp::add, bool>);

TEST(BinaryRules, MinimumAndMaximumCompareInTheTypesOwnOrder) {
  const BinaryRule<BinaryOp::minimum> minimum;
  const BinaryRule<BinaryOp::maximum> maximum;
  EXPECT_EQ(minimum(uint64_t(0x8000000000000000u), uint64_t(1)), 1u);
  EXPECT_EQ(minimum(lowest<int64_t>, int64_t(1)), lowest<int64_t>);
  EXPECT_EQ(minimum(uint8_t(200), uint8_t(100)), 100);
  EXPECT_EQ(minimum(int8_t(-56), int8_t(100)), -56);
  EXPECT_EQ(maximum(int8_t(-128), int8_t(127)), 127);
  EXPECT_EQ(maximum(uint16_t(65535), uint16_t(1)), 65535);
}

TEST(BinaryRules, WrappingAtRunTimeMatchesTheConstantForms) {
  // The same extremes through values the compiler cannot fold.
  volatile int64_t minimum64 = lowest<int64_t>;
  volatile int16_t three100 = 300;
  EXPECT_EQ(wrappingMul<int64_t>(minimum64, -1), lowest<int64_t>);
  EXPECT_EQ(wrappingMul<int16_t>(three100, three100), 24464);
  EXPECT_EQ(wrappingAdd<int8_t>(int8_t(127), int8_t(1)), -128);
}

} // namespace
