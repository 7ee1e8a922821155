#include "TarselNumerics/Float8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace TarselNumerics;

constexpr float fromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }
constexpr std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }
constexpr float kInfinity = std::numeric_limits<float>::infinity();

std::string hex(std::uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", value);
  return buffer;
}

template <class T>
T f8(std::uint8_t pattern) {
  return T::fromBitPattern(pattern);
}

// The value a signed-format magnitude pattern has by the (1 + m/2^M) × 2^(e − bias)
// formula, ignoring special patterns.
double formulaValue(int E, int M, int bias, unsigned magnitude) {
  const unsigned e = magnitude >> M;
  const unsigned m = magnitude & ((1u << M) - 1);
  if (e == 0) return std::ldexp(double(m), 1 - bias - M);
  return std::ldexp(1.0 + double(m) / double(1u << M), int(e) - bias);
}

// Reference decoding of each format, written from its table of values.
template <class Spec>
struct Reference;

template <>
struct Reference<E4M3FNSpec> {
  static constexpr int E = 4, M = 3, bias = 7;
  static constexpr std::uint8_t greatest = 0x7E;
  static constexpr float maxPos = 448.0f;
  static std::uint8_t overflow(bool negative) { return negative ? 0xFF : 0x7F; }
  static double value(std::uint8_t p) {
    if ((p & 0x7F) == 0x7F) return std::nan("");
    const double magnitude = formulaValue(E, M, bias, p & 0x7Fu);
    return (p & 0x80) ? -magnitude : magnitude;
  }
};

template <>
struct Reference<E5M2Spec> {
  static constexpr int E = 5, M = 2, bias = 15;
  static constexpr std::uint8_t greatest = 0x7B;
  static constexpr float maxPos = 57344.0f;
  static std::uint8_t overflow(bool negative) { return negative ? 0xFC : 0x7C; }
  static double value(std::uint8_t p) {
    const unsigned e = (p >> 2) & 0x1F, m = p & 3;
    const double sign = (p & 0x80) ? -1.0 : 1.0;
    if (e == 31) return m == 0 ? sign * HUGE_VAL : std::nan("");
    return sign * formulaValue(E, M, bias, p & 0x7Fu);
  }
};

template <>
struct Reference<E8M0FNSpec> {
  static double value(std::uint8_t p) { return p == 0xFF ? std::nan("") : std::ldexp(1.0, int(p) - 127); }
};

template <class Spec>
class Float8AllFormats : public ::testing::Test {};
using AllFormats = ::testing::Types<E4M3FNSpec, E5M2Spec, E8M0FNSpec>;
TYPED_TEST_SUITE(Float8AllFormats, AllFormats);

template <class Spec>
class Float8SignedFormats : public ::testing::Test {};
using SignedFormats = ::testing::Types<E4M3FNSpec, E5M2Spec>;
TYPED_TEST_SUITE(Float8SignedFormats, SignedFormats);

TYPED_TEST(Float8AllFormats, DecodesEveryPatternByTheTableOfValues) {
  using T = Float8<TypeParam>;
  for (unsigned p = 0; p < 256; ++p) {
    SCOPED_TRACE(hex(p));
    const double expected = Reference<TypeParam>::value(std::uint8_t(p));
    const float decoded = f8<T>(std::uint8_t(p));
    if (std::isnan(expected)) {
      // NaN patterns decode to the positive quiet NaN.
      EXPECT_EQ(bitsOf(decoded), 0x7FC00000u);
      EXPECT_TRUE(std::isnan(f8<T>(std::uint8_t(p)).toDouble()));
    } else {
      EXPECT_EQ(double(decoded), expected);
      EXPECT_EQ(std::signbit(decoded), std::signbit(expected));
      EXPECT_EQ(f8<T>(std::uint8_t(p)).toDouble(), expected);
    }
  }
}

TYPED_TEST(Float8AllFormats, EveryPatternSurvivesDecodingAndEncoding) {
  using T = Float8<TypeParam>;
  for (unsigned p = 0; p < 256; ++p) {
    const T value = f8<T>(std::uint8_t(p));
    const T back{value.toFloat()};
    if (value.isNaN()) {
      ASSERT_TRUE(back.isNaN()) << hex(p);
    } else {
      ASSERT_EQ(back.bitPattern(), p) << hex(p);
    }
  }
}

TYPED_TEST(Float8SignedFormats, EncoderRoundsToNearestEvenWithinRange) {
  using T = Float8<TypeParam>;
  using R = Reference<TypeParam>;
  // Finite non-negative values in pattern order.
  std::vector<double> values;
  for (unsigned p = 0; p <= R::greatest; ++p) values.push_back(R::value(std::uint8_t(p)));
  auto reference = [&](float x) -> std::uint8_t {
    const bool negative = std::signbit(x);
    const double magnitude = std::fabs(double(x));
    if (magnitude > double(R::maxPos)) return R::overflow(negative);
    std::size_t best = 0;
    for (std::size_t i = 1; i < values.size(); ++i) {
      const double d = std::fabs(values[i] - magnitude), bestD = std::fabs(values[best] - magnitude);
      if (d < bestD || (d == bestD && (i & 1) == 0)) best = i;
    }
    return std::uint8_t((negative ? 0x80 : 0) | best);
  };
  std::mt19937 random(11);
  std::vector<float> inputs;
  for (std::size_t i = 0; i + 1 < values.size(); ++i) {
    const float low = float(values[i]), high = float(values[i + 1]);
    const float middle = float((values[i] + values[i + 1]) / 2);
    inputs.insert(inputs.end(), {low, middle, std::nextafter(middle, 0.0f), std::nextafter(middle, kInfinity),
                                 std::nextafter(high, 0.0f)});
    for (int k = 0; k < 4; ++k)
      inputs.push_back(low + (high - low) * std::uniform_real_distribution<float>(0.0f, 1.0f)(random));
  }
  inputs.insert(inputs.end(), {R::maxPos, std::nextafter(R::maxPos, kInfinity), 2 * R::maxPos, 1e30f,
                               fromBits(1), 1e-30f});
  for (float input : inputs) {
    for (float x : {input, -input}) {
      ASSERT_EQ(T(x).bitPattern(), reference(x)) << x << " " << hex(bitsOf(x));
    }
  }
}

