#include "TarselNumerics/BFloat16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TarselNumerics::BFloat16;
using TarselNumerics::FloatingPointClassification;
using TarselNumerics::FloatingPointRoundingRule;
using TarselNumerics::FloatingPointSign;

constexpr float fromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }
constexpr std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }
BFloat16 bf(std::uint16_t pattern) { return BFloat16::fromBitPattern(pattern); }

std::string hex(std::uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", value);
  return buffer;
}

// Nearest bfloat16 magnitude pattern of a finite non-negative single-precision
// value, chosen by comparing distances (ties to the even pattern). A value that
// rounds past the greatest finite magnitude gives infinity.
std::uint16_t referenceNarrowMagnitude(float magnitude) {
  const std::uint16_t below = std::uint16_t(bitsOf(magnitude) >> 16);
  const double low = double(fromBits(std::uint32_t(below) << 16));
  // The step above the greatest finite value leads to 2^128 (infinity).
  const double high = below == 0x7F7F ? std::ldexp(1.0, 128) : double(fromBits(std::uint32_t(below + 1) << 16));
  const double value = double(magnitude);
  const double toLow = value - low;
  const double toHigh = high - value;
  if (toLow < toHigh) return below;
  if (toHigh < toLow) return std::uint16_t(below + 1);
  return (below & 1) ? std::uint16_t(below + 1) : below;
}

TEST(BFloat16, NarrowsTheDocumentedValues) {
  struct Case {
    float input;
    std::uint16_t expected;
  };
  const Case cases[] = {
      {1.0f, 0x3F80},
      {0.1f, 0x3DCD},
      {-2.5f, 0xC020},
      {1e-40f, 0x0001},
      {1.00390625f, 0x3F80},          // tie, even pattern below
      {1.01171875f, 0x3F82},          // tie, even pattern above
      {3.4028235e38f, 0x7F80},        // rounds past the greatest finite value
      {3.39e38f, 0x7F7F},
      {std::numeric_limits<float>::infinity(), 0x7F80},
      {-std::numeric_limits<float>::infinity(), 0xFF80},
      {fromBits(0x7FC00000), 0x7FC0}, // default quiet NaNs keep their upper halves
      {fromBits(0xFFC00000), 0xFFC0},
      {-0.0f, 0x8000},
      {fromBits(0x007F8000), 0x0080}, // subnormal tie carries into the least normal
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(bitsOf(c.input)));
    EXPECT_EQ(BFloat16(c.input).bitPattern(), c.expected);
  }
}

TEST(BFloat16, RoundsToNearestEvenAroundEveryPattern) {
  std::mt19937 random(7);
  const std::uint32_t offsets[] = {0x0000, 0x0001, 0x7FFF, 0x8000, 0x8001, 0xFFFF};
  for (std::uint32_t upper = 0; upper <= 0x7F7F; ++upper) {
    for (std::uint32_t sign : {0u, 0x80000000u}) {
      for (std::uint32_t lower : offsets) {
        const float input = fromBits(sign | (upper << 16) | lower);
        const std::uint16_t expected = std::uint16_t((sign >> 16) | referenceNarrowMagnitude(std::fabs(input)));
        ASSERT_EQ(BFloat16(input).bitPattern(), expected) << hex(bitsOf(input));
      }
      const float input = fromBits(sign | (upper << 16) | (random() & 0xFFFF));
      const std::uint16_t expected = std::uint16_t((sign >> 16) | referenceNarrowMagnitude(std::fabs(input)));
      ASSERT_EQ(BFloat16(input).bitPattern(), expected) << hex(bitsOf(input));
    }
  }
}

