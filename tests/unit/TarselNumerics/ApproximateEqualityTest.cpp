// Approximate equality under absolute and relative tolerances.

#include "TarselNumerics/ApproximateEquality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace TarselNumerics;

namespace {

const auto magnitude = [](double x) { return std::fabs(x); };

TEST(ApproximateEqualityTest, RelativeToleranceScalesWithTheLargerMagnitude) {
  EXPECT_TRUE(isApproximatelyEqual(1.0, 1.0001, 0.0, 0.001, magnitude));
  EXPECT_FALSE(isApproximatelyEqual(1.0, 1.0001, 0.0, 0.0, magnitude));
  EXPECT_TRUE(isApproximatelyEqual(0.0, 1e-9, 1e-8, 0.0, magnitude));
  // Integers with a double norm.
  EXPECT_TRUE(isApproximatelyEqual(int64_t{100}, int64_t{101}, 0.0, 0.01,
                                   [](int64_t x) { return double(x < 0 ? -x : x); }));
}

TEST(ApproximateEqualityTest, InfinitiesAndNaNs) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  EXPECT_TRUE(isApproximatelyEqual(inf, inf, 0.0, 0.0, magnitude));
  EXPECT_FALSE(isApproximatelyEqual(inf, 1.0, 1e308, 1.0, magnitude));
  EXPECT_FALSE(isApproximatelyEqual(nan, nan, 1.0, 1.0, magnitude));
  // A NaN tolerance is kept when it is the first operand of the max.
  EXPECT_FALSE(isApproximatelyEqual(1.0, 1.5, nan, 0.0, magnitude));
  EXPECT_TRUE(isApproximatelyEqual(1.0, 1.5, 1.0, nan, magnitude));
}

TEST(ApproximateEqualityTest, BFloat16CountsEverythingButZerosAsNonZero) {
  EXPECT_FALSE(isNotApproximatelyZero(BFloat16::fromBitPattern(0x0000)));
  EXPECT_FALSE(isNotApproximatelyZero(BFloat16::fromBitPattern(0x8000)));
  for (uint16_t bits : {0x0001, 0x8001, 0x0080, 0x3F80, 0x7F80, 0xFF80, 0x7FC0, 0xFFC1})
    EXPECT_TRUE(isNotApproximatelyZero(BFloat16::fromBitPattern(bits))) << std::hex << bits;
}

} // namespace