TEST(Float8E8M0FN, EncoderRoundsFromOneAndAHalfUp) {
  using T = Float8E8M0FN;
  for (int k = -126; k <= 127; ++k) {
    SCOPED_TRACE(k);
    const float power = std::ldexp(1.0f, k);
    const std::uint8_t pattern = std::uint8_t(k + 127);
    const std::uint8_t next = std::uint8_t(std::min(k + 128, 254));
    EXPECT_EQ(T(power).bitPattern(), pattern);
    EXPECT_EQ(T(power * 1.5f).bitPattern(), next);
    EXPECT_EQ(T(std::nextafter(power * 1.5f, 0.0f)).bitPattern(), pattern);
    EXPECT_EQ(T(std::nextafter(power * 2.0f, 0.0f)).bitPattern(), next);
    EXPECT_EQ(T(-power).bitPattern(), 0x00);
  }
}

TEST(Float8, EncodesTheDocumentedValues) {
  struct Case {
    float input;
    std::uint8_t e4m3fn, e5m2, e8m0fn;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {1.0f, 0x38, 0x3C, 0x7F},
      {448.0f, 0x7E, 0x5F, 0x88},
      {-0.0f, 0x80, 0x80, 0xFF},
      {0.0f, 0x00, 0x00, 0xFF},
      {0x1p-9f, 0x01, 0x18, 0x76},
      {0x1p-6f, 0x08, 0x24, 0x79},
      {449.0f, 0x7F, 0x5F, 0x88},
      {464.0f, 0x7F, 0x5F, 0x88},
      {1000.0f, 0x7F, 0x64, 0x89},
      {kInfinity, 0x7F, 0x7C, 0xFF},
      {-kInfinity, 0xFF, 0xFC, 0xFF},
      {nan, 0x7F, 0x7D, 0xFF},
      {1.0625f, 0x38, 0x3C, 0x7F},
      {1.1875f, 0x3A, 0x3D, 0x7F},
      {0x1p-10f, 0x00, 0x14, 0x75},
      {0x3p-10f, 0x02, 0x1A, 0x77},
      {0.0146484375f, 0x08, 0x24, 0x79},
      {57344.0f, 0x7F, 0x7B, 0x8F},
      {57345.0f, 0x7F, 0x7C, 0x8F},
      {61440.0f, 0x7F, 0x7C, 0x8F},
      {0x1p-16f, 0x00, 0x01, 0x6F},
      {0x1p-17f, 0x00, 0x00, 0x6E},
      {1.125f, 0x39, 0x3C, 0x7F},
      {1.375f, 0x3B, 0x3E, 0x7F},
      {1.5f, 0x3C, 0x3E, 0x80},
      {0.75f, 0x34, 0x3A, 0x7F},
      {1.4999f, 0x3C, 0x3E, 0x7F},
      {-1.0f, 0xB8, 0xBC, 0x00},
      {0x1p-126f, 0x00, 0x00, 0x01},
      {0x1p-127f, 0x00, 0x00, 0x00},
      {1e-45f, 0x00, 0x00, 0x00},
      {3.4e38f, 0x7F, 0x7C, 0xFE},
      // Overflow above the greatest finite value, also where rounding to
      // nearest would come back down to it.
      {57344.5f, 0x7F, 0x7C, 0x8F},
      {60000.0f, 0x7F, 0x7C, 0x8F},
      {-60000.0f, 0xFF, 0xFC, 0x00},
      {-1000.0f, 0xFF, 0xE4, 0x00},
      {-nan, 0xFF, 0xFD, 0xFF},
      // Ties to even in the normal and subnormal ranges.
      {1.875f, 0x3F, 0x40, 0x80},
      {1.1f, 0x39, 0x3C, 0x7F},
      {1.2f, 0x3A, 0x3D, 0x7F},
      {0x3p-17f, 0x00, 0x02, 0x70},
      {-0x1p-18f, 0x80, 0x80, 0x00},
      {0x7p-17f, 0x00, 0x04, 0x71},
      {3.0e38f, 0x7F, 0x7C, 0xFE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.input) + " " + hex(bitsOf(c.input)));
    EXPECT_EQ(Float8E4M3FN(c.input).bitPattern(), c.e4m3fn);
    EXPECT_EQ(Float8E5M2(c.input).bitPattern(), c.e5m2);
    EXPECT_EQ(Float8E8M0FN(c.input).bitPattern(), c.e8m0fn);
  }
}