TEST(BFloat16, NaNNarrowsToNaNOfTheSameSign) {
  const std::uint32_t nans[] = {
      0x7FFFFFFF, 0xFFFFFFFF, // every significand bit set: plain rounding would carry into the sign
      0x7F800001, 0xFF800001, // payload only in the lower half: plain truncation would give infinity
      0x7F80FFFF, 0xFF808000, 0x7FC00001, 0xFFC0FFFF, 0x7FA00000, 0x7FBF8000, 0x7FFF8000,
  };
  for (std::uint32_t bits : nans) {
    SCOPED_TRACE(hex(bits));
    const BFloat16 result(fromBits(bits));
    EXPECT_TRUE(result.isNaN());
    EXPECT_EQ(result.bitPattern() >> 15, bits >> 31);
    const std::uint32_t upperPayload = (bits >> 16) & 0x7F;
    if (upperPayload != 0) {
      EXPECT_EQ(result.bitPattern(), bits >> 16);
    }
  }
}

TEST(BFloat16, EveryPatternSurvivesWideningAndNarrowing) {
  for (std::uint32_t p = 0; p <= 0xFFFF; ++p) {
    const float wide = bf(std::uint16_t(p));
    ASSERT_EQ(bitsOf(wide), p << 16);
    ASSERT_EQ(BFloat16(wide).bitPattern(), p) << hex(p);
  }
}

TEST(BFloat16, WiderSourcesGoThroughSinglePrecision) {
  // Rounding this double to single precision lands exactly on a bfloat16 tie,
  // which then goes to the even pattern; rounding it directly would go up.
  const double justAboveTie = 1.0 + 0x1p-8 + 0x1p-30;
  EXPECT_EQ(BFloat16(justAboveTie).bitPattern(), 0x3F80);
  EXPECT_EQ(BFloat16(static_cast<long double>(justAboveTie)).bitPattern(), 0x3F80);
  EXPECT_EQ(BFloat16(static_cast<_Float16>(1.5)).bitPattern(), 0x3FC0);
  EXPECT_EQ(BFloat16(1e300).bitPattern(), 0x7F80);
  EXPECT_TRUE(BFloat16(-std::nan("")).isNaN());
  EXPECT_EQ(BFloat16(-std::numeric_limits<double>::quiet_NaN()).sign(), FloatingPointSign::minus);
  EXPECT_EQ(static_cast<double>(bf(0x3DCD)), double(fromBits(0x3DCD0000)));
  EXPECT_EQ(bf(0x3DCD).toDouble(), double(fromBits(0x3DCD0000)));
}

TEST(BFloat16, IntegersRoundDirectlyToTheNearestValue) {
  // 2^31 + 2^23 + 1 is just above a bfloat16 tie; single precision would round
  // it onto the tie first.
  const std::int64_t aboveTie = (std::int64_t(1) << 31) + (std::int64_t(1) << 23) + 1;
  EXPECT_EQ(BFloat16(aboveTie).bitPattern(), 0x4F01);
  EXPECT_EQ(BFloat16::fromIntegerLiteral(aboveTie).bitPattern(), 0x4F00);

  struct Case {
    __int128 value;
    std::uint16_t expected;
  };
  const Case cases[] = {
      {0, 0x0000},
      {257, 0x4380}, // tie between 256 and 258
      {259, 0x4382}, // tie between 258 and 260
      {-3, 0xC040},
      {std::numeric_limits<std::int64_t>::min(), 0xDF00},
      {std::numeric_limits<__int128>::max(), 0x7F00},
  };
  for (const Case& c : cases) EXPECT_EQ(BFloat16(c.value).bitPattern(), c.expected) << hex(c.expected);
  EXPECT_EQ(BFloat16(std::numeric_limits<std::uint64_t>::max()).bitPattern(), 0x5F80);
  EXPECT_EQ(BFloat16(~(unsigned __int128)0).bitPattern(), 0x7F80);

  std::mt19937_64 random(3);
  for (int i = 0; i < 20000; ++i) {
    const std::int64_t value = std::int64_t(random()) >> (random() % 63);
    // long double holds every 64-bit integer exactly; compare distances there.
    const long double exact = static_cast<long double>(value);
    const BFloat16 got(value);
    const BFloat16 neighbour = exact < static_cast<long double>(float(got)) ? got.nextDown() : got.nextUp();
    const long double distance = std::fabs(exact - static_cast<long double>(float(got)));
    const long double other = std::fabs(exact - static_cast<long double>(float(neighbour)));
    ASSERT_TRUE(distance < other || (distance == other && (got.bitPattern() & 1) == 0)) << value;
  }
}

