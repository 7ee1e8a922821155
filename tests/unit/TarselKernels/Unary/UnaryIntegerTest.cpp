// The unary ops on the ten integer types of 8 to 128 bits, in both modes:
// sinh and sigmoid through single precision, relu, abs, and the identity
// copies, against a reference written here, then the values the rules pin
// down.

#include "tests/unit/TarselKernels/Unary/UnaryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace UnaryTests;

using Int128 = __int128;
using UInt128 = unsigned __int128;

// --- The reference -------------------------------------------------------------

/// sinhf of the value in single precision, back as I: the type's bound at or
/// beyond ±2^63, else the value truncated to 64 bits and wrapped to I.
template <class I> I referenceSinh(I x) {
  const float y = std::sinh(static_cast<float>(x));
  if (y >= 0x1p63f)
    return std::numeric_limits<I>::max();
  if (y <= -0x1p63f)
    return std::numeric_limits<I>::min();
  const auto truncated = static_cast<long long>(std::trunc(y));
  if constexpr (sizeof(I) == 16)
    return static_cast<I>(static_cast<Int128>(truncated));
  else
    return static_cast<I>(static_cast<unsigned long long>(truncated) & (~0ull >> (64 - 8 * sizeof(I))));
}

template <class I> I referenceSigmoid(I x) {
  const float v = static_cast<float>(x);
  return 1.0f / (1.0f + std::exp(-v)) == 1.0f ? I(1) : I(0);
}

template <class I> I referenceElement(const std::string &op, I x) {
  if (op == "tarsel.sinh")
    return referenceSinh(x);
  if (op == "tarsel.sigmoid")
    return referenceSigmoid(x);
  if constexpr (std::is_signed_v<I>) {
    if (op == "tarsel.relu")
      return x < 0 ? I(0) : x;
    if (op == "tarsel.abs")
      return x == std::numeric_limits<I>::min() ? x : (x < 0 ? I(-x) : x);
  }
  return x; // round; relu and abs of unsigned types
}

/// Values of I: all of them for 8 and 16 bits; otherwise the bounds, the
/// neighbourhood of 0 (where sinh changes band) and random values.
template <class I> std::vector<I> valuesToTry() {
  std::vector<I> out;
  if constexpr (sizeof(I) <= 2) {
    for (long long v = std::numeric_limits<I>::min(); v <= std::numeric_limits<I>::max(); ++v)
      out.push_back(I(v));
  } else {
    for (int v = -60; v <= 60; ++v)
      out.push_back(I(v));
    out.push_back(std::numeric_limits<I>::min());
    out.push_back(std::numeric_limits<I>::max());
    out.push_back(I(std::numeric_limits<I>::min() + 1));
    out.push_back(I(std::numeric_limits<I>::max() - 1));
    std::mt19937_64 random(8 * sizeof(I));
    for (int i = 0; i < 2000; ++i) {
      UInt128 bits = (UInt128(random()) << 64) | random();
      // Spread the magnitudes over every width.
      bits >>= random() % (8 * sizeof(I));
      out.push_back(static_cast<I>(bits));
    }
  }
  return out;
}

