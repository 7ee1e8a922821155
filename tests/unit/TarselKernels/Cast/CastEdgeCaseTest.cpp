// Tables of edge cases for the sources wider than 16 bits (32- and 64-bit
// integers, float32, float64, the complex types), and the special rules of
// the narrow targets, run through the kernel in both modes.

#include "tests/unit/TarselKernels/Cast/CastReference.h"
#include "tests/unit/TarselKernels/Cast/CastTestSupport.h"

#include "TarselNumerics/CastRules.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace CastTests;

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nanf = std::numeric_limits<float>::quiet_NaN();

/// Casts `in` (of `source` type, one dimension) in both modes into a
/// zero-filled destination and checks that its bytes equal `expected`.
void expectCast(ScalarType source, const std::vector<std::byte> &in, ScalarType destination,
                const std::vector<std::byte> &expected, const std::string &what) {
  const int64_t count = int64_t(in.size() * 8 / std::size_t(TarselNumerics::bitCount(source)));
  for (Mode mode : {Mode::fast, Mode::reference})
    EXPECT_EQ(castDense(source, in, count, destination, mode, std::byte{0}), expected) << what;
}

template <class T> std::vector<std::byte> bytesOfVector(const std::vector<T> &values) {
  std::vector<std::byte> out(values.size() * sizeof(T));
  std::memcpy(out.data(), values.data(), out.size());
  return out;
}

std::vector<std::byte> patterns(std::initializer_list<int> values) {
  std::vector<std::byte> out;
  for (int v : values)
    out.push_back(std::byte(v));
  return out;
}

TEST(CastEdgeCaseTest, IntegersSaturateIntoIntegers) {
  expectCast(ScalarType::int64, bytesOf<int64_t>({-129, -128, 127, 128, 300}), ScalarType::int8,
             bytesOf<int8_t>({-128, -128, 127, 127, 127}), "int64 -> int8");
  expectCast(ScalarType::int64, bytesOf<int64_t>({-129, -128, 127, 128, 300}), ScalarType::uint8,
             bytesOf<uint8_t>({0, 0, 127, 128, 255}), "int64 -> uint8");
  expectCast(ScalarType::uint64, bytesOf<uint64_t>({~uint64_t(0), uint64_t(1) << 63}), ScalarType::int64,
             bytesOf<int64_t>({INT64_MAX, INT64_MAX}), "uint64 -> int64");
  expectCast(ScalarType::int32, bytesOf<int32_t>({-5, 70000, INT32_MIN}), ScalarType::uint32,
             bytesOf<uint32_t>({0, 70000, 0}), "int32 -> uint32");
  expectCast(ScalarType::uint32, bytesOf<uint32_t>({UINT32_MAX, 5}), ScalarType::int32,
             bytesOf<int32_t>({INT32_MAX, 5}), "uint32 -> int32");
  expectCast(ScalarType::int32, bytesOf<int32_t>({-1, INT32_MIN}), ScalarType::int64,
             bytesOf<int64_t>({-1, INT32_MIN}), "int32 -> int64");
  expectCast(ScalarType::uint32, bytesOf<uint32_t>({UINT32_MAX}), ScalarType::uint64, bytesOf<uint64_t>({UINT32_MAX}),
             "uint32 -> uint64");
  expectCast(ScalarType::int64, bytesOf<int64_t>({-1, 40000, -40000}), ScalarType::uint16,
             bytesOf<uint16_t>({0, 40000, 0}), "int64 -> uint16");
}