TEST(BFloat16, ExactlyAcceptsOnlyRepresentableIntegers) {
  EXPECT_EQ(BFloat16::exactly(256)->bitPattern(), 0x4380);
  EXPECT_EQ(BFloat16::exactly(std::numeric_limits<std::int64_t>::min())->bitPattern(), 0xDF00);
  EXPECT_FALSE(BFloat16::exactly(257).has_value());
  EXPECT_FALSE(BFloat16::exactly(~(unsigned __int128)0).has_value());
  EXPECT_EQ(BFloat16::exactly(0)->bitPattern(), 0x0000);
}

TEST(BFloat16, ParsesTextAsSinglePrecision) {
  struct Case {
    const char* text;
    std::optional<std::uint16_t> expected;
  };
  const Case cases[] = {
      {"0.1", 0x3DCD},      {"-2.5", 0xC020},   {"+1", 0x3F80},    {"1e39", 0x7F80},   {"-1e-50", 0x8000},
      {"0x1p-133", 0x0001}, {"inf", 0x7F80},    {"-infinity", 0xFF80},
      {"", std::nullopt},   {" 1", std::nullopt}, {"1 ", std::nullopt}, {"1.0x", std::nullopt},
      {"abc", std::nullopt}, {"--1", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<BFloat16> parsed = BFloat16::fromString(c.text);
    ASSERT_EQ(parsed.has_value(), c.expected.has_value());
    if (parsed) {
      EXPECT_EQ(parsed->bitPattern(), *c.expected);
    }
  }
  const std::optional<BFloat16> negativeNaN = BFloat16::fromString("-nan");
  ASSERT_TRUE(negativeNaN.has_value());
  EXPECT_TRUE(negativeNaN->isNaN());
  EXPECT_EQ(negativeNaN->sign(), FloatingPointSign::minus);
  EXPECT_FALSE(BFloat16::fromString(std::string_view("1\0", 2)).has_value());
}

TEST(BFloat16, DescriptionIsTheShortestSinglePrecisionText) {
  // 0x3DCD widens to 0.10009765625; "0.10009766" would read back as the next
  // single-precision value, so nine digits are needed.
  EXPECT_EQ(bf(0x3DCD).description(), "0.100097656");
  EXPECT_EQ(bf(0xC020).description(), "-2.5");
  EXPECT_EQ(bf(0x7F80).description(), "inf");
  EXPECT_EQ(bf(0xFF80).description(), "-inf");
  EXPECT_EQ(bf(0x7FC0).description(), "nan");
  // The text reads back as the same value for every non-NaN pattern.
  for (std::uint32_t p = 0; p <= 0xFFFF; ++p) {
    const BFloat16 value = bf(std::uint16_t(p));
    if (value.isNaN()) continue;
    const std::string text = value.description();
    const std::optional<BFloat16> back = BFloat16::fromString(text);
    ASSERT_TRUE(back.has_value()) << text;
    ASSERT_EQ(back->bitPattern(), p) << text;
  }
  std::ostringstream os;
  os << bf(0x3F80);
  EXPECT_EQ(os.str(), "1");
}

TEST(BFloat16, ArithmeticRoundsOnceFromSinglePrecision) {
  struct Case {
    char op;
    std::uint16_t a, b, expected;
  };
  const Case cases[] = {
      {'+', 0x3F80, 0x3B80, 0x3F80}, // 1 + 2^-8: tie, stays at the even 1.0
      {'+', 0x3F81, 0x3B80, 0x3F82}, // 1.0078125 + 2^-8: tie, goes up to the even pattern
      {'-', 0x3F80, 0x3F81, 0xBC00}, // 1 - 1.0078125 = -2^-7
      {'*', 0x3F81, 0x3F81, 0x3F82}, // 1.0078125^2 = 1.0156860...
      {'/', 0x3F80, 0x4040, 0x3EAB}, // 1/3
      {'*', 0x7F00, 0x4000, 0x7F80}, // 2^127 * 2 overflows
      {'/', 0x3F80, 0x0000, 0x7F80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.op) + " " + hex(c.a) + " " + hex(c.b));
    BFloat16 compound = bf(c.a);
    BFloat16 result;
    switch (c.op) {
    case '+': result = bf(c.a) + bf(c.b); compound += bf(c.b); break;
    case '-': result = bf(c.a) - bf(c.b); compound -= bf(c.b); break;
    case '*': result = bf(c.a) * bf(c.b); compound *= bf(c.b); break;
    default: result = bf(c.a) / bf(c.b); compound /= bf(c.b); break;
    }
    EXPECT_EQ(result.bitPattern(), c.expected);
    EXPECT_EQ(compound.bitPattern(), c.expected);
  }
}

