#include "TarselNumerics/Float4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace TarselNumerics;
using F4 = Float4E2M1FN;

constexpr float fromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }
constexpr std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }
constexpr float kInfinity = std::numeric_limits<float>::infinity();
F4 f4(std::uint8_t pattern) { return F4::fromBitPattern(pattern); }

std::string hex(std::uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", value);
  return buffer;
}

// The values of patterns 0x0…0x7; 0x8…0xF are their negatives.
const float kMagnitudes[8] = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 6.0f};

// Nearest pattern by distance, ties to the even pattern, magnitudes above 6 saturating.
std::uint8_t referenceEncode(float x) {
  const std::uint8_t sign = std::signbit(x) ? 0x8 : 0x0;
  const float magnitude = std::min(std::fabs(x), 6.0f);
  std::uint8_t best = 0;
  for (std::uint8_t p = 1; p < 8; ++p) {
    const double d = std::fabs(double(kMagnitudes[p]) - magnitude);
    const double bestD = std::fabs(double(kMagnitudes[best]) - magnitude);
    if (d < bestD || (d == bestD && (p & 1) == 0)) best = p;
  }
  return std::uint8_t(sign | best);
}

TEST(Float4, DecodesAndReencodesEveryPattern) {
  for (std::uint8_t p = 0; p < 16; ++p) {
    SCOPED_TRACE(hex(p));
    const float expected = (p & 0x8) ? -kMagnitudes[p & 7] : kMagnitudes[p & 7];
    const float decoded = f4(p);
    EXPECT_EQ(bitsOf(decoded), bitsOf(expected)); // also tells -0 from +0
    EXPECT_EQ(f4(p).toDouble(), double(expected));
    EXPECT_EQ(F4(decoded).bitPattern(), p);
  }
}

TEST(Float4, EncodesTheDocumentedValues) {
  struct Case {
    float input;
    std::uint8_t expected;
  };
  const Case cases[] = {
      {0.25f, 0x0},   {0.2501f, 0x1}, {0.75f, 0x2},   {0.7499f, 0x1}, {1.25f, 0x2},       {1.75f, 0x4},
      {2.5f, 0x4},    {3.5f, 0x6},    {5.0f, 0x6},    {5.0001f, 0x7}, {6.0f, 0x7},        {7.0f, 0x7},
      {100.0f, 0x7},  {kInfinity, 0x7}, {-kInfinity, 0xF}, {-0.3f, 0x9}, {-1e-9f, 0x8},   {-0.0f, 0x8},
      {fromBits(1), 0x0}, {-6.5f, 0xF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.input));
    EXPECT_EQ(F4(c.input).bitPattern(), c.expected);
  }
}

TEST(Float4, EncoderRoundsToNearestEvenAndSaturates) {
  std::mt19937 random(5);
  std::vector<float> inputs;
  for (int i = 0; i < 7; ++i) {
    const float low = kMagnitudes[i], high = kMagnitudes[i + 1];
    const float middle = (low + high) / 2;
    inputs.insert(inputs.end(), {low, middle, std::nextafter(middle, 0.0f), std::nextafter(middle, kInfinity),
                                 std::nextafter(high, 0.0f), std::nextafter(low, kInfinity)});
    for (int k = 0; k < 8; ++k)
      inputs.push_back(low + (high - low) * std::uniform_real_distribution<float>(0.0f, 1.0f)(random));
  }
  inputs.insert(inputs.end(), {6.0f, std::nextafter(6.0f, kInfinity), 7.0f, 8.0f, 1e30f, kInfinity});
  for (float input : inputs)
    for (float x : {input, -input}) ASSERT_EQ(F4(x).bitPattern(), referenceEncode(x)) << x;
}