TEST(Float8, NaNEncodesAsNaNOfTheSameSign) {
  const std::uint32_t nans[] = {0x7FC00000, 0xFFC00000, 0x7FFFFFFF, 0xFFFFFFFF, 0x7F800001, 0xFF800001, 0x7FA00000};
  for (std::uint32_t bits : nans) {
    SCOPED_TRACE(hex(bits));
    const bool negative = bits >> 31;
    const Float8E4M3FN e4m3(fromBits(bits));
    const Float8E5M2 e5m2(fromBits(bits));
    EXPECT_TRUE(e4m3.isNaN());
    EXPECT_TRUE(e5m2.isNaN());
    EXPECT_EQ(e4m3.sign() == FloatingPointSign::minus, negative);
    EXPECT_EQ(e5m2.sign() == FloatingPointSign::minus, negative);
    EXPECT_TRUE(Float8E8M0FN(fromBits(bits)).isNaN()); // the unsigned format's one NaN
  }
}

TEST(Float8, WiderSourcesGoThroughSinglePrecision) {
  // Single precision rounds this double onto the E4M3FN tie 1.0625, which then
  // goes to the even 1.0; rounding directly would go up to 1.125.
  const double justAboveTie = 1.0625 + 0x1p-40;
  EXPECT_EQ(Float8E4M3FN(justAboveTie).bitPattern(), 0x38);
  EXPECT_EQ(Float8E4M3FN(static_cast<long double>(justAboveTie)).bitPattern(), 0x38);
  EXPECT_EQ(Float8E5M2(static_cast<_Float16>(-3.0)).bitPattern(), 0xC2);
  EXPECT_EQ(Float8E4M3FN(Float8E5M2(1.5f)).bitPattern(), 0x3C);
}

// The nearest value of a signed format to an integer by the cast's rule:
// the patterns' formula values continued past the greatest
// finite one, ties to the even pattern. The pattern just past the greatest
// finite one is the NaN pattern in a format without infinity (E4M3FN's 0x7F,
// "480": magnitudes 465 … 495); anything beyond gives `infinity()`.
template <class Spec>
std::uint8_t referenceFromInteger(long n) {
  using R = Reference<Spec>;
  const bool negative = n < 0;
  const double magnitude = std::fabs(double(n));
  unsigned best = 0;
  for (unsigned p = 1; p <= unsigned(R::greatest) + 2; ++p) {
    const double d = std::fabs(formulaValue(R::E, R::M, R::bias, p) - magnitude);
    const double bestD = std::fabs(formulaValue(R::E, R::M, R::bias, best) - magnitude);
    if (d < bestD || (d == bestD && (p & 1) == 0)) best = p;
  }
  const std::uint8_t sign = negative ? 0x80 : 0;
  if (best == unsigned(R::greatest) + 1 && !Float8<Spec>::format.hasInfinity) return std::uint8_t(best | sign);
  if (best > R::greatest) return Float8<Spec>::infinity().bitPattern() | sign;
  return std::uint8_t(best | (best != 0 ? sign : 0));
}

TYPED_TEST(Float8SignedFormats, IntegersRoundDirectlyToTheNearestValue) {
  using T = Float8<TypeParam>;
  const long limit = long(Reference<TypeParam>::maxPos) * 5 / 4;
  const long step = std::max(1L, limit / 3000);
  for (long n = -limit; n <= limit; n += step) {
    ASSERT_EQ(T(n).bitPattern(), referenceFromInteger<TypeParam>(n)) << n;
    const std::optional<T> exact = T::exactly(n);
    const double value = Reference<TypeParam>::value(referenceFromInteger<TypeParam>(n));
    ASSERT_EQ(exact.has_value(), value == double(n)) << n;
  }
  EXPECT_EQ(T(std::numeric_limits<std::int64_t>::max()).bitPattern(), T::infinity().bitPattern());
}

TEST(Float8, IntegerConversionsAndLiteralsDiffer) {
  // Integers take the nearest value; literals go through the float encoder.
  EXPECT_EQ(Float8E4M3FN(449).bitPattern(), 0x7E);
  EXPECT_EQ(Float8E4M3FN::fromIntegerLiteral(449).bitPattern(), 0x7F);
  EXPECT_EQ(Float8E5M2(57345).bitPattern(), 0x7B);
  EXPECT_EQ(Float8E5M2::fromIntegerLiteral(57345).bitPattern(), 0x7C);
  EXPECT_EQ(Float8E5M2(61440).bitPattern(), 0x7C);
  EXPECT_EQ(Float8E4M3FN::exactly(448)->bitPattern(), 0x7E);
  EXPECT_FALSE(Float8E4M3FN::exactly(449).has_value());
  EXPECT_EQ(Float8E4M3FN::exactly(0)->bitPattern(), 0x00);

  // E4M3FN's top binade reaches the NaN pattern, as the cast's rule does.
  EXPECT_EQ(Float8E4M3FN(464).bitPattern(), 0x7E);
  EXPECT_EQ(Float8E4M3FN(470).bitPattern(), 0x7F);
  EXPECT_EQ(Float8E4M3FN(-495).bitPattern(), 0xFF);
  EXPECT_EQ(Float8E4M3FN(496).bitPattern(), 0x7E);
  EXPECT_FALSE(Float8E4M3FN::exactly(480).has_value());

  // The unsigned power-of-two format, by the cast's rule: its kept
  // significand is always 0 (even), so ties go to the lower power of two;
  // zero maps as the encoder maps 0.0, a negative integer as its magnitude.
  struct Case {
    long value;
    std::uint8_t expected;
    bool exact;
  };
  const Case cases[] = {
      {1, 0x7F, true},   {2, 0x80, true},    {3, 0x80, false},  {5, 0x81, false},
      {6, 0x81, false},  {7, 0x82, false},   {0, 0xFF, false},  {-4, 0x81, false},
      {-8, 0x82, false}, {std::numeric_limits<long>::max(), 0xBE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Float8E8M0FN(c.value).bitPattern(), c.expected);
    EXPECT_EQ(Float8E8M0FN::exactly(c.value).has_value(), c.exact);
  }
  EXPECT_EQ(Float8E8M0FN(~(unsigned __int128)0).bitPattern(), 0xFE);
}