TEST(BFloat16, PrefixMinusFlipsTheSignWhileNegateSubtractsFromZero) {
  EXPECT_EQ((-bf(0x0000)).bitPattern(), 0x8000);
  EXPECT_EQ((-bf(0x7FC0)).bitPattern(), 0xFFC0);
  EXPECT_EQ((-bf(0x3F80)).bitPattern(), 0xBF80);
  BFloat16 zero = bf(0x0000);
  zero.negate();
  EXPECT_EQ(zero.bitPattern(), 0x0000);
  BFloat16 one = bf(0x3F80);
  one.negate();
  EXPECT_EQ(one.bitPattern(), 0xBF80);
}

TEST(BFloat16, AddProductRoundsOnce) {
  // 2^64 * 2^64 overflows single precision on its own; fused with the
  // subtraction of the greatest finite value it gives 2^120.
  const BFloat16 a = bf(0x5F80);
  const BFloat16 base = bf(0xFF7F);
  EXPECT_EQ(base.addingProduct(a, a).bitPattern(), 0x7B80);
  EXPECT_EQ((base + a * a).bitPattern(), 0x7F80);
  BFloat16 accumulated = base;
  accumulated.addProduct(a, a);
  EXPECT_EQ(accumulated.bitPattern(), 0x7B80);
}