TEST(CastEdgeCaseTest, WideIntegersRoundIntoFloatingPoint) {
  expectCast(ScalarType::int32, bytesOf<int32_t>({16777217, 16777219, -16777219}), ScalarType::float32,
             bytesOf<float>({16777216.0f, 16777220.0f, -16777220.0f}), "int32 -> float32 ties to even");
  expectCast(ScalarType::uint64, bytesOf<uint64_t>({~uint64_t(0), (uint64_t(1) << 63) + 1}), ScalarType::float32,
             bytesOf<float>({0x1p64f, 0x1p63f}), "uint64 -> float32");
  expectCast(ScalarType::int64, bytesOf<int64_t>({9007199254740993, -9007199254740995}), ScalarType::float64,
             bytesOf<double>({9007199254740992.0, -9007199254740996.0}), "int64 -> float64");
  expectCast(ScalarType::uint64, bytesOf<uint64_t>({~uint64_t(0)}), ScalarType::float64, bytesOf<double>({0x1p64}),
             "uint64 -> float64");
  expectCast(ScalarType::int32, bytesOf<int32_t>({65519, 65520, -70000, 2049}), ScalarType::float16,
             bytesOf<uint16_t>({0x7BFF, 0x7C00, 0xFC00, 0x6800}), "int32 -> float16");
  // Through float32 first, then beyond half precision's range.
  expectCast(ScalarType::int64, bytesOf<int64_t>({INT64_MIN}), ScalarType::float16, bytesOf<uint16_t>({0xFC00}),
             "int64 -> float16");
}

TEST(CastEdgeCaseTest, IntegersRoundOnceIntoTheNarrowFormats) {
  expectCast(ScalarType::int32, bytesOf<int32_t>({0, 1}), ScalarType::float8e5m2, patterns({0x00, 0x3C}), "e5m2");
  expectCast(ScalarType::int32, bytesOf<int32_t>({0, 1}), ScalarType::float8e4m3fn, patterns({0x00, 0x38}), "e4m3");
  expectCast(ScalarType::int32, bytesOf<int32_t>({0, 1}), ScalarType::float8e8m0fn, patterns({0xFF, 0x7F}), "e8m0");
  expectCast(ScalarType::int32, bytesOf<int32_t>({0, 1}), ScalarType::bfloat16, bytesOf<uint16_t>({0x0000, 0x3F80}),
             "bf16");
  // The all-ones pattern of float8e4m3fn is its NaN: 465 … 495 land there.
  expectCast(ScalarType::int32, bytesOf<int32_t>({256, 448, 464, 465, 470, 495, 496, 500, 600, -600, -470}),
             ScalarType::float8e4m3fn,
             patterns({0x78, 0x7E, 0x7E, 0x7F, 0x7F, 0x7F, 0x7E, 0x7E, 0x7E, 0xFE, 0xFF}), "int32 -> e4m3");
  expectCast(ScalarType::int16, bytesOf<int16_t>({-8, 3, 6, 7, 12}), ScalarType::float8e8m0fn,
             patterns({0x82, 0x80, 0x81, 0x82, 0x82}), "int16 -> e8m0");
  expectCast(ScalarType::int64, bytesOf<int64_t>({INT64_MIN, INT64_MAX}), ScalarType::float8e5m2,
             patterns({0xFC, 0x7C}), "int64 -> e5m2 overflows to infinity");
  expectCast(ScalarType::uint64, bytesOf<uint64_t>({~uint64_t(0)}), ScalarType::float8e8m0fn, patterns({0xBF}),
             "uint64 max -> e8m0 is 2^64");
  expectCast(ScalarType::int64, bytesOf<int64_t>({INT64_MIN, 257, 259}), ScalarType::bfloat16,
             bytesOf<uint16_t>({0xDF00, 0x4380, 0x4382}), "int64 -> bf16");
}

