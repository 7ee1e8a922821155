// The shared single-to-half conversion: the run conversion (the processor's
// where it has one) gives, for every length and alignment, exactly the bits
// of the element rule, and the rule agrees with the compiler's conversion.

#include "TarselNumerics/HalfConversion.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using TarselNumerics::convertFloatsToHalves;
using TarselNumerics::floatToHalfBits;

/// Single-precision patterns spread over the whole range: every 4099th
/// pattern, the patterns around the half range's boundaries, and specials.
std::vector<float> samples() {
  std::vector<std::uint32_t> bits;
  for (std::uint64_t b = 0; b <= 0xFFFFFFFFull; b += 4099)
    bits.push_back(std::uint32_t(b));
  for (std::uint32_t edge : {0x33000000u, 0x387FC000u, 0x38800000u, 0x477FE000u, 0x477FF000u, 0x7F800000u,
                             0x7F800001u, 0x7FC00000u, 0x7FFFFFFFu, 0x00000001u})
    for (std::uint32_t d = 0; d < 64; ++d)
      for (std::uint32_t sign : {0u, 0x80000000u})
        bits.push_back((edge - 32 + d) | sign);
  std::vector<float> values;
  for (std::uint32_t b : bits)
    values.push_back(std::bit_cast<float>(b));
  return values;
}

TEST(HalfConversion, RunsGiveTheElementRulesBitsAtEveryLengthAndAlignment) {
  const std::vector<float> in = samples();
  std::vector<_Float16> out(in.size() + 8);
  // The whole run, then short runs from shifted starts (tails of 0 … 3 after
  // the processor's groups of four, and runs shorter than one group).
  convertFloatsToHalves(in.data(), out.data(), in.size());
  for (std::size_t i = 0; i < in.size(); ++i)
    ASSERT_EQ(std::bit_cast<std::uint16_t>(out[i]), floatToHalfBits(in[i])) << "element " << i;
  for (std::size_t start = 0; start < 4; ++start)
    for (std::size_t length = 0; length <= 19; ++length) {
      std::vector<_Float16> run(length + 2, std::bit_cast<_Float16>(std::uint16_t(0xABCD)));
      convertFloatsToHalves(in.data() + 1000 + start, run.data() + 1, length);
      EXPECT_EQ(std::bit_cast<std::uint16_t>(run.front()), 0xABCD);
      EXPECT_EQ(std::bit_cast<std::uint16_t>(run.back()), 0xABCD) << "written past the run";
      for (std::size_t i = 0; i < length; ++i)
        ASSERT_EQ(std::bit_cast<std::uint16_t>(run[i + 1]), floatToHalfBits(in[1000 + start + i]));
    }
}

TEST(HalfConversion, TheRuleIsTheCompilersConversionAndKeepsNaNSigns) {
  for (float x : samples()) {
    const std::uint16_t rule = floatToHalfBits(x);
    if (std::isnan(x)) {
      EXPECT_EQ(rule & 0x7C00u, 0x7C00u);
      EXPECT_NE(rule & 0x03FFu, 0u);
      EXPECT_EQ(rule >> 15, std::bit_cast<std::uint32_t>(x) >> 31);
    } else {
      ASSERT_EQ(rule, std::bit_cast<std::uint16_t>(static_cast<_Float16>(x))) << std::bit_cast<std::uint32_t>(x);
    }
  }
}

} // namespace

namespace {

// Every float16 pattern widens to the compiler's exact conversion and to
// the value of its fields, NaNs to a quiet NaN of the same sign and payload,
// and narrows back unchanged (a NaN with its quiet bit set).
TEST(HalfConversion, WideningIsExactForEveryPattern) {
  for (uint32_t bits = 0; bits <= 0xFFFF; ++bits) {
    const auto half = std::bit_cast<_Float16>(uint16_t(bits));
    const float wide = TarselNumerics::halfBitsToFloat(uint16_t(bits));
    const float expected = static_cast<float>(half);
    const uint32_t exponent = (bits >> 10) & 0x1F, significand = bits & 0x3FF;
    if (exponent == 0x1F) {
      const uint32_t quiet = significand ? 0x00400000u : 0u;
      ASSERT_EQ(std::bit_cast<uint32_t>(wide), ((bits & 0x8000u) << 16) | 0x7F800000u | (significand << 13) | quiet)
          << std::hex << bits;
    }
    if (std::isnan(expected)) {
      ASSERT_TRUE(std::isnan(wide)) << std::hex << bits;
      ASSERT_EQ(std::signbit(wide), std::signbit(expected)) << std::hex << bits;
      ASSERT_EQ(floatToHalfBits(wide), uint16_t(bits | 0x0200u)) << std::hex << bits;
    } else {
      const float sign = (bits & 0x8000) ? -1.0f : 1.0f;
      const float fields = exponent == 0 ? sign * std::ldexp(float(significand), -24)
                           : exponent == 0x1F ? sign * INFINITY
                                              : sign * std::ldexp(1.0f + float(significand) / 1024.0f, int(exponent) - 15);
      ASSERT_EQ(std::bit_cast<uint32_t>(wide), std::bit_cast<uint32_t>(expected)) << std::hex << bits;
      ASSERT_EQ(std::bit_cast<uint32_t>(wide), std::bit_cast<uint32_t>(fields)) << std::hex << bits;
      ASSERT_EQ(floatToHalfBits(wide), uint16_t(bits)) << std::hex << bits;
    }
  }
}

} // namespace