std::string describe(const Bytes &bytes, std::size_t size, std::size_t i) {
  std::string text = "0x";
  static const char digits[] = "0123456789ABCDEF";
  for (std::size_t k = size; k-- > 0;) {
    const auto b = static_cast<unsigned>(bytes[i * size + k]);
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

template <class I> void expectIntegerOpsMatchTheReference(ScalarType type) {
  const std::vector<I> values = valuesToTry<I>();
  const Bytes input = bytesOfValues(values);
  for (const std::string op : {"tarsel.sinh", "tarsel.sigmoid", "tarsel.relu", "tarsel.abs", "tarsel.round"}) {
    std::vector<I> reference;
    for (I x : values)
      reference.push_back(referenceElement(op, x));
    const Bytes expected = bytesOfValues(reference);
    for (Mode mode : bothModes) {
      const Bytes output = runDense(op, type, input, int64_t(values.size()), mode);
      if (output == expected)
        continue;
      for (std::size_t i = 0; i < values.size(); ++i)
        if (std::memcmp(output.data() + i * sizeof(I), expected.data() + i * sizeof(I), sizeof(I)) != 0) {
          ADD_FAILURE() << op << " on " << TarselNumerics::name(type) << " " << describe(input, sizeof(I), i) << ": "
                        << describe(output, sizeof(I), i) << ", expected " << describe(expected, sizeof(I), i);
          break;
        }
    }
  }
}

TEST(UnaryIntegerTest, SinhSigmoidReluAbsAndRoundMatchTheReferenceOnEveryIntegerType) {
  expectIntegerOpsMatchTheReference<int8_t>(ScalarType::int8);
  expectIntegerOpsMatchTheReference<int16_t>(ScalarType::int16);
  expectIntegerOpsMatchTheReference<int32_t>(ScalarType::int32);
  expectIntegerOpsMatchTheReference<int64_t>(ScalarType::int64);
  expectIntegerOpsMatchTheReference<Int128>(ScalarType::int128);
  expectIntegerOpsMatchTheReference<uint8_t>(ScalarType::uint8);
  expectIntegerOpsMatchTheReference<uint16_t>(ScalarType::uint16);
  expectIntegerOpsMatchTheReference<uint32_t>(ScalarType::uint32);
  expectIntegerOpsMatchTheReference<uint64_t>(ScalarType::uint64);
  expectIntegerOpsMatchTheReference<UInt128>(ScalarType::uint128);
}

// --- Values the rules pin down -----------------------------------------------------

template <class I>
void expectValues(const std::string &op, ScalarType type, const std::vector<I> &input, const std::vector<I> &expected) {
  for (Mode mode : bothModes)
    EXPECT_TRUE(runDense(op, type, bytesOfValues(input), int64_t(input.size()), mode) == bytesOfValues(expected))
        << op << " on " << TarselNumerics::name(type);
}

TEST(UnaryIntegerTest, SinhWrapsWithinTwoToTheSixtyThreeAndSaturatesBeyond) {
  // sinh(6) ≈ 201.7 -> 201, whose low 8 bits read as −55; sinh(44) ≈ 6.4e18
  // wraps to 0 in 8 bits; 45 and beyond saturate.
  expectValues<int8_t>("tarsel.sinh", ScalarType::int8, {5, 6, -6, 44, 45, -45, 127, 0}, {74, -55, 55, 0, 127, -128, 127, 0});
  expectValues<uint8_t>("tarsel.sinh", ScalarType::uint8, {6, 7, 45, 255, 0}, {201, 36, 255, 255, 0});
  expectValues<int16_t>("tarsel.sinh", ScalarType::int16, {11, 12}, {29937, 15841});
  // sinh(45) ≈ 1.75e19 fits a uint64 but lies beyond 2^63: the maximum.
  expectValues<uint64_t>("tarsel.sinh", ScalarType::uint64, {45, 0}, {18446744073709551615ull, 0});
  expectValues<int64_t>("tarsel.sinh", ScalarType::int64, {44, -44},
                        {static_cast<int64_t>(std::sinh(44.0f)), -static_cast<int64_t>(std::sinh(44.0f))});
  expectValues<Int128>("tarsel.sinh", ScalarType::int128, {-45, 45, -1},
                       {std::numeric_limits<Int128>::min(), std::numeric_limits<Int128>::max(), -1});
}

TEST(UnaryIntegerTest, SigmoidIsOneFromSeventeenOnly) {
  expectValues<int32_t>("tarsel.sigmoid", ScalarType::int32, {0, 16, -5, 17, 100, std::numeric_limits<int32_t>::min()},
                        {0, 0, 0, 1, 1, 0});
  expectValues<uint64_t>("tarsel.sigmoid", ScalarType::uint64, {std::numeric_limits<uint64_t>::max(), 16}, {1, 0});
  expectValues<Int128>("tarsel.sigmoid", ScalarType::int128,
                       {std::numeric_limits<Int128>::max(), std::numeric_limits<Int128>::min()}, {1, 0});
  expectValues<UInt128>("tarsel.sigmoid", ScalarType::uint128, {std::numeric_limits<UInt128>::max(), 17}, {1, 1});
}

TEST(UnaryIntegerTest, ReluAndAbsOfSignedIntegers) {
  expectValues<int8_t>("tarsel.relu", ScalarType::int8, {-128, -5, 0, 7, 127}, {0, 0, 0, 7, 127});
  expectValues<Int128>("tarsel.relu", ScalarType::int128, {-1, Int128(1) << 64, std::numeric_limits<Int128>::min()},
                       {0, Int128(1) << 64, 0});
  // The most negative value is its own absolute value.
  expectValues<int8_t>("tarsel.abs", ScalarType::int8, {-128, -5, 0, 7}, {-128, 5, 0, 7});
  expectValues<int64_t>("tarsel.abs", ScalarType::int64, {std::numeric_limits<int64_t>::min(), -1},
                        {std::numeric_limits<int64_t>::min(), 1});
  expectValues<Int128>("tarsel.abs", ScalarType::int128, {std::numeric_limits<Int128>::min(), -(Int128(1) << 100)},
                       {std::numeric_limits<Int128>::min(), Int128(1) << 100});
}

TEST(UnaryIntegerTest, RoundAndUnsignedReluAndAbsCopy) {
  const std::vector<UInt128> wide = {0, 1, std::numeric_limits<UInt128>::max(), UInt128(0xDEADBEEF) << 90};
  expectValues<UInt128>("tarsel.relu", ScalarType::uint128, wide, wide);
  expectValues<UInt128>("tarsel.abs", ScalarType::uint128, wide, wide);
  expectValues<UInt128>("tarsel.round", ScalarType::uint128, wide, wide);
  expectValues<int32_t>("tarsel.round", ScalarType::int32, {-7, 0x7FFFFFFF, -1}, {-7, 0x7FFFFFFF, -1});
  expectValues<uint8_t>("tarsel.relu", ScalarType::uint8, {0, 200, 255}, {0, 200, 255});
  expectValues<uint16_t>("tarsel.abs", ScalarType::uint16, {65535, 0, 1}, {65535, 0, 1});
  expectValues<uint64_t>("tarsel.abs", ScalarType::uint64, {~0ull, 5}, {~0ull, 5});
}

} // namespace