TEST(Float4, NaNBecomesPositiveZeroBecauseTheFormatHasNoNaN) {
  for (std::uint32_t bits : {0x7FC00000u, 0xFFC00000u, 0x7F800001u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(hex(bits));
    EXPECT_EQ(F4(fromBits(bits)).bitPattern(), 0x0);
  }
  EXPECT_EQ(F4::nan().bitPattern(), 0x0);
  EXPECT_EQ(F4::signalingNaN().bitPattern(), 0x0);
  for (std::uint8_t p = 0; p < 16; ++p) EXPECT_FALSE(f4(p).isNaN()) << hex(p);
  EXPECT_FALSE(std::numeric_limits<F4>::has_quiet_NaN);
}

TEST(Float4, BitPatternKeepsTheLowFourBitsWhileTheSetterStoresTheByte) {
  EXPECT_EQ(f4(0x1F).bitPattern(), 0xF);
  F4 value;
  value.setBitPattern(0x1F);
  EXPECT_EQ(value.bitPattern(), 0x1F);
  EXPECT_EQ(float(value), -6.0f);
  EXPECT_TRUE(value == f4(0xF));
  EXPECT_NE(std::hash<F4>{}(value), std::hash<F4>{}(f4(0xF)));
}

TEST(Float4, ClassifiesEveryPattern) {
  for (std::uint8_t p = 0; p < 16; ++p) {
    SCOPED_TRACE(hex(p));
    const F4 value = f4(p);
    const unsigned e = (p & 7) >> 1;
    EXPECT_FALSE(value.isInfinite());
    EXPECT_TRUE(value.isFinite());
    EXPECT_TRUE(value.isCanonical());
    EXPECT_FALSE(value.isSignalingNaN());
    EXPECT_EQ(value.isZero(), p == 0x0 || p == 0x8);
    EXPECT_EQ(value.isSubnormal(), p == 0x1 || p == 0x9);
    EXPECT_EQ(value.isNormal(), e != 0);
    EXPECT_EQ(value.sign(), (p & 8) ? FloatingPointSign::minus : FloatingPointSign::plus);
    EXPECT_EQ(value.magnitude().bitPattern(), p & 7);
    EXPECT_EQ(value.exponentBitPattern(), e);
    EXPECT_EQ(value.significandBitPattern(), p & 1u);
    EXPECT_EQ(value.significandWidth(), 1);
  }
  EXPECT_EQ(f4(0x9).floatingPointClass(), FloatingPointClassification::negativeSubnormal);
  EXPECT_EQ(f4(0x8).floatingPointClass(), FloatingPointClassification::negativeZero);
  EXPECT_EQ(f4(0x7).floatingPointClass(), FloatingPointClassification::positiveNormal);
}

TEST(Float4, ExposesExponentSignificandAndBinade) {
  EXPECT_EQ(f4(0x7).exponent(), 2);
  EXPECT_EQ(f4(0x1).exponent(), -1);
  EXPECT_EQ(f4(0x0).exponent(), std::numeric_limits<int>::min());
  EXPECT_EQ(f4(0x7).significand().bitPattern(), 0x3); // 1.5
  EXPECT_EQ(f4(0xD).significand().bitPattern(), 0x3); // |-3| = 1.5 × 2
  EXPECT_EQ(f4(0x7).binade().bitPattern(), 0x6);      // 4
  EXPECT_EQ(f4(0x9).binade().bitPattern(), 0x9);      // -0.5
}

TEST(Float4, StepsToNeighboursAndMeasuresUlps) {
  struct Case {
    std::uint8_t pattern, up, down, ulp;
  };
  const Case cases[] = {
      {0x7, 0x7, 0x6, 0x0}, {0x8, 0x1, 0x9, 0x1}, {0xF, 0xE, 0xF, 0x4}, {0x9, 0x8, 0xA, 0x1}, {0x0, 0x1, 0x9, 0x1},
      {0x1, 0x2, 0x0, 0x1}, {0x5, 0x6, 0x4, 0x2}, {0x6, 0x7, 0x5, 0x4}, {0xE, 0xD, 0xF, 0x2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(c.pattern));
    EXPECT_EQ(f4(c.pattern).nextUp().bitPattern(), c.up);
    EXPECT_EQ(f4(c.pattern).nextDown().bitPattern(), c.down);
    EXPECT_EQ(f4(c.pattern).ulp().bitPattern(), c.ulp);
  }
  F4 value = f4(0xF);
  while (value.bitPattern() != 0x7) {
    const F4 next = value.nextUp();
    ASSERT_LT(float(value), float(next)) << hex(value.bitPattern());
    value = next;
  }
}

TEST(Float4, ConstantsHaveTheirPatterns) {
  struct Case {
    const char* name;
    F4 value;
    std::uint8_t expected;
  };
  const Case cases[] = {
      {"zero", F4::zero(), 0x0},
      {"infinity", F4::infinity(), 0x7},
      {"greatestFiniteMagnitude", F4::greatestFiniteMagnitude(), 0x7},
      {"leastNormalMagnitude", F4::leastNormalMagnitude(), 0x2},
      {"leastNonzeroMagnitude", F4::leastNonzeroMagnitude(), 0x1},
      {"pi", F4::pi(), 0x5},
      {"ulpOfOne", F4::ulpOfOne(), 0x1},
      {"limits lowest", std::numeric_limits<F4>::lowest(), 0xF},
      {"limits epsilon", std::numeric_limits<F4>::epsilon(), 0x1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.bitPattern(), c.expected) << c.name;
  EXPECT_EQ(F4::mbits, 1);
  EXPECT_EQ(F4::exponentBias, 1);
  EXPECT_EQ(F4::maxPositive, 6.0f);
  EXPECT_EQ(F4::exponentBitCount, 2);
  EXPECT_EQ(F4::significandBitCount, 1);
}

TEST(Float4, BuildsValuesFromParts) {
  using S = FloatingPointSign;
  EXPECT_EQ(F4::fromBitFields(S::plus, 9, 1).bitPattern(), 0x7);  // exponent capped at 3
  EXPECT_EQ(F4::fromBitFields(S::minus, 1, 3).bitPattern(), 0xB); // significand masked to one bit
  EXPECT_EQ(F4::fromBitFields(S::minus, 0, 0).bitPattern(), 0x8);

  struct Case {
    S sign;
    int exponent;
    float significand;
    std::uint8_t expected;
  };
  const Case cases[] = {
      {S::minus, 1, 1.5f, 0xD}, {S::plus, 1, -1.5f, 0x5}, {S::minus, -10, 1.0f, 0x8},
      {S::plus, 5, 1.0f, 0x7},  {S::minus, 3, 0.0f, 0x8}, {S::plus, 3, -0.0f, 0x0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.exponent) + " " + std::to_string(c.significand));
    EXPECT_EQ(F4::fromSignExponentSignificand(c.sign, c.exponent, F4(c.significand)).bitPattern(), c.expected);
  }
  EXPECT_EQ(F4::withSignOf(f4(0x8), f4(0x5)).bitPattern(), 0xD);
  EXPECT_EQ(F4::withSignOf(f4(0x1), f4(0xD)).bitPattern(), 0x5);
}

TEST(Float4, ArithmeticRoundsOnceFromSinglePrecision) {
  struct Case {
    char op;
    std::uint8_t a, b, expected;
  };
  const Case cases[] = {
      {'+', 0x3, 0x3, 0x5}, // 1.5 + 1.5 = 3
      {'+', 0x7, 0x7, 0x7}, // 12 saturates at 6
      {'*', 0x6, 0x3, 0x7}, // 4 × 1.5 = 6
      {'/', 0x5, 0x4, 0x3}, // 3 / 2 = 1.5
      {'-', 0x2, 0x3, 0x9}, // 1 - 1.5 = -0.5
      {'*', 0x1, 0x1, 0x0}, // 0.25 ties to +0
      {'*', 0x9, 0x1, 0x8}, // -0.25 ties to -0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.op) + " " + hex(c.a) + " " + hex(c.b));
    F4 compound = f4(c.a);
    F4 result;
    switch (c.op) {
    case '+': result = f4(c.a) + f4(c.b); compound += f4(c.b); break;
    case '-': result = f4(c.a) - f4(c.b); compound -= f4(c.b); break;
    case '*': result = f4(c.a) * f4(c.b); compound *= f4(c.b); break;
    default: result = f4(c.a) / f4(c.b); compound /= f4(c.b); break;
    }
    EXPECT_EQ(result.bitPattern(), c.expected);
    EXPECT_EQ(compound.bitPattern(), c.expected);
  }
  EXPECT_EQ(f4(0x2).addingProduct(f4(0x3), f4(0x3)).bitPattern(), 0x5); // 1 + 2.25 = 3.25 -> 3
  F4 accumulated = f4(0x2);
  accumulated.addProduct(f4(0x3), f4(0x3));
  EXPECT_EQ(accumulated.bitPattern(), 0x5);

  EXPECT_EQ((-f4(0x0)).bitPattern(), 0x8);
  EXPECT_EQ((-f4(0x8)).bitPattern(), 0x0);
  EXPECT_EQ((-f4(0x3)).bitPattern(), 0xB);
  F4 zero = f4(0x0);
  zero.negate();
  EXPECT_EQ(zero.bitPattern(), 0x0);
  F4 three = f4(0x5);
  three.negate();
  EXPECT_EQ(three.bitPattern(), 0xD);
}

TEST(Float4, RemaindersSquareRootAndRounding) {
  EXPECT_EQ(f4(0x5).remainder(f4(0x4)).bitPattern(), 0xA);           // 3 - 2 × 2 = -1
  EXPECT_EQ(f4(0x5).truncatingRemainder(f4(0x4)).bitPattern(), 0x2); // 3 - 1 × 2 = 1
  EXPECT_EQ(f4(0x6).squareRoot().bitPattern(), 0x4);
  EXPECT_EQ(f4(0x4).squareRoot().bitPattern(), 0x3); // 1.414 -> 1.5
  EXPECT_EQ(f4(0xA).squareRoot().bitPattern(), 0x0); // NaN has no pattern: +0
  using R = FloatingPointRoundingRule;
  const R rules[] = {R::toNearestOrAwayFromZero, R::toNearestOrEven, R::up, R::down, R::towardZero, R::awayFromZero};
  const std::uint8_t positive[] = {0x4, 0x4, 0x4, 0x2, 0x2, 0x4}; // 1.5
  const std::uint8_t negative[] = {0xC, 0xC, 0xA, 0xC, 0xA, 0xC}; // -1.5
  for (int r = 0; r < 6; ++r) {
    EXPECT_EQ(f4(0x3).rounded(rules[r]).bitPattern(), positive[r]) << r;
    EXPECT_EQ(f4(0xB).rounded(rules[r]).bitPattern(), negative[r]) << r;
  }
}

// In-place rounding under each of the six rules: the value widened, rounded
// to an integer in single precision and stored back.
TEST(Float4, RoundsInPlaceByEveryRule) {
  using R = FloatingPointRoundingRule;
  struct Case {
    R rule;
    std::uint8_t input;
    std::uint8_t expected;
  };
  const Case cases[] = {
      {R::toNearestOrEven, 0x1, 0x0},         // 0.5 -> 0
      {R::toNearestOrEven, 0x3, 0x4},         // 1.5 -> 2
      {R::toNearestOrEven, 0x9, 0x8},         // -0.5 -> -0
      {R::toNearestOrAwayFromZero, 0x1, 0x2}, // 0.5 -> 1
      {R::toNearestOrAwayFromZero, 0x3, 0x4}, // 1.5 -> 2
      {R::up, 0x1, 0x2},                      // 0.5 -> 1
      {R::up, 0x9, 0x8},                      // -0.5 -> -0
      {R::down, 0x9, 0xA},                    // -0.5 -> -1
      {R::towardZero, 0x3, 0x2},              // 1.5 -> 1
      {R::towardZero, 0xB, 0xA},              // -1.5 -> -1
      {R::awayFromZero, 0x1, 0x2},            // 0.5 -> 1
      {R::awayFromZero, 0x9, 0xA},            // -0.5 -> -1
  };
  for (const Case &c : cases) {
    F4 value = f4(c.input);
    value.round(c.rule);
    EXPECT_EQ(value.bitPattern(), c.expected) << hex(c.input) << " rule " << int(c.rule);
  }
  // Integers (2, 3, 4, 6 and the signed zeros, 1 too) stay as they are under every rule.
  for (R rule : {R::toNearestOrAwayFromZero, R::toNearestOrEven, R::up, R::down, R::towardZero, R::awayFromZero})
    for (std::uint8_t pattern : {0x0, 0x8, 0x2, 0xA, 0x4, 0xC, 0x5, 0xD, 0x6, 0xE, 0x7, 0xF}) {
      F4 value = f4(pattern);
      value.round(rule);
      EXPECT_EQ(value.bitPattern(), pattern) << hex(pattern) << " rule " << int(rule);
    }
}

TEST(Float4, IntegersRoundToTheNearestValueAndSaturate) {
  struct Case {
    int value;
    std::uint8_t expected;
    bool exact;
  };
  const Case cases[] = {
      {0, 0x0, true}, {1, 0x2, true},   {2, 0x4, true},   {3, 0x5, true},   {4, 0x6, true},  {5, 0x6, false},
      {6, 0x7, true}, {7, 0x7, false},  {100, 0x7, false}, {-4, 0xE, true}, {-5, 0xE, false}, {-1000, 0xF, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(F4(c.value).bitPattern(), c.expected);
    EXPECT_EQ(F4::fromIntegerLiteral(c.value).bitPattern(), c.expected);
    const std::optional<F4> exact = F4::exactly(c.value);
    ASSERT_EQ(exact.has_value(), c.exact);
    if (exact) {
      EXPECT_EQ(exact->bitPattern(), c.expected);
    }
  }
}

TEST(Float4, ParsesTextAsSinglePrecision) {
  EXPECT_EQ(F4::fromString("2.5")->bitPattern(), 0x4);
  EXPECT_EQ(F4::fromString("-1e9")->bitPattern(), 0xF);
  EXPECT_FALSE(F4::fromString("x").has_value());
}

TEST(Float4, ComparesDecodedValuesAndOrdersTotally) {
  EXPECT_TRUE(f4(0x0) == f4(0x8));
  EXPECT_NE(std::hash<F4>{}(f4(0x0)), std::hash<F4>{}(f4(0x8)));
  EXPECT_TRUE(f4(0xF) < f4(0x7));
  EXPECT_EQ(F4::minimum(f4(0x5), f4(0xA)).bitPattern(), 0xA);
  EXPECT_EQ(F4::maximumMagnitude(f4(0x5), f4(0xD)).bitPattern(), 0x5);
  EXPECT_EQ(F4::maximumMagnitude(f4(0x4), f4(0xD)).bitPattern(), 0xD);
  const std::uint8_t ordered[] = {0xF, 0xE, 0xD, 0xC, 0xB, 0xA, 0x9, 0x8, 0x0, 0x1, 0x2, 0x3, 0x4, 0x5, 0x6, 0x7};
  for (std::size_t i = 0; i < std::size(ordered); ++i)
    for (std::size_t j = 0; j < std::size(ordered); ++j)
      EXPECT_EQ(f4(ordered[i]).isTotallyOrdered(f4(ordered[j])), i <= j) << hex(ordered[i]) << " " << hex(ordered[j]);
}

TEST(Float4, StrideSequencesEndAtASaturatedEnd) {
  EXPECT_EQ(F4(1.0f).distance(F4(4.0f)).bitPattern(), 0x5);
  EXPECT_EQ(F4(4.0f).advanced(F4(4.0f)).bitPattern(), 0x7); // 8 saturates
  // 0, 4, then 8 and every later value saturate to the inclusive end 6.
  std::vector<float> values;
  for (F4 v : strideThrough(F4(0.0f), F4(6.0f), F4(4.0f))) {
    values.push_back(v);
    ASSERT_LT(values.size(), 10u);
  }
  EXPECT_EQ(values, (std::vector<float>{0.0f, 4.0f, 6.0f}));
  // The offset k × -2 saturates at -6, so the values stop moving at 0, short of
  // the end; the sequence ends there.
  values.clear();
  for (F4 v : strideThrough(F4(6.0f), F4(-6.0f), F4(-2.0f))) {
    values.push_back(v);
    ASSERT_LT(values.size(), 20u);
  }
  EXPECT_EQ(values, (std::vector<float>{6.0f, 4.0f, 2.0f, 0.0f}));
}

} // namespace