TEST(BFloat16, RemaindersSquareRootAndRounding) {
  EXPECT_EQ(BFloat16(5.0f).remainder(BFloat16(3.0f)).bitPattern(), BFloat16(-1.0f).bitPattern());
  EXPECT_EQ(BFloat16(5.0f).truncatingRemainder(BFloat16(3.0f)).bitPattern(), BFloat16(2.0f).bitPattern());
  EXPECT_EQ(BFloat16(7.0f).remainder(BFloat16(2.0f)).bitPattern(), BFloat16(-1.0f).bitPattern()); // 3.5 ties to 4
  BFloat16 r = BFloat16(5.0f);
  r.formRemainder(BFloat16(3.0f));
  EXPECT_EQ(float(r), -1.0f);
  r = BFloat16(-5.0f);
  r.formTruncatingRemainder(BFloat16(3.0f));
  EXPECT_EQ(float(r), -2.0f);

  EXPECT_EQ(BFloat16(2.0f).squareRoot().bitPattern(), 0x3FB5); // 1.41421354 narrowed
  EXPECT_TRUE(BFloat16(-1.0f).squareRoot().isNaN());
  BFloat16 s = BFloat16(16.0f);
  s.formSquareRoot();
  EXPECT_EQ(float(s), 4.0f);

  using R = FloatingPointRoundingRule;
  struct Case {
    float input;
    R rule;
    float expected;
  };
  const Case cases[] = {
      {2.5f, R::toNearestOrAwayFromZero, 3.0f}, {2.5f, R::toNearestOrEven, 2.0f}, {2.5f, R::up, 3.0f},
      {2.5f, R::down, 2.0f},                    {2.5f, R::towardZero, 2.0f},     {2.5f, R::awayFromZero, 3.0f},
      {-2.5f, R::toNearestOrAwayFromZero, -3.0f}, {-2.5f, R::toNearestOrEven, -2.0f}, {-2.5f, R::up, -2.0f},
      {-2.5f, R::down, -3.0f},                  {-2.5f, R::towardZero, -2.0f},   {-2.5f, R::awayFromZero, -3.0f},
      {-0.25f, R::up, -0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.input) + " rule " + std::to_string(int(c.rule)));
    EXPECT_EQ(BFloat16(c.input).rounded(c.rule).bitPattern(), BFloat16(c.expected).bitPattern());
    BFloat16 value(c.input);
    value.round(c.rule);
    EXPECT_EQ(value.bitPattern(), BFloat16(c.expected).bitPattern());
  }
  EXPECT_EQ(BFloat16(-2.5f).rounded().bitPattern(), BFloat16(-3.0f).bitPattern());
}

TEST(BFloat16, ComparesWidenedValues) {
  const BFloat16 nan = bf(0x7FC0);
  const BFloat16 one = bf(0x3F80);
  EXPECT_TRUE(bf(0x0000) == bf(0x8000));
  EXPECT_TRUE(bf(0x0000).isEqual(bf(0x8000)));
  EXPECT_FALSE(nan == nan);
  EXPECT_TRUE(nan != nan);
  EXPECT_FALSE(nan < one || nan > one || nan <= one || nan >= one);
  EXPECT_FALSE(nan.isLess(one) || one.isLess(nan) || nan.isLessThanOrEqualTo(nan));
  EXPECT_TRUE(bf(0xBF80) < one && one > bf(0xBF80) && one <= one && one >= one);
  EXPECT_TRUE(bf(0x8000).isLessThanOrEqualTo(bf(0x0000)));
  EXPECT_NE(std::hash<BFloat16>{}(bf(0x0000)), std::hash<BFloat16>{}(bf(0x8000)));
  EXPECT_EQ(std::hash<BFloat16>{}(bf(0x3F80)), std::hash<BFloat16>{}(BFloat16(1.0f)));
}

TEST(BFloat16, MinimumAndMaximumPreferNumbers) {
  const BFloat16 nan = bf(0x7FC0), one = bf(0x3F80), two = bf(0x4000), minusThree = bf(0xC040);
  struct Case {
    BFloat16 x, y;
    std::uint16_t minimum, maximum, minimumMagnitude, maximumMagnitude;
  };
  const Case cases[] = {
      {one, two, 0x3F80, 0x4000, 0x3F80, 0x4000},
      {two, one, 0x3F80, 0x4000, 0x3F80, 0x4000},
      {one, nan, 0x3F80, 0x3F80, 0x3F80, 0x3F80},
      {nan, one, 0x3F80, 0x3F80, 0x3F80, 0x3F80},
      {two, minusThree, 0xC040, 0x4000, 0x4000, 0xC040},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(c.x.bitPattern()) + " " + hex(c.y.bitPattern()));
    EXPECT_EQ(BFloat16::minimum(c.x, c.y).bitPattern(), c.minimum);
    EXPECT_EQ(BFloat16::maximum(c.x, c.y).bitPattern(), c.maximum);
    EXPECT_EQ(BFloat16::minimumMagnitude(c.x, c.y).bitPattern(), c.minimumMagnitude);
    EXPECT_EQ(BFloat16::maximumMagnitude(c.x, c.y).bitPattern(), c.maximumMagnitude);
  }
  EXPECT_TRUE(BFloat16::minimum(nan, nan).isNaN());
}