TEST(CastEdgeCaseTest, FloatingPointTruncatesAndSaturatesIntoIntegers) {
  expectCast(ScalarType::float32, bytesOf<float>({nanf, inf, -inf, -128.7f, -127.9f, 127.9f}), ScalarType::int8,
             bytesOf<int8_t>({0, 127, -128, -128, -127, 127}), "float32 -> int8");
  expectCast(ScalarType::float32, bytesOf<float>({nanf, inf, -inf, -0.5f, 0.999f, 255.5f, 300.0f}), ScalarType::uint8,
             bytesOf<uint8_t>({0, 255, 0, 0, 0, 255, 255}), "float32 -> uint8");
  expectCast(ScalarType::float32, bytesOf<float>({4294967040.0f, 4294967296.0f}), ScalarType::uint32,
             bytesOf<uint32_t>({4294967040u, 4294967295u}), "float32 -> uint32");
  expectCast(ScalarType::float64, bytesOf<double>({4294967294.9, 4294967295.0, -1e300}), ScalarType::uint32,
             bytesOf<uint32_t>({4294967294u, 4294967295u, 0}), "float64 -> uint32");
  expectCast(ScalarType::float32, bytesOf<float>({2147483520.0f, 0x1p31f, -0x1p31f, nanf}), ScalarType::int32,
             bytesOf<int32_t>({2147483520, INT32_MAX, INT32_MIN, 0}), "float32 -> int32");
  expectCast(ScalarType::float64, bytesOf<double>({0x1p63, -0x1p63, 9.2e18, -std::nan("")}), ScalarType::int64,
             bytesOf<int64_t>({INT64_MAX, INT64_MIN, 9200000000000000000, 0}), "float64 -> int64");
  expectCast(ScalarType::float32, bytesOf<float>({0x1p64f, 1e19f}), ScalarType::uint64,
             bytesOf<uint64_t>({~uint64_t(0), uint64_t(1e19f)}), "float32 -> uint64");
}

TEST(CastEdgeCaseTest, FloatingPointRoundsOnceIntoNarrowerFormats) {
  // float64 goes straight to half precision.
  expectCast(ScalarType::float64, bytesOf<double>({1 + 0x1p-11 + 0x1p-40, 1e300, -1e-300}), ScalarType::float16,
             bytesOf<uint16_t>({0x3C01, 0x7C00, 0x8000}), "float64 -> float16");
  // Every other narrowing passes through single precision.
  expectCast(ScalarType::float64, bytesOf<double>({1 + 0x1p-4 + 0x1p-30, 1e-300}), ScalarType::float8e4m3fn,
             patterns({0x38, 0x00}), "float64 -> e4m3");
  expectCast(ScalarType::float64, bytesOf<double>({1e-300}), ScalarType::float8e8m0fn, patterns({0xFF}),
             "float64 -> e8m0");
  expectCast(ScalarType::float32, bytesOf<float>({449, -449, 448, nanf, -inf}), ScalarType::float8e4m3fn,
             patterns({0x7F, 0xFF, 0x7E, 0x7F, 0xFF}), "float32 -> e4m3");
  expectCast(ScalarType::float32, bytesOf<float>({57345, 57344, -inf, -nanf}), ScalarType::float8e5m2,
             patterns({0x7C, 0x7B, 0xFC, 0xFD}), "float32 -> e5m2");
  expectCast(ScalarType::float32,
             bytesOf<float>({0.0f, -0.0f, inf, nanf, -2.0f, 1.0f, 1.5f, 1.4f, std::numeric_limits<float>::max(), 1e-40f}),
             ScalarType::float8e8m0fn, patterns({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x7F, 0x80, 0x7F, 0xFE, 0x00}),
             "float32 -> e8m0");
  expectCast(ScalarType::float32, bytesOf<float>({1 + 0x1p-8f, 1 + 3 * 0x1p-8f, 1 + 0x1p-8f + 0x1p-23f}),
             ScalarType::bfloat16, bytesOf<uint16_t>({0x3F80, 0x3F82, 0x3F81}), "float32 -> bf16 ties");
  expectCast(ScalarType::float32, bytesOf<float>({0.25f, 0.2500001f, 0.75f, 1.25f, 1.75f, 2.5f, 3.5f, 5.0f}),
             ScalarType::float4e2m1fn, patterns({0x10, 0x22, 0x44, 0x66}), "float32 -> float4 rounding");
  expectCast(ScalarType::float32, bytesOf<float>({5.5f, 1e30f, -inf, nanf, -0.2f, -0.3f}), ScalarType::float4e2m1fn,
             patterns({0x77, 0x0F, 0x98}), "float32 -> float4 limits");
  expectCast(ScalarType::float64, bytesOf<double>({0.25 + 0x1p-40, 0.0}), ScalarType::float4e2m1fn, patterns({0x00}),
             "float64 -> float4 double rounding");
}