TEST(Float8, ParsesTextAsSinglePrecision) {
  EXPECT_EQ(Float8E4M3FN::fromString("448")->bitPattern(), 0x7E);
  EXPECT_EQ(Float8E4M3FN::fromString("449")->bitPattern(), 0x7F);
  EXPECT_EQ(Float8E5M2::fromString("-inf")->bitPattern(), 0xFC);
  EXPECT_EQ(Float8E8M0FN::fromString("0.25")->bitPattern(), 0x7D);
  EXPECT_FALSE(Float8E4M3FN::fromString("abc").has_value());
  EXPECT_FALSE(Float8E4M3FN::fromString("1,5").has_value());
  EXPECT_FALSE(Float8E4M3FN::fromString("").has_value());
}

TEST(Float8, ArithmeticRoundsOnceFromSinglePrecision) {
  struct Case {
    char op;
    std::uint8_t a, b, expected;
  };
  const Case e4m3[] = {
      {'+', 0x3C, 0x20, 0x3D}, // 1.5 + 0.125 = 1.625
      {'+', 0x7E, 0x7E, 0x7F}, // 448 + 448 is above the greatest value: NaN
      {'-', 0x38, 0x3C, 0xB0}, // 1 - 1.5 = -0.5
      {'*', 0x39, 0x39, 0x3A}, // 1.125^2 = 1.265625 -> 1.25
      {'/', 0x38, 0x44, 0x2B}, // 1/3 -> 0.34375
  };
  for (const Case& c : e4m3) {
    SCOPED_TRACE(std::string(1, c.op) + " " + hex(c.a) + " " + hex(c.b));
    const auto a = f8<Float8E4M3FN>(c.a), b = f8<Float8E4M3FN>(c.b);
    Float8E4M3FN compound = a;
    Float8E4M3FN result;
    switch (c.op) {
    case '+': result = a + b; compound += b; break;
    case '-': result = a - b; compound -= b; break;
    case '*': result = a * b; compound *= b; break;
    default: result = a / b; compound /= b; break;
    }
    EXPECT_EQ(result.bitPattern(), c.expected);
    EXPECT_EQ(compound.bitPattern(), c.expected);
  }
  EXPECT_EQ((f8<Float8E5M2>(0x7B) * f8<Float8E5M2>(0x40)).bitPattern(), 0x7C); // 57344 * 2 -> +inf
  EXPECT_EQ((f8<Float8E8M0FN>(0x80) * f8<Float8E8M0FN>(0x80)).bitPattern(), 0x81);  // 2 * 2 = 4
  EXPECT_EQ((f8<Float8E8M0FN>(0x80) + f8<Float8E8M0FN>(0x7F)).bitPattern(), 0x81);  // 2 + 1 = 3 -> 4

  // x + a × b: 1 + 1.125 × 1.125 = 2.265625 -> 2.25.
  const auto one = f8<Float8E4M3FN>(0x38), a = f8<Float8E4M3FN>(0x39);
  EXPECT_EQ(one.addingProduct(a, a).bitPattern(), 0x41);
  Float8E4M3FN accumulated = one;
  accumulated.addProduct(a, a);
  EXPECT_EQ(accumulated.bitPattern(), 0x41);
}

TEST(Float8, PrefixMinusEncodesTheNegatedValue) {
  struct Case {
    std::uint8_t pattern, negated, negateResult;
  };
  // negate() computes 0 - x, so +0 stays +0.
  const Case e4m3[] = {{0x00, 0x80, 0x00}, {0x80, 0x00, 0x00}, {0x38, 0xB8, 0xB8}, {0x7E, 0xFE, 0xFE}};
  for (const Case& c : e4m3) {
    SCOPED_TRACE(hex(c.pattern));
    const auto x = f8<Float8E4M3FN>(c.pattern);
    EXPECT_EQ((-x).bitPattern(), c.negated);
    Float8E4M3FN y = x;
    y.negate();
    EXPECT_EQ(y.bitPattern(), c.negateResult);
  }
  // NaNs decode without their sign, so the negated NaN is the negative one.
  EXPECT_EQ((-f8<Float8E4M3FN>(0x7F)).bitPattern(), 0xFF);
  EXPECT_EQ((-f8<Float8E4M3FN>(0xFF)).bitPattern(), 0xFF);
  EXPECT_EQ((-f8<Float8E5M2>(0x7C)).bitPattern(), 0xFC);
  // The power-of-two format has no negative values: the encoder gives the least value.
  EXPECT_EQ((-f8<Float8E8M0FN>(0x7F)).bitPattern(), 0x00);
}

