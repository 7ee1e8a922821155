// One integer-to-narrow-float rule: the integer constructors of BFloat16,
// Float8 and Float4 (and their `exactly`) give, for every 16-bit integer,
// signed and unsigned, the bits of the cast's element rule (castElement) and
// of an independent model of the cast's rule written here by nearest value.

#include "TarselNumerics/BFloat16.h"
#include "TarselNumerics/CastRules.h"
#include "TarselNumerics/Float4.h"
#include "TarselNumerics/Float8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

namespace {

using namespace TarselNumerics;

/// A format's parameters as the cast's rule names them.
struct Model {
  int p;                  // significand bits
  int bias;               // exponent bias
  int E;                  // exponent of the greatest finite value
  std::uint32_t overflow; // the "infinity value" (greatest finite where there is none)
  std::uint32_t signBit;  // 0: the format has no sign
  std::uint32_t zero;     // the conversion of 0
};

/// The pattern the rule gives an integer of magnitude `m` (0 … 65536): the
/// nearest of the values (1 + s / 2^p) × 2^e for e = 0 … E and the overflow
/// value 2^(E + 1); at a tie the upper one when the lower one's s is odd.
/// In a format without infinity the top binade's all-ones pattern stands
/// for the value just below 2^(E + 1) like any other (and is its NaN).
std::uint32_t modelPattern(const Model &f, bool negative, std::uint32_t m, double *valueOut) {
  if (m == 0) {
    *valueOut = f.zero == 0 ? 0.0 : std::nan("");
    return f.zero;
  }
  const std::uint32_t sign = negative ? f.signBit : 0u;
  const int topExponent = std::min(f.E, 20);
  // Walk the values upward; `lower` is the largest not above m.
  double lowerValue = 0;
  int lowerE = -1;
  std::uint32_t lowerS = 0;
  for (int e = 0; e <= topExponent + 1; ++e) {
    const std::uint32_t steps = e <= topExponent ? (1u << f.p) : 1u;
    for (std::uint32_t s = 0; s < steps; ++s) {
      const double value = std::ldexp(1.0 + double(s) / double(1u << f.p), e);
      if (value <= double(m)) {
        lowerValue = value;
        lowerE = e;
        lowerS = s;
        continue;
      }
      // `value` is the next value above m.
      const double below = double(m) - lowerValue, above = value - double(m);
      const bool up = above < below || (above == below && (lowerS & 1u));
      const int chosenE = up ? e : lowerE;
      const std::uint32_t chosenS = up ? s : lowerS;
      *valueOut = up ? value : lowerValue;
      if (chosenE > f.E)
        return sign | f.overflow;
      return sign | (std::uint32_t(chosenE + f.bias) << f.p) | chosenS;
    }
  }
  *valueOut = std::numeric_limits<double>::infinity();
  return sign | f.overflow; // m at or above 2^(E + 1), beyond the walk
}

template <class T, ScalarType D> struct Format {
  using Type = T;
  static constexpr ScalarType scalarType = D;
};

template <class F> class NarrowIntegerRule : public ::testing::Test {};
using Formats = ::testing::Types<Format<BFloat16, ScalarType::bfloat16>, Format<Float8E5M2, ScalarType::float8e5m2>,
                                 Format<Float8E4M3FN, ScalarType::float8e4m3fn>,
                                 Format<Float8E8M0FN, ScalarType::float8e8m0fn>,
                                 Format<Float4E2M1FN, ScalarType::float4e2m1fn>>;
TYPED_TEST_SUITE(NarrowIntegerRule, Formats);

template <class T> Model modelOf() {
  if constexpr (std::is_same_v<T, BFloat16>) return {7, 127, 127, 0x7F80, 0x8000, 0x0000};
  else if constexpr (std::is_same_v<T, Float8E5M2>) return {2, 15, 15, 0x7C, 0x80, 0x00};
  else if constexpr (std::is_same_v<T, Float8E4M3FN>) return {3, 7, 8, 0x7E, 0x80, 0x00};
  else if constexpr (std::is_same_v<T, Float8E8M0FN>) return {0, 127, 127, 0xFE, 0x00, 0xFF};
  else return {1, 1, 2, 0x7, 0x8, 0x0}; // Float4E2M1FN: 6.0 is the greatest value
}

/// Checks one integer: constructor, cast rule and model agree, and
/// `exactly` accepts it exactly when the pattern's value is the integer.
template <class T, ScalarType D, class I> void checkInteger(const Model &model, I value) {
  const bool negative = value < 0;
  const auto magnitude = std::uint32_t(negative ? -std::int32_t(value) : std::int32_t(value));
  double modelValue = 0;
  const std::uint32_t expected = modelPattern(model, negative, magnitude, &modelValue);
  constexpr ScalarType S = std::is_signed_v<I> ? ScalarType::int16 : ScalarType::uint16;
  const std::uint32_t byConstructor = T(value).bitPattern();
  const std::uint32_t byCast = Cast::castElement<S, D>(value).bitPattern();
  ASSERT_EQ(byConstructor, expected) << "integer " << value;
  ASSERT_EQ(byCast, expected) << "integer " << value;
  const T decoded = T::fromBitPattern(typename T::BitPattern(expected));
  const bool exact = !decoded.isNaN() && !(negative && model.signBit == 0) && modelValue == double(magnitude);
  const std::optional<T> exactly = T::exactly(value);
  ASSERT_EQ(exactly.has_value(), exact) << "integer " << value;
  if (exactly)
    ASSERT_EQ(std::uint32_t(exactly->bitPattern()), expected) << "integer " << value;
}

TYPED_TEST(NarrowIntegerRule, ConstructorsFollowTheCastsRuleForEverySixteenBitInteger) {
  using T = typename TypeParam::Type;
  constexpr ScalarType D = TypeParam::scalarType;
  const Model model = modelOf<T>();
  for (int v = std::numeric_limits<std::int16_t>::min(); v <= std::numeric_limits<std::int16_t>::max(); ++v)
    checkInteger<T, D>(model, std::int16_t(v));
  for (int v = 0; v <= std::numeric_limits<std::uint16_t>::max(); ++v)
    checkInteger<T, D>(model, std::uint16_t(v));
}

TYPED_TEST(NarrowIntegerRule, WiderIntegersKeepTheRule) {
  // The constructors take every integer type; the cast's rule for 64-bit
  // sources is the same function of the value.
  using T = typename TypeParam::Type;
  constexpr ScalarType D = TypeParam::scalarType;
  for (std::int64_t v : {std::int64_t(0), std::int64_t(-1), std::int64_t(3), std::int64_t(-470), std::int64_t(1) << 40,
                         -(std::int64_t(1) << 40) - 3, std::numeric_limits<std::int64_t>::min(),
                         std::numeric_limits<std::int64_t>::max()}) {
    EXPECT_EQ(T(v).bitPattern(), (Cast::castElement<ScalarType::int64, D>(v).bitPattern())) << v;
    EXPECT_EQ(T(int32_t(v >> 8)).bitPattern(), (Cast::castElement<ScalarType::int32, D>(int32_t(v >> 8)).bitPattern()))
        << v;
  }
  EXPECT_EQ(T(std::numeric_limits<std::uint64_t>::max()).bitPattern(),
            (Cast::castElement<ScalarType::uint64, D>(std::numeric_limits<std::uint64_t>::max()).bitPattern()));
}

TEST(NarrowIntegerRule, EdgeCasesOfFloat8E4M3FN) {
  // 256, 448, 464, 470, 500, 600 and -600 into float8e4m3fn.
  EXPECT_EQ(Float8E4M3FN(256).bitPattern(), 0x78);
  EXPECT_EQ(Float8E4M3FN(448).bitPattern(), 0x7E);
  EXPECT_EQ(Float8E4M3FN(464).bitPattern(), 0x7E);
  EXPECT_EQ(Float8E4M3FN(470).bitPattern(), 0x7F);
  EXPECT_EQ(Float8E4M3FN(500).bitPattern(), 0x7E);
  EXPECT_EQ(Float8E4M3FN(600).bitPattern(), 0x7E);
  EXPECT_EQ(Float8E4M3FN(-600).bitPattern(), 0xFE);
  // float8e8m0fn: 3 gives 2, 6 gives 4, 7 gives 8, -8 gives 8, 0 gives NaN.
  EXPECT_EQ(Float8E8M0FN(3).bitPattern(), 0x80);
  EXPECT_EQ(Float8E8M0FN(6).bitPattern(), 0x81);
  EXPECT_EQ(Float8E8M0FN(7).bitPattern(), 0x82);
  EXPECT_EQ(Float8E8M0FN(std::int16_t(-8)).bitPattern(), 0x82);
  EXPECT_EQ(Float8E8M0FN(0).bitPattern(), 0xFF);
  // 0 and 1 in the signed formats.
  EXPECT_EQ(Float8E5M2(0).bitPattern(), 0x00);
  EXPECT_EQ(BFloat16(1).bitPattern(), 0x3F80);
}

} // namespace