TEST(CastEdgeCaseTest, ANaNNarrowsToANaNOfTheSameSign) {
  // Every single-precision NaN pattern whose upper half would carry into
  // the exponent (or vanish) when rounded.
  const std::vector<uint32_t> nans = {0x7FFFFFFF, 0xFFFFFFFF, 0x7F808000, 0xFF800001, 0x7FC00000, 0x7FFF8000};
  std::vector<float> values;
  for (uint32_t bits : nans)
    values.push_back(std::bit_cast<float>(bits));
  for (ScalarType destination : {ScalarType::bfloat16, ScalarType::float16}) {
    for (Mode mode : {Mode::fast, Mode::reference}) {
      const std::vector<std::byte> out =
          castDense(ScalarType::float32, bytesOfVector(values), int64_t(values.size()), destination, mode);
      for (std::size_t i = 0; i < nans.size(); ++i) {
        const CastReference::Element e = CastReference::decodeElement(destination, out.data(), int64_t(i));
        EXPECT_TRUE(e.real.nan) << std::hex << nans[i] << " -> " << destination;
        EXPECT_EQ(e.real.negative, (nans[i] >> 31) != 0) << std::hex << nans[i] << " -> " << destination;
      }
    }
  }
}

TEST(CastEdgeCaseTest, ComplexSourcesUseTheirRealPart) {
  expectCast(ScalarType::cfloat64, bytesOf<double>({16777217, 3, 2147483647, -1}), ScalarType::int32,
             bytesOf<int32_t>({16777216, INT32_MAX}), "cfloat64 -> int32 via single");
  expectCast(ScalarType::cfloat32, bytesOf<float>({0, 5}), ScalarType::uint64, bytesOf<uint64_t>({0}), "(0, 5)");
  expectCast(ScalarType::cfloat64, bytesOf<double>({std::nan(""), 0, 0, 0, 0, -0.0, 0, 5}), ScalarType::bool_,
             patterns({1, 0, 0, 1}), "cfloat64 -> bool");
  expectCast(ScalarType::cfloat64, bytesOf<double>({1e300, 0}), ScalarType::float32, bytesOf<float>({inf}), "f32");
  expectCast(ScalarType::cfloat64, bytesOf<double>({1e300, 0}), ScalarType::float16, bytesOf<uint16_t>({0x7C00}), "f16");
  expectCast(ScalarType::cfloat64, bytesOf<double>({1e300, 0}), ScalarType::float8e4m3fn, patterns({0x7F}), "e4m3");
  const float payload = std::bit_cast<float>(0xFFC01234u);
  expectCast(ScalarType::cfloat32, bytesOf<float>({payload, 1, -0.0f, 2}), ScalarType::float32,
             bytesOf<float>({payload, -0.0f}), "cfloat32 -> float32 keeps the bits");
  expectCast(ScalarType::cfloat64, bytesOf<double>({-0.0, 1}), ScalarType::float64, bytesOf<double>({-0.0}), "copy");
  expectCast(ScalarType::cfloat16, bytesOf<uint16_t>({0x7E01, 0x3C00}), ScalarType::float16,
             bytesOf<uint16_t>({0x7E01}), "cfloat16 -> float16 copies");
  expectCast(ScalarType::cfloat32, bytesOf<float>({1.7f, 9, -3, 0, nanf, 0, 0.5f, -1}), ScalarType::int2,
             patterns({0x09}), "cfloat32 -> int2: 1, -2, 0, 0");
  expectCast(ScalarType::cfloat32, bytesOf<float>({7.9f, 0, -8.5f, 0, -7.9f, 0, 0, 0}), ScalarType::int4,
             patterns({0x87, 0x09}), "cfloat32 -> int4");
  expectCast(ScalarType::cfloat64, bytesOf<double>({3.99, 0, -0.5, 0, 100, 0, 0, 0}), ScalarType::uint2,
             patterns({0x33}), "cfloat64 -> uint2");
  expectCast(ScalarType::cfloat32, bytesOf<float>({15.5f, 0, inf, 0}), ScalarType::uint4, patterns({0xFF}),
             "cfloat32 -> uint4");
  expectCast(ScalarType::cfloat32, bytesOf<float>({0.25f, 0, 0.75f, 0, -0.0f, 0, 5, 0, 7, 0, -inf, 0, nanf, 0, 0, 0}),
             ScalarType::float4e2m1fn, patterns({0x20, 0x68, 0xF7, 0x00}), "cfloat32 -> float4");
  expectCast(ScalarType::cfloat64, bytesOf<double>({0.25 + 0x1p-40, 0}), ScalarType::float4e2m1fn, patterns({0x00}),
             "cfloat64 -> float4 rounds to single first");
}

