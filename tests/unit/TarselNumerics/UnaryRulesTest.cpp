// The element rules of the unary math ops where they differ from plain
// arithmetic: the wrapping and saturating conversion back from single
// precision, the integer bounds, the bit rules of the 16-bit formats and the
// single rounding of complex parts.

#include "TarselNumerics/ComplexUnaryRules.h"
#include "TarselNumerics/IntegerUnaryRules.h"
#include "TarselNumerics/RealUnaryRules.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using namespace TarselNumerics;
using namespace TarselNumerics::Unary;

constexpr float below63 = 0x1.fffffep62f; // the largest float below 2^63

TEST(UnaryRules, WrappingIntegerFromFloatSaturatesAtTwoToTheSixtyThreeForEveryWidth) {
  EXPECT_EQ(wrappingIntegerFromFloat<int8_t>(0x1p63f), 127);
  EXPECT_EQ(wrappingIntegerFromFloat<int8_t>(-0x1p63f), -128);
  EXPECT_EQ(wrappingIntegerFromFloat<uint64_t>(0x1p63f), std::numeric_limits<uint64_t>::max());
  EXPECT_TRUE(wrappingIntegerFromFloat<__int128>(0x1p63f) == std::numeric_limits<__int128>::max());
  EXPECT_TRUE(wrappingIntegerFromFloat<__int128>(-INFINITY) == std::numeric_limits<__int128>::min());
  EXPECT_EQ(wrappingIntegerFromFloat<int16_t>(INFINITY), 32767);
  EXPECT_EQ(wrappingIntegerFromFloat<uint32_t>(NAN), 0u);
  // Below the bound the value is truncated to 64 bits and wrapped.
  EXPECT_EQ(wrappingIntegerFromFloat<int64_t>(below63), int64_t(0x7FFFFF8000000000));
  EXPECT_EQ(wrappingIntegerFromFloat<int8_t>(below63), 0);
  EXPECT_EQ(wrappingIntegerFromFloat<int8_t>(201.7f), -55);
  EXPECT_EQ(wrappingIntegerFromFloat<uint8_t>(548.3f), 36);
  EXPECT_EQ(wrappingIntegerFromFloat<int8_t>(-201.7f), 55);
  EXPECT_TRUE(wrappingIntegerFromFloat<__int128>(-below63) == -__int128(0x7FFFFF8000000000));
  EXPECT_TRUE(wrappingIntegerFromFloat<unsigned __int128>(-2.5f) == ~(unsigned __int128)(1));
}

TEST(UnaryRules, IntegerAbsAndReluNeverOverflow) {
  EXPECT_EQ(integerAbs<int8_t>(-128), -128);
  EXPECT_EQ(integerAbs<int32_t>(std::numeric_limits<int32_t>::min()), std::numeric_limits<int32_t>::min());
  EXPECT_TRUE(integerAbs<__int128>(-5) == 5);
  EXPECT_EQ(integerRelu<int16_t>(-32768), 0);
  EXPECT_EQ(integerRelu<int64_t>(9), 9);
  EXPECT_EQ(integerSigmoid<int32_t>(16), 0);
  EXPECT_EQ(integerSigmoid<int32_t>(17), 1);
}

TEST(UnaryRules, SixteenBitReluAndAbsWorkOnTheBits) {
  const auto half = [](uint16_t bits) { return std::bit_cast<_Float16>(bits); };
  const auto bitsOf = [](_Float16 x) { return std::bit_cast<uint16_t>(x); };
  EXPECT_EQ(bitsOf(relu(half(0x8000))), 0x0000);  // −0 -> +0
  EXPECT_EQ(bitsOf(relu(half(0xFC00))), 0x0000);  // −∞ -> +0
  EXPECT_EQ(bitsOf(relu(half(0xFE01))), 0xFE01);  // a NaN passes, sign and payload kept
  EXPECT_EQ(bitsOf(relu(half(0x0001))), 0x0001);
  EXPECT_EQ(bitsOf(absoluteValue(half(0xFE01))), 0x7E01);
  EXPECT_EQ(relu(BFloat16::fromBitPattern(0xFF81)).bitPattern(), 0xFF81);
  EXPECT_EQ(relu(BFloat16::fromBitPattern(0xFF80)).bitPattern(), 0x0000);
  EXPECT_EQ(absoluteValue(BFloat16::fromBitPattern(0xFF81)).bitPattern(), 0x7F81);
}

TEST(UnaryRules, ComplexPartsRoundOnceFromDouble) {
  // 1 + 2^-11 + 2^-40 rounds up to the float16 after 1; through single
  // precision it would first become the tie 1 + 2^-11 and then round to 1.
  const double x = 1.0 + 0x1p-11 + 0x1p-40;
  const Complex<_Float16> once = narrowComplex<Complex<_Float16>>({x, -x});
  EXPECT_EQ(std::bit_cast<uint16_t>(once.realPart), 0x3C01);
  EXPECT_EQ(std::bit_cast<uint16_t>(once.imaginaryPart), 0xBC01);
  EXPECT_EQ(std::bit_cast<uint16_t>(static_cast<_Float16>(static_cast<float>(x))), 0x3C00);
  // Overflow gives infinity of the same sign.
  const Complex<_Float16> big = narrowComplex<Complex<_Float16>>({70000.0, -1e300});
  EXPECT_EQ(std::bit_cast<uint16_t>(big.realPart), 0x7C00);
  EXPECT_EQ(std::bit_cast<uint16_t>(big.imaginaryPart), 0xFC00);
}

} // namespace