TEST(BFloat16, TotalOrderFollowsSignExponentAndSignificand) {
  // In ascending total order.
  const std::uint16_t ordered[] = {0xFFC1, 0xFFC0, 0xFF80, 0xFF7F, 0xBF80, 0x8001, 0x8000,
                                   0x0000, 0x0001, 0x3F80, 0x7F7F, 0x7F80, 0x7FC0, 0x7FC1};
  for (std::size_t i = 0; i < std::size(ordered); ++i)
    for (std::size_t j = 0; j < std::size(ordered); ++j)
      EXPECT_EQ(bf(ordered[i]).isTotallyOrdered(bf(ordered[j])), i <= j)
          << hex(ordered[i]) << " vs " << hex(ordered[j]);
}

TEST(BFloat16, ClassifiesPatterns) {
  using C = FloatingPointClassification;
  struct Case {
    std::uint16_t pattern;
    C expected;
  };
  const Case cases[] = {
      {0x7FC0, C::quietNaN},         {0x7FA0, C::quietNaN},          {0xFF81, C::quietNaN},
      {0x7F80, C::positiveInfinity}, {0xFF80, C::negativeInfinity},  {0x3F80, C::positiveNormal},
      {0xBF80, C::negativeNormal},   {0x0001, C::positiveSubnormal}, {0x807F, C::negativeSubnormal},
      {0x0000, C::positiveZero},     {0x8000, C::negativeZero},      {0x0080, C::positiveNormal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(c.pattern));
    const BFloat16 value = bf(c.pattern);
    EXPECT_EQ(value.floatingPointClass(), c.expected);
    const bool nan = c.expected == C::quietNaN;
    const bool infinite = c.expected == C::positiveInfinity || c.expected == C::negativeInfinity;
    const bool zero = c.expected == C::positiveZero || c.expected == C::negativeZero;
    const bool subnormal = c.expected == C::positiveSubnormal || c.expected == C::negativeSubnormal;
    EXPECT_EQ(value.isNaN(), nan);
    EXPECT_EQ(value.isInfinite(), infinite);
    EXPECT_EQ(value.isFinite(), !nan && !infinite);
    EXPECT_EQ(value.isZero(), zero);
    EXPECT_EQ(value.isSubnormal(), subnormal);
    EXPECT_EQ(value.isNormal(), !nan && !infinite && !zero && !subnormal);
    EXPECT_FALSE(value.isSignalingNaN());
    EXPECT_TRUE(value.isCanonical());
    EXPECT_EQ(value.signBit(), c.pattern >> 15);
    EXPECT_EQ(value.sign(), (c.pattern >> 15) ? FloatingPointSign::minus : FloatingPointSign::plus);
    EXPECT_EQ(value.magnitude().bitPattern(), c.pattern & 0x7FFF);
  }
}

TEST(BFloat16, ExposesExponentAndSignificandFields) {
  struct Case {
    std::uint16_t pattern;
    int exponent;
    std::uint16_t significand, binade;
  };
  const int least = std::numeric_limits<int>::min(), greatest = std::numeric_limits<int>::max();
  const Case cases[] = {
      {0x3F80, 0, 0x3F80, 0x3F80},      {0x4040, 1, 0x3FC0, 0x4000},       {0xC040, 1, 0x3FC0, 0xC000},
      {0x0040, -127, 0x3F80, 0x0040},   {0x0001, -133, 0x3F80, 0x0001},    {0x0003, -132, 0x3FC0, 0x0002},
      {0x0000, least, 0x0000, 0x0000},  {0x8000, least, 0x0000, 0x8000},   {0x7F80, greatest, 0x7F80, 0x7FC0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(c.pattern));
    const BFloat16 value = bf(c.pattern);
    EXPECT_EQ(value.exponent(), c.exponent);
    EXPECT_EQ(value.significand().bitPattern(), c.significand);
    EXPECT_EQ(value.binade().bitPattern(), c.binade);
    EXPECT_EQ(value.exponentBitPattern(), (c.pattern >> 7) & 0xFFu);
    EXPECT_EQ(value.significandBitPattern(), c.pattern & 0x7Fu);
    EXPECT_EQ(value.significandWidth(), 7);
  }
  EXPECT_EQ(bf(0x7FC0).exponent(), greatest);
  EXPECT_TRUE(bf(0x7FC0).significand().isNaN());
}