TEST(CastEdgeCaseTest, CastsToComplexSetAPositiveZeroImaginaryPart) {
  expectCast(ScalarType::int8, bytesOf<int8_t>({-128}), ScalarType::cfloat32, bytesOf<float>({-128, 0}), "int8");
  expectCast(ScalarType::uint64, bytesOf<uint64_t>({~uint64_t(0)}), ScalarType::cfloat32, bytesOf<float>({0x1p64f, 0}),
             "uint64");
  expectCast(ScalarType::int64, bytesOf<int64_t>({9007199254740993}), ScalarType::cfloat64,
             bytesOf<double>({9007199254740992.0, 0}), "int64");
  // A real float64 reaches half precision through single precision; a
  // complex one directly.
  expectCast(ScalarType::float64, bytesOf<double>({1 + 0x1p-11 + 0x1p-30}), ScalarType::cfloat16,
             bytesOf<uint16_t>({0x3C00, 0}), "float64 -> cfloat16");
  expectCast(ScalarType::cfloat64, bytesOf<double>({1 + 0x1p-11 + 0x1p-30, -(1 + 0x1p-11 + 0x1p-30)}),
             ScalarType::cfloat16, bytesOf<uint16_t>({0x3C01, 0xBC01}), "cfloat64 -> cfloat16");
  expectCast(ScalarType::float32, bytesOf<float>({-nanf, -0.0f}), ScalarType::cfloat64,
             bytesOf<double>({-std::numeric_limits<double>::quiet_NaN(), 0, -0.0, 0}), "float32 -> cfloat64");
  expectCast(ScalarType::int64, bytesOf<int64_t>({(int64_t(1) << 24) + 1}), ScalarType::cfloat16,
             bytesOf<uint16_t>({0x7C00, 0}), "int64 -> cfloat16 through float32");
  const float payload = std::bit_cast<float>(0x7FA01234u);
  expectCast(ScalarType::cfloat32, bytesOf<float>({payload, -0.0f}), ScalarType::cfloat32,
             bytesOf<float>({payload, -0.0f}), "cfloat32 copies");
  expectCast(ScalarType::cfloat32, bytesOf<float>({65520, 1}), ScalarType::cfloat16, bytesOf<uint16_t>({0x7C00, 0x3C00}),
             "cfloat32 -> cfloat16");
  expectCast(ScalarType::cfloat16, bytesOf<uint16_t>({0x3C00, 0xC000}), ScalarType::cfloat64,
             bytesOf<double>({1, -2}), "cfloat16 -> cfloat64");
}

