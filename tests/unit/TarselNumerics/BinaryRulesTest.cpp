// The element rules of the two-operand arithmetic ops: wrapping integer
// arithmetic at the extremes of every width (evaluated at compile time too,
// where any undefined behaviour would fail the build), the operand order of
// ties, and which element types each op has a rule for.

#include "TarselNumerics/BinaryRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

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

static_assert(hasBinaryRule<BinaryOp::add, int8_t> && hasBinaryRule<BinaryOp::maximum, uint64_t>);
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