TEST(BFloat16, StepsToNeighboursAndMeasuresUlps) {
  struct Case {
    std::uint16_t pattern, up, down, ulp;
  };
  const Case cases[] = {
      {0x3F80, 0x3F81, 0x3F7F, 0x3C00}, {0x7F7F, 0x7F80, 0x7F7E, 0x7B80}, {0x8001, 0x8000, 0x8002, 0x0001},
      {0xFF80, 0xFF7F, 0xFF80, 0x7FC0}, {0x7F80, 0x7F80, 0x7F7F, 0x7FC0}, {0x0000, 0x0001, 0x8001, 0x0001},
      {0x8000, 0x0001, 0x8001, 0x0001}, {0x0001, 0x0002, 0x0000, 0x0001}, {0x0040, 0x0041, 0x003F, 0x0001},
      {0x0180, 0x0181, 0x017F, 0x0004}, {0x7FC0, 0x7FC0, 0x7FC0, 0x7FC0}, {0xBF80, 0xBF7F, 0xBF81, 0x3C00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(c.pattern));
    EXPECT_EQ(bf(c.pattern).nextUp().bitPattern(), c.up);
    EXPECT_EQ(bf(c.pattern).nextDown().bitPattern(), c.down);
    EXPECT_EQ(bf(c.pattern).ulp().bitPattern(), c.ulp);
  }
}

TEST(BFloat16, NextUpWalksEveryValueInIncreasingOrder) {
  BFloat16 value = bf(0xFF80);
  while (!value.isInfinite() || value.sign() == FloatingPointSign::minus) {
    const BFloat16 next = value.nextUp();
    ASSERT_LT(float(value), float(next)) << hex(value.bitPattern());
    // Both zeros step up to the least subnormal, which steps down to +0.
    ASSERT_EQ(next.nextDown().bitPattern(), value.isZero() ? 0x0000 : value.bitPattern());
    value = next;
  }
  EXPECT_EQ(value.bitPattern(), 0x7F80);
}

TEST(BFloat16, BuildsValuesFromParts) {
  EXPECT_EQ(BFloat16::fromBitFields(FloatingPointSign::minus, 0x17F, 0xFF).bitPattern(), 0xBFFF);
  EXPECT_EQ(BFloat16::fromBitFields(FloatingPointSign::plus, 127, 0x40).bitPattern(), 0x3FC0);

  using S = FloatingPointSign;
  struct Case {
    S sign;
    int exponent;
    float significand;
    std::uint16_t expected;
  };
  const Case cases[] = {
      {S::plus, 3, 1.5f, 0x4140},      {S::minus, 3, 1.5f, 0xC140},  {S::minus, 3, -1.5f, 0x4140},
      {S::plus, 200, 1.0f, 0x7F80},    {S::plus, -140, 1.0f, 0x0000}, {S::minus, -133, 1.0f, 0x8001},
      {S::minus, 5, 0.0f, 0x8000},     {S::plus, 5, -0.0f, 0x8000},  {S::minus, 5, INFINITY, 0xFF80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.exponent) + " " + std::to_string(c.significand));
    EXPECT_EQ(BFloat16::fromSignExponentSignificand(c.sign, c.exponent, BFloat16(c.significand)).bitPattern(),
              c.expected);
  }
  EXPECT_TRUE(BFloat16::fromSignExponentSignificand(S::plus, 3, bf(0x7FC0)).isNaN());
  EXPECT_EQ(BFloat16::withSignOf(bf(0x8000), bf(0x3F80)).bitPattern(), 0xBF80);
  EXPECT_EQ(BFloat16::withSignOf(bf(0x0000), bf(0xFFC0)).bitPattern(), 0x7FC0);
}