TYPED_TEST(Float8AllFormats, ComparesDecodedValues) {
  using T = Float8<TypeParam>;
  const T nan = T::nan();
  const T one(1.0f), two(2.0f);
  EXPECT_FALSE(nan == nan);
  EXPECT_TRUE(nan != nan);
  EXPECT_FALSE(nan < one || nan > one || nan <= one || nan >= one);
  EXPECT_FALSE(nan.isEqual(nan) || nan.isLess(one) || one.isLessThanOrEqualTo(nan));
  EXPECT_TRUE(one < two && two > one && one <= one && one.isLess(two) && one.isLessThanOrEqualTo(two));
  EXPECT_TRUE(one.isEqual(T(1.0f)));
  EXPECT_EQ(T::minimum(one, nan).bitPattern(), one.bitPattern());
  EXPECT_EQ(T::minimum(nan, one).bitPattern(), one.bitPattern());
  EXPECT_EQ(T::maximum(one, two).bitPattern(), two.bitPattern());
  EXPECT_EQ(T::maximum(nan, two).bitPattern(), two.bitPattern());
  EXPECT_EQ(T::minimumMagnitude(two, one).bitPattern(), one.bitPattern());
  EXPECT_EQ(T::maximumMagnitude(one, two).bitPattern(), two.bitPattern());
}

TYPED_TEST(Float8SignedFormats, SignedZerosAreEqualButHashDifferently) {
  using T = Float8<TypeParam>;
  EXPECT_TRUE(f8<T>(0x00) == f8<T>(0x80));
  EXPECT_NE(std::hash<T>{}(f8<T>(0x00)), std::hash<T>{}(f8<T>(0x80)));
  EXPECT_EQ(std::hash<T>{}(f8<T>(0x38)), std::hash<T>{}(f8<T>(0x38)));
  EXPECT_EQ(T::minimumMagnitude(T(-3.0f), T(2.0f)).bitPattern(), T(2.0f).bitPattern());
  EXPECT_EQ(T::maximumMagnitude(T(-3.0f), T(2.0f)).bitPattern(), T(-3.0f).bitPattern());
}

TEST(Float8, TotalOrderFollowsSignExponentAndSignificand) {
  const std::uint8_t e4m3[] = {0xFF, 0xFE, 0xB8, 0x81, 0x80, 0x00, 0x01, 0x38, 0x7E, 0x7F};
  const std::uint8_t e5m2[] = {0xFF, 0xFD, 0xFC, 0xFB, 0xBC, 0x80, 0x00, 0x3C, 0x7B, 0x7C, 0x7D, 0x7F};
  const std::uint8_t e8m0[] = {0x00, 0x01, 0x7F, 0xFE, 0xFF};
  auto check = [](auto tag, const auto& ordered) {
    using T = decltype(tag);
    for (std::size_t i = 0; i < std::size(ordered); ++i)
      for (std::size_t j = 0; j < std::size(ordered); ++j)
        EXPECT_EQ(f8<T>(ordered[i]).isTotallyOrdered(f8<T>(ordered[j])), i <= j)
            << hex(ordered[i]) << " vs " << hex(ordered[j]);
  };
  check(Float8E4M3FN{}, e4m3);
  check(Float8E5M2{}, e5m2);
  check(Float8E8M0FN{}, e8m0);
}

TEST(Float8, ClassifiesPatterns) {
  using C = FloatingPointClassification;
  struct Case {
    const char* format;
    std::uint8_t pattern;
    C expected;
  };
  const Case cases[] = {
      {"e4m3", 0x7F, C::quietNaN},          {"e4m3", 0xFF, C::quietNaN},         {"e4m3", 0x7E, C::positiveNormal},
      {"e4m3", 0x78, C::positiveNormal},    {"e4m3", 0x00, C::positiveZero},     {"e4m3", 0x80, C::negativeZero},
      {"e4m3", 0x01, C::positiveSubnormal}, {"e4m3", 0x87, C::negativeSubnormal}, {"e4m3", 0x08, C::positiveNormal},
      {"e5m2", 0x7C, C::positiveInfinity},  {"e5m2", 0xFC, C::negativeInfinity}, {"e5m2", 0x7D, C::quietNaN},
      {"e5m2", 0xFE, C::quietNaN},          {"e5m2", 0x7B, C::positiveNormal},   {"e5m2", 0x83, C::negativeSubnormal},
      {"e8m0", 0x00, C::positiveNormal},    {"e8m0", 0x80, C::positiveNormal},   {"e8m0", 0xFE, C::positiveNormal},
      {"e8m0", 0xFF, C::quietNaN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + hex(c.pattern));
    auto check = [&](auto value, bool hasSign) {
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
      const bool minus = hasSign && (c.pattern & 0x80);
      EXPECT_EQ(value.sign(), minus ? FloatingPointSign::minus : FloatingPointSign::plus);
      EXPECT_EQ(value.magnitude().bitPattern(), hasSign ? (c.pattern & 0x7F) : c.pattern);
    };
    const std::string format = c.format;
    if (format == "e4m3") check(f8<Float8E4M3FN>(c.pattern), true);
    if (format == "e5m2") check(f8<Float8E5M2>(c.pattern), true);
    if (format == "e8m0") check(f8<Float8E8M0FN>(c.pattern), false);
  }
}