TEST(CastEdgeCaseTest, BoolBytesAreTestedOrCopied) {
  // A byte of 2 is true, but integer destinations copy its value.
  const std::vector<std::byte> in = patterns({2, 0, 1});
  expectCast(ScalarType::bool_, in, ScalarType::uint8, patterns({2, 0, 1}), "uint8");
  expectCast(ScalarType::bool_, in, ScalarType::int64, bytesOf<int64_t>({2, 0, 1}), "int64");
  expectCast(ScalarType::bool_, in, ScalarType::float32, bytesOf<float>({1, 0, 1}), "float32");
  expectCast(ScalarType::bool_, in, ScalarType::bool_, patterns({2, 0, 1}), "bool");
  expectCast(ScalarType::bool_, in, ScalarType::int2, patterns({0x11}), "int2");
  expectCast(ScalarType::bool_, patterns({1, 0}), ScalarType::float8e8m0fn, patterns({0x7F, 0xFF}), "e8m0");
  expectCast(ScalarType::bool_, patterns({1, 0}), ScalarType::float4e2m1fn, patterns({0x02}), "float4");
}

TEST(CastEdgeCaseTest, WideSourcesIntoPackedIntegersClamp) {
  expectCast(ScalarType::int8, bytesOf<int8_t>({-5, -2, 0, 1, 2, 100, 0, 0}), ScalarType::int2,
             patterns({0x4A, 0x05}), "int8 -> int2");
  expectCast(ScalarType::float32, bytesOf<float>({nanf, -0.7f, 2.9f, 1e10f, -inf, 7.5f}), ScalarType::int4,
             patterns({0x00, 0x72, 0x78}), "float32 -> int4");
  expectCast(ScalarType::float32, bytesOf<float>({-3.5f, 15.9f, 16, 3.99f}), ScalarType::uint4, patterns({0xF0, 0x3F}),
             "float32 -> uint4");
  expectCast(ScalarType::uint16, bytesOf<uint16_t>({3, 65535, 0, 0}), ScalarType::uint2, patterns({0x0F}),
             "uint16 -> uint2");
  expectCast(ScalarType::uint16, bytesOf<uint16_t>({3, 65535}), ScalarType::int4, patterns({0x73}), "uint16 -> int4");
  expectCast(ScalarType::float64, bytesOf<double>({0.99999999999, -1.9999999999}), ScalarType::int4, patterns({0xE1}),
             "float64 -> int4 through single");
  expectCast(ScalarType::float8e8m0fn, patterns({127, 255, 126, 130}), ScalarType::uint4, patterns({0x01, 0x80}),
             "e8m0 -> uint4");
  expectCast(ScalarType::int64, bytesOf<int64_t>({INT64_MIN, INT64_MAX}), ScalarType::uint2, patterns({0x0C}),
             "int64 -> uint2");
  expectCast(ScalarType::uint64, bytesOf<uint64_t>({~uint64_t(0), 2}), ScalarType::int2, patterns({0x05}),
             "uint64 -> int2");
}

TEST(CastEdgeCaseTest, WideSourcesIntoFloat4) {
  expectCast(ScalarType::int32, bytesOf<int32_t>({5, -7, 100, 0}), ScalarType::float4e2m1fn, patterns({0xF6, 0x07}),
             "int32 -> float4");
  expectCast(ScalarType::uint64, bytesOf<uint64_t>({~uint64_t(0), 1}), ScalarType::float4e2m1fn, patterns({0x27}),
             "uint64 -> float4");
  expectCast(ScalarType::float8e8m0fn, patterns({255, 125, 126, 127, 130, 0}), ScalarType::float4e2m1fn,
             patterns({0x00, 0x21, 0x07}), "e8m0 -> float4");
}