TEST(BFloat16, ConstantsHaveTheirPatterns) {
  struct Case {
    const char* name;
    BFloat16 value;
    std::uint16_t expected;
  };
  const Case cases[] = {
      {"zero", BFloat16::zero(), 0x0000},
      {"infinity", BFloat16::infinity(), 0x7F80},
      {"nan", BFloat16::nan(), 0x7FC0},
      {"signalingNaN", BFloat16::signalingNaN(), 0x7FA0},
      {"greatestFiniteMagnitude", BFloat16::greatestFiniteMagnitude(), 0x7F7F},
      {"leastNormalMagnitude", BFloat16::leastNormalMagnitude(), 0x0080},
      {"leastNonzeroMagnitude", BFloat16::leastNonzeroMagnitude(), 0x0001},
      {"pi", BFloat16::pi(), 0x4049},
      {"ulpOfOne", BFloat16::ulpOfOne(), 0x3C00},
      {"limits max", std::numeric_limits<BFloat16>::max(), 0x7F7F},
      {"limits lowest", std::numeric_limits<BFloat16>::lowest(), 0xFF7F},
      {"limits epsilon", std::numeric_limits<BFloat16>::epsilon(), 0x3C00},
      {"limits denorm_min", std::numeric_limits<BFloat16>::denorm_min(), 0x0001},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.bitPattern(), c.expected) << c.name;
  EXPECT_EQ(float(BFloat16::greatestFiniteMagnitude()), 3.3895314e38f);
  EXPECT_EQ(float(BFloat16::leastNonzeroMagnitude()), 0x1p-133f);
}

TEST(BFloat16, StridesAreSinglePrecision) {
  const float distance = BFloat16(1.0f).distance(BFloat16(1.0078125f));
  EXPECT_EQ(distance, 0.0078125f);
  EXPECT_EQ(BFloat16(1.0f).advanced(0.5f).bitPattern(), 0x3FC0);
  EXPECT_EQ(BFloat16(1.0f).advanced(0x1p-9f).bitPattern(), 0x3F80); // narrowed

  std::vector<float> values;
  for (BFloat16 v : TarselNumerics::strideTo(BFloat16(0.0f), BFloat16(1.0f), 0.25f)) values.push_back(v);
  EXPECT_EQ(values, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
  values.clear();
  for (BFloat16 v : TarselNumerics::strideThrough(BFloat16(1.0f), BFloat16(0.0f), -0.5f)) values.push_back(v);
  EXPECT_EQ(values, (std::vector<float>{1.0f, 0.5f, 0.0f}));
}

TEST(BFloat16, StrideValuesAreComputedFromTheStart) {
  // Near 256 the spacing is 2, so adding 0.5 to the previous value would never
  // move; the k-th value start + k * 0.5 does.
  std::vector<float> values;
  for (BFloat16 v : TarselNumerics::strideTo(BFloat16(256.0f), BFloat16(262.0f), 0.5f)) {
    values.push_back(v);
    ASSERT_LT(values.size(), 100u);
  }
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values.front(), 256.0f);
  EXPECT_EQ(values.back(), 260.0f);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  EXPECT_NE(std::find(values.begin(), values.end(), 258.0f), values.end());
  EXPECT_THROW(TarselNumerics::strideTo(BFloat16(0.0f), BFloat16(1.0f), 0.0f), std::invalid_argument);
}

} // namespace