TEST(Float8, ExposesFields) {
  EXPECT_EQ(f8<Float8E4M3FN>(0xFE).exponentBitPattern(), 15u);
  EXPECT_EQ(f8<Float8E4M3FN>(0xFE).significandBitPattern(), 6u);
  EXPECT_EQ(f8<Float8E5M2>(0xFE).exponentBitPattern(), 31u);
  EXPECT_EQ(f8<Float8E5M2>(0xFE).significandBitPattern(), 2u);
  EXPECT_EQ(f8<Float8E8M0FN>(0xFE).exponentBitPattern(), 0xFEu);
  EXPECT_EQ(f8<Float8E8M0FN>(0xFE).significandBitPattern(), 0u);
  EXPECT_EQ(Float8E4M3FN(1.0f).significandWidth(), 3);
  EXPECT_EQ(Float8E5M2(1.0f).significandWidth(), 2);
  EXPECT_EQ(Float8E8M0FN(1.0f).significandWidth(), 0);

  EXPECT_EQ(f8<Float8E4M3FN>(0x7E).exponent(), 8);
  EXPECT_EQ(f8<Float8E4M3FN>(0x01).exponent(), -9);
  EXPECT_EQ(f8<Float8E4M3FN>(0x80).exponent(), std::numeric_limits<int>::min());
  EXPECT_EQ(f8<Float8E5M2>(0x7C).exponent(), std::numeric_limits<int>::max());
  EXPECT_EQ(f8<Float8E8M0FN>(0x00).exponent(), -127);
  EXPECT_EQ(f8<Float8E4M3FN>(0xFE).significand().bitPattern(), 0x3E);           // 1.75
  EXPECT_EQ(f8<Float8E4M3FN>(0xFE).binade().bitPattern(), 0xF8);                // -256
  EXPECT_EQ(f8<Float8E4M3FN>(0x03).significand().bitPattern(), Float8E4M3FN(1.5f).bitPattern());
  EXPECT_EQ(f8<Float8E4M3FN>(0x03).binade().bitPattern(), 0x02);
  EXPECT_EQ(f8<Float8E8M0FN>(0x90).significand().bitPattern(), 0x7F);
  EXPECT_EQ(f8<Float8E8M0FN>(0x90).binade().bitPattern(), 0x90);
}