// The bit-level rules behind the loops, over ranges too large for the kernel
// tests.

/// Every 4099th single-precision pattern, and every pattern around the
/// half-precision boundaries (subnormal, normal, overflow, NaN).
const std::vector<uint32_t> &halfBoundarySamples() {
  static const std::vector<uint32_t> samples = [] {
    std::vector<uint32_t> result;
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4099)
      result.push_back(uint32_t(bits));
    for (uint32_t centre : {0x33000000u, 0x38800000u, 0x477FE000u, 0x477FF000u, 0x7F800000u})
      for (uint32_t d = 0; d < 8192; ++d)
        for (uint32_t sign : {0u, 0x80000000u})
          result.push_back((centre - 4096 + d) | sign);
    return result;
  }();
  return samples;
}

TEST(CastRulesTest, HalfNarrowingMatchesTheCompilersConversion) {
  const std::vector<uint32_t> &samples = halfBoundarySamples();
  int mismatches = 0;
  for (uint32_t bits : samples) {
    const float x = std::bit_cast<float>(bits);
    const auto expected = std::bit_cast<uint16_t>(static_cast<_Float16>(x));
    const uint16_t actual = TarselNumerics::Cast::floatToHalfBits(x);
    const bool bothNaN = std::isnan(x) && (actual & 0x7C00) == 0x7C00 && (actual & 0x3FF) != 0 &&
                         (actual & 0x8000) == (expected & 0x8000);
    if (actual != expected && !bothNaN && ++mismatches <= 5)
      ADD_FAILURE() << std::hex << bits << ": " << actual << " != " << expected;
  }
}

TEST(CastRulesTest, TheKernelNarrowsToHalfBitForBitLikeTheRule) {
  // Whichever loop the kernel runs (the processor's conversion where it has
  // one), every result, NaN payloads included, is the rule's.
  const std::vector<uint32_t> &samples = halfBoundarySamples();
  const std::vector<std::byte> out =
      castDense(ScalarType::float32, bytesOfVector(samples), int64_t(samples.size()), ScalarType::float16);
  const std::vector<uint16_t> results = valuesIn<uint16_t>(out);
  int mismatches = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const uint16_t expected = TarselNumerics::Cast::floatToHalfBits(std::bit_cast<float>(samples[i]));
    if (results[i] != expected && ++mismatches <= 5)
      ADD_FAILURE() << std::hex << samples[i] << ": " << results[i] << " != " << expected;
  }
}

TEST(CastRulesTest, Int32IntoFloat8MatchesTheModel) {
  // Every int32 around each power of two, and a spread of others.
  std::vector<int32_t> values;
  for (int e = 0; e < 31; ++e)
    for (int d = -40; d <= 40; ++d) {
      const int64_t v = (int64_t(1) << e) + d;
      if (v >= INT32_MIN && v <= INT32_MAX) {
        values.push_back(int32_t(v));
        values.push_back(int32_t(-v));
      }
    }
  for (int32_t v = -100000; v <= 100000; v += 7)
    values.push_back(v);
  values.push_back(INT32_MIN);
  values.push_back(INT32_MAX);
  const std::vector<std::byte> in = bytesOfVector(values);
  for (ScalarType d : {ScalarType::float8e5m2, ScalarType::float8e4m3fn, ScalarType::float8e8m0fn, ScalarType::bfloat16}) {
    const std::vector<std::byte> out = castDense(ScalarType::int32, in, int64_t(values.size()), d);
    int mismatches = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const CastReference::Element expected =
          CastReference::expectedElement(ScalarType::int32, CastReference::Number::of(values[i]), d);
      const CastReference::Element actual = CastReference::decodeElement(d, out.data(), int64_t(i));
      if (!(actual == expected) && ++mismatches <= 5)
        ADD_FAILURE() << values[i] << " -> " << d << ": got " << actual << ", expected " << expected;
    }
  }
}

} // namespace