TEST(Float8, ConstantsHaveTheirPatterns) {
  struct Case {
    const char* name;
    std::uint8_t got, expected;
  };
  const Case cases[] = {
      {"e4m3 nan", Float8E4M3FN::nan().bitPattern(), 0x7F},
      {"e5m2 nan", Float8E5M2::nan().bitPattern(), 0x7D},
      {"e8m0 nan", Float8E8M0FN::nan().bitPattern(), 0xFF},
      {"e4m3 signalingNaN", Float8E4M3FN::signalingNaN().bitPattern(), 0x7F},
      {"e5m2 signalingNaN", Float8E5M2::signalingNaN().bitPattern(), 0x7D},
      {"e4m3 infinity", Float8E4M3FN::infinity().bitPattern(), 0x7E},
      {"e5m2 infinity", Float8E5M2::infinity().bitPattern(), 0x7C},
      {"e8m0 infinity", Float8E8M0FN::infinity().bitPattern(), 0xFE},
      {"e4m3 greatest", Float8E4M3FN::greatestFiniteMagnitude().bitPattern(), 0x7E},
      {"e5m2 greatest", Float8E5M2::greatestFiniteMagnitude().bitPattern(), 0x7B},
      {"e8m0 greatest", Float8E8M0FN::greatestFiniteMagnitude().bitPattern(), 0xFE},
      {"e4m3 least normal", Float8E4M3FN::leastNormalMagnitude().bitPattern(), 0x08},
      {"e5m2 least normal", Float8E5M2::leastNormalMagnitude().bitPattern(), 0x04},
      {"e8m0 least normal", Float8E8M0FN::leastNormalMagnitude().bitPattern(), 0x00},
      {"e4m3 least nonzero", Float8E4M3FN::leastNonzeroMagnitude().bitPattern(), 0x01},
      {"e5m2 least nonzero", Float8E5M2::leastNonzeroMagnitude().bitPattern(), 0x01},
      {"e8m0 least nonzero", Float8E8M0FN::leastNonzeroMagnitude().bitPattern(), 0x01},
      {"e4m3 pi", Float8E4M3FN::pi().bitPattern(), 0x45},
      {"e5m2 pi", Float8E5M2::pi().bitPattern(), 0x42},
      {"e8m0 pi", Float8E8M0FN::pi().bitPattern(), 0x81},
      {"e4m3 ulpOfOne", Float8E4M3FN::ulpOfOne().bitPattern(), 0x20},
      {"e5m2 ulpOfOne", Float8E5M2::ulpOfOne().bitPattern(), 0x34},
      {"e8m0 ulpOfOne", Float8E8M0FN::ulpOfOne().bitPattern(), 0x7F},
      {"zero", Float8E5M2::zero().bitPattern(), 0x00},
      {"e4m3 limits lowest", std::numeric_limits<Float8E4M3FN>::lowest().bitPattern(), 0xFE},
      {"e8m0 limits lowest", std::numeric_limits<Float8E8M0FN>::lowest().bitPattern(), 0x00},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
  EXPECT_FALSE(std::numeric_limits<Float8E4M3FN>::has_infinity);
  EXPECT_TRUE(std::numeric_limits<Float8E5M2>::has_infinity);
  EXPECT_EQ(std::numeric_limits<Float8E4M3FN>::max_exponent, 9);
}

TEST(Float8, StaticParametersComeFromTheSpec) {
  EXPECT_EQ(Float8E4M3FN::mbits, 3);
  EXPECT_EQ(Float8E5M2::mbits, 2);
  EXPECT_EQ(Float8E8M0FN::mbits, 0);
  EXPECT_EQ(Float8E4M3FN::exponentBias, 7);
  EXPECT_EQ(Float8E5M2::exponentBias, 15);
  EXPECT_EQ(Float8E8M0FN::maxPositive, 0x1p127f);
  EXPECT_EQ(Float8E4M3FN::exponentBitCount, 4);
  EXPECT_EQ(Float8E5M2::significandBitCount, 2);
}

// A spec that states only the infinity pattern: the sign bit and the presence
// of infinities follow from the defaults.
struct E5M2WithDefaultsSpec {
  static constexpr int exponentBitCount = 5;
  static constexpr int significandBitCount = 2;
  static constexpr int bias = 15;
  static constexpr float maxPos = 57344.0f;
  static constexpr std::uint8_t nan = 0x7D;
  static constexpr std::optional<std::uint8_t> infBitPattern = 0x7C;
};

TEST(Float8, SpecDefaultsFillInOmittedParameters) {
  using T = Float8<E5M2WithDefaultsSpec>;
  for (float x : {-kInfinity, -57345.0f, -1.375f, 0x1p-16f, 57344.0f, kInfinity}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(T(x).bitPattern(), Float8E5M2(x).bitPattern());
  }
  EXPECT_TRUE(T(kInfinity).isInfinite());
  EXPECT_EQ(T::infinity().bitPattern(), 0x7C);
}

TEST(Float8, BuildsValuesFromFields) {
  using S = FloatingPointSign;
  EXPECT_EQ(Float8E4M3FN::fromBitFields(S::minus, 15, 0).bitPattern(), 0xF8);
  EXPECT_EQ(Float8E4M3FN::fromBitFields(S::plus, 15, 7).bitPattern(), 0x7F);
  EXPECT_EQ(Float8E4M3FN::fromBitFields(S::plus, 7, 0x1F).bitPattern(), 0x3F); // significand masked
  EXPECT_EQ(Float8E4M3FN::fromBitFields(S::plus, 0x17, 0).bitPattern(), 0x38); // exponent kept to 4 bits
  EXPECT_EQ(Float8E5M2::fromBitFields(S::minus, 31, 0).bitPattern(), 0xFC);
  EXPECT_EQ(Float8E5M2::fromBitFields(S::minus, 31, 2).bitPattern(), 0x7D);
  EXPECT_EQ(Float8E5M2::fromBitFields(S::minus, 15, 1).bitPattern(), 0xBD);
  EXPECT_EQ(Float8E8M0FN::fromBitFields(S::minus, 300, 3).bitPattern(), 0xFE);
  EXPECT_EQ(Float8E8M0FN::fromBitFields(S::minus, 5, 3).bitPattern(), 0x05);

  EXPECT_EQ(Float8E4M3FN::fromSignExponentSignificand(S::minus, 2, Float8E4M3FN(1.5f)).bitPattern(), 0xCC);
  EXPECT_EQ(Float8E4M3FN::fromSignExponentSignificand(S::plus, 2, Float8E4M3FN(-1.5f)).bitPattern(), 0x4C);
  EXPECT_EQ(Float8E4M3FN::fromSignExponentSignificand(S::minus, 5, Float8E4M3FN(0.0f)).bitPattern(), 0x80);
  EXPECT_EQ(Float8E4M3FN::fromSignExponentSignificand(S::plus, 5, Float8E4M3FN(-0.0f)).bitPattern(), 0x00);
  EXPECT_EQ(Float8E4M3FN::fromSignExponentSignificand(S::minus, -200, Float8E4M3FN(1.0f)).bitPattern(), 0x80);
  EXPECT_EQ(Float8E4M3FN::fromSignExponentSignificand(S::plus, 9, Float8E4M3FN(1.0f)).bitPattern(), 0x7F);
  EXPECT_EQ(Float8E5M2::fromSignExponentSignificand(S::plus, 0, Float8E5M2::nan()).bitPattern(), 0x7D);
  EXPECT_EQ(Float8E5M2::fromSignExponentSignificand(S::minus, 200, Float8E5M2(1.0f)).bitPattern(), 0xFC);
  EXPECT_EQ(Float8E8M0FN::fromSignExponentSignificand(S::minus, 3, Float8E8M0FN(8.0f)).bitPattern(), 0x82);
  EXPECT_EQ(Float8E8M0FN::fromSignExponentSignificand(S::plus, 200, Float8E8M0FN(1.0f)).bitPattern(), 0xFF);
  EXPECT_EQ(Float8E8M0FN::fromSignExponentSignificand(S::plus, -127, Float8E8M0FN(1.0f)).bitPattern(), 0x00);
  EXPECT_EQ(Float8E8M0FN::fromSignExponentSignificand(S::plus, -200, Float8E8M0FN(1.0f)).bitPattern(), 0xFF);

  EXPECT_EQ(Float8E4M3FN::withSignOf(Float8E4M3FN(-1.0f), Float8E4M3FN(3.0f)).bitPattern(), 0xC4);
  EXPECT_EQ(Float8E8M0FN::withSignOf(Float8E8M0FN(4.0f), Float8E8M0FN(2.0f)).bitPattern(), 0x80);
}

TEST(Float8, StepsToNeighboursAndMeasuresUlps) {
  struct Case {
    const char* format;
    std::uint8_t pattern, up, down, ulp;
  };
  const Case cases[] = {
      {"e4m3", 0x38, 0x39, 0x37, 0x20}, // ulp of 1.0 is 0.125
      {"e4m3", 0x7E, 0x7E, 0x7D, 0x00}, // the greatest value has no next value
      {"e4m3", 0xFE, 0xFD, 0xFE, 0x60}, // -448 steps up to -416: ulp 32
      {"e4m3", 0x81, 0x80, 0x82, 0x01},
      {"e4m3", 0x00, 0x01, 0x81, 0x01},
      {"e4m3", 0x80, 0x01, 0x81, 0x01},
      {"e4m3", 0x7F, 0x7F, 0x7F, 0x7F}, // NaN stays itself
      {"e5m2", 0x7B, 0x7C, 0x7A, 0x7C}, // +inf is next: the distance is infinite
      {"e5m2", 0xFC, 0xFB, 0xFC, 0x7C},
      {"e5m2", 0x3C, 0x3D, 0x3B, 0x34},
      {"e5m2", 0x7C, 0x7C, 0x7B, 0x7D},
      {"e8m0", 0x7F, 0x80, 0x7E, 0x7F},
      {"e8m0", 0x00, 0x01, 0x00, 0x00}, // the least value has no lower neighbour
      {"e8m0", 0xFE, 0xFE, 0xFD, 0xFF}, // the greatest stays; a zero ulp has no encoding but NaN
      {"e8m0", 0xFF, 0xFF, 0xFF, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + hex(c.pattern));
    auto check = [&](auto value) {
      EXPECT_EQ(value.nextUp().bitPattern(), c.up);
      EXPECT_EQ(value.nextDown().bitPattern(), c.down);
      if (decltype(value)::fromBitPattern(c.ulp).isNaN()) {
        EXPECT_TRUE(value.ulp().isNaN()); // the sign of a NaN from NaN or inf - inf is the machine's
      } else {
        EXPECT_EQ(value.ulp().bitPattern(), c.ulp);
      }
    };
    const std::string format = c.format;
    if (format == "e4m3") check(f8<Float8E4M3FN>(c.pattern));
    if (format == "e5m2") check(f8<Float8E5M2>(c.pattern));
    if (format == "e8m0") check(f8<Float8E8M0FN>(c.pattern));
  }
}

TYPED_TEST(Float8AllFormats, NeighboursWalkEveryValueInOrder) {
  using T = Float8<TypeParam>;
  const T lowest = std::numeric_limits<T>::lowest();
  const T highest = T::infinity();
  T value = std::numeric_limits<T>::has_infinity ? -highest : lowest;
  while (value.bitPattern() != highest.bitPattern()) {
    const T next = value.nextUp();
    ASSERT_LT(float(value), float(next)) << hex(value.bitPattern());
    ASSERT_EQ(next.nextDown().bitPattern(), value.isZero() ? 0x00 : value.bitPattern()) << hex(value.bitPattern());
    value = next;
  }
  EXPECT_EQ(value.nextUp().bitPattern(), highest.bitPattern());
}

TEST(Float8, RemaindersSquareRootAndRounding) {
  using R = FloatingPointRoundingRule;
  EXPECT_EQ(float(Float8E4M3FN(5.0f).remainder(Float8E4M3FN(3.0f))), -1.0f);
  EXPECT_EQ(float(Float8E4M3FN(5.0f).truncatingRemainder(Float8E4M3FN(3.0f))), 2.0f);
  EXPECT_EQ(Float8E4M3FN(2.0f).squareRoot().bitPattern(), 0x3B); // 1.4142 -> 1.375
  EXPECT_TRUE(Float8E5M2(-4.0f).squareRoot().isNaN());
  const float results[][6] = {{3, 2, 3, 2, 2, 3}, {-3, -2, -2, -3, -2, -3}};
  const R rules[] = {R::toNearestOrAwayFromZero, R::toNearestOrEven, R::up, R::down, R::towardZero, R::awayFromZero};
  for (int s = 0; s < 2; ++s)
    for (int r = 0; r < 6; ++r) {
      const Float8E4M3FN x(s == 0 ? 2.5f : -2.5f);
      EXPECT_EQ(float(x.rounded(rules[r])), results[s][r]) << s << " " << r;
      Float8E4M3FN y = x;
      y.round(rules[r]);
      EXPECT_EQ(float(y), results[s][r]);
    }
}

TEST(Float8, StridesAreTheTypeItself) {
  EXPECT_EQ(Float8E4M3FN(1.0f).distance(Float8E4M3FN(1.5f)).bitPattern(), 0x30);
  EXPECT_EQ(Float8E4M3FN(1.0f).advanced(Float8E4M3FN(0.5f)).bitPattern(), 0x3C);
  std::vector<float> values;
  for (Float8E4M3FN v : strideThrough(Float8E4M3FN(0.0f), Float8E4M3FN(1.0f), Float8E4M3FN(0.25f)))
    values.push_back(v);
  EXPECT_EQ(values, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
  // Step counts above 448 saturate to 448, so the values stay at the
  // inclusive end; the sequence ends there instead of repeating it forever.
  values.clear();
  for (Float8E4M3FN v : strideThrough(Float8E4M3FN(0.0f), Float8E4M3FN(448.0f), Float8E4M3FN(1.0f))) {
    values.push_back(v);
    ASSERT_LT(values.size(), 1000u);
  }
  EXPECT_EQ(values.back(), 448.0f);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

} // namespace
