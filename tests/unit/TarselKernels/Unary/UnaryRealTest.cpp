// The unary ops on the six real floating-point types, in both modes, against
// a reference written here: every pattern of the 8- and 16-bit formats and a
// spread of single- and double-precision values, then the values the rules
// pin down.

#include "tests/unit/TarselKernels/Unary/UnaryTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace UnaryTests;

// --- The reference -------------------------------------------------------------

/// The op's formula in precision C (float or double).
template <class C> C referenceFormula(const std::string &op, C x) {
  static const std::map<std::string, std::function<C(C)>> formulas = {
      {"tarsel.acos", [](C v) { return std::acos(v); }},
      {"tarsel.acosh", [](C v) { return std::acosh(v); }},
      {"tarsel.asin", [](C v) { return std::asin(v); }},
      {"tarsel.asinh", [](C v) { return std::asinh(v); }},
      {"tarsel.atan", [](C v) { return std::atan(v); }},
      {"tarsel.atanh", [](C v) { return std::atanh(v); }},
      {"tarsel.cos", [](C v) { return std::cos(v); }},
      {"tarsel.cosh", [](C v) { return std::cosh(v); }},
      {"tarsel.erf", [](C v) { return std::erf(v); }},
      {"tarsel.exp", [](C v) { return std::exp(v); }},
      {"tarsel.log", [](C v) { return std::log(v); }},
      {"tarsel.sin", [](C v) { return std::sin(v); }},
      {"tarsel.sinh", [](C v) { return std::sinh(v); }},
      {"tarsel.sqrt", [](C v) { return std::sqrt(v); }},
      {"tarsel.tan", [](C v) { return std::tan(v); }},
      {"tarsel.tanh", [](C v) { return std::tanh(v); }},
      {"tarsel.round", [](C v) { return std::rint(v); }},
      {"tarsel.rsqrt", [](C v) { return C(1) / std::sqrt(v); }},
      {"tarsel.silu", [](C v) { return v / (C(1) + std::exp(-v)); }},
      {"tarsel.sigmoid", [](C v) { return C(1) / (C(1) + std::exp(-v)); }},
      {"tarsel.relu", [](C v) { return v <= C(0) ? C(0) : v; }},
      {"tarsel.abs", [](C v) { return std::fabs(v); }},
  };
  return formulas.at(op)(x);
}

/// A real format as the reference sees it: element bytes, exact widening of
/// a pattern and narrowing of a working-precision result.
struct RealFormat {
  ScalarType type;
  int bytes;
  bool isDouble;
  uint64_t signBit;
  std::function<double(uint64_t)> widen;
  std::function<uint64_t(double)> narrow; ///< from a value that is exactly a float unless isDouble
  /// The 16-bit formats keep the input's bits in relu; the 8-bit formats go
  /// through widening and narrowing for relu and abs.
  bool keepsBits;
};

const std::vector<RealFormat> &realFormats() {
  static const std::vector<RealFormat> formats = {
      {ScalarType::float64, 8, true, uint64_t(1) << 63, [](uint64_t b) { return std::bit_cast<double>(b); },
       [](double y) { return std::bit_cast<uint64_t>(y); }, true},
      {ScalarType::float32, 4, false, uint64_t(1) << 31, [](uint64_t b) { return double(std::bit_cast<float>(uint32_t(b))); },
       [](double y) { return uint64_t(std::bit_cast<uint32_t>(float(y))); }, true},
      {ScalarType::float16, 2, false, 0x8000, [](uint64_t b) { return double(halfToFloat(uint16_t(b))); },
       [](double y) { return uint64_t(halfFromFloat(float(y))); }, true},
      {ScalarType::bfloat16, 2, false, 0x8000, [](uint64_t b) { return double(bfloat16ToFloat(uint16_t(b))); },
       [](double y) { return uint64_t(bfloat16FromFloat(float(y))); }, true},
      {ScalarType::float8e4m3fn, 1, false, 0x80, [](uint64_t b) { return double(float8ToFloat(e4m3fn, uint8_t(b))); },
       [](double y) { return uint64_t(float8FromFloat(e4m3fn, float(y))); }, false},
      {ScalarType::float8e5m2, 1, false, 0x80, [](uint64_t b) { return double(float8ToFloat(e5m2, uint8_t(b))); },
       [](double y) { return uint64_t(float8FromFloat(e5m2, float(y))); }, false},
  };
  return formats;
}

/// What `op` gives for the element with bits `x`.
uint64_t referenceElement(const std::string &op, const RealFormat &f, uint64_t x) {
  const double wide = f.widen(x);
  if (f.keepsBits && op == "tarsel.abs")
    return x & ~f.signBit;
  if (f.keepsBits && op == "tarsel.relu")
    return wide <= 0.0 ? 0 : x;
  if (f.isDouble)
    return f.narrow(referenceFormula<double>(op, wide));
  return f.narrow(double(referenceFormula<float>(op, float(wide))));
}

uint64_t load(const Bytes &bytes, int size, std::size_t i) {
  uint64_t value = 0;
  std::memcpy(&value, bytes.data() + i * std::size_t(size), std::size_t(size));
  return value;
}

void store(Bytes &bytes, int size, std::size_t i, uint64_t value) {
  std::memcpy(bytes.data() + i * std::size_t(size), &value, std::size_t(size));
}

std::string hex(uint64_t value) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "0x%llX", static_cast<unsigned long long>(value));
  return buffer;
}

/// Runs `op` on the patterns in both modes and compares every output element
/// with the reference; reports the first few differences.
void expectMatchesReference(const std::string &op, const RealFormat &f, const std::vector<uint64_t> &patterns) {
  Bytes input(patterns.size() * std::size_t(f.bytes));
  for (std::size_t i = 0; i < patterns.size(); ++i)
    store(input, f.bytes, i, patterns[i]);
  for (Mode mode : bothModes) {
    const Bytes output = runDense(op, f.type, input, int64_t(patterns.size()), mode);
    int reported = 0;
    for (std::size_t i = 0; i < patterns.size() && reported < 5; ++i) {
      const uint64_t expected = referenceElement(op, f, patterns[i]);
      const uint64_t actual = load(output, f.bytes, i);
      // Rounding a signalling NaN may keep its payload or quiet it: a NaN of
      // the same sign either way.
      const bool sameNaN = op == "tarsel.round" && std::isnan(f.widen(expected)) && std::isnan(f.widen(actual)) &&
                           (expected & f.signBit) == (actual & f.signBit);
      if (actual != expected && !sameNaN) {
        ADD_FAILURE() << op << " on " << TarselNumerics::name(f.type) << " " << hex(patterns[i]) << ": "
                      << hex(actual) << ", expected " << hex(expected);
        ++reported;
      }
    }
  }
}

/// Every pattern of a format of at most 16 bits; for the wider ones special
/// values, values near the ops' interesting points and random patterns.
std::vector<uint64_t> patternsOf(const RealFormat &f) {
  std::vector<uint64_t> out;
  if (f.bytes <= 2) {
    for (uint64_t p = 0; p < (uint64_t(1) << (8 * f.bytes)); ++p)
      out.push_back(p);
    return out;
  }
  const double values[] = {0.0,     -0.0,   0.5,     1.5,     2.5,    -0.5,  -1.5,   -2.5,   1e30,   -1e30,
                           1e-40,   -1e-42, 0.999,   1.0,     -1.0,   3.5,   -0.4,   16.0,   17.0,   -5.0,
                           88.72,   -88.72, 710.0,   -745.0,  800.0,  -800.0, 0.7,   -0.7,   1e10,   3.14159,
                           1e308,   4.0,    0.25,    -100.5,  1e-300, 44.0,  45.0,   1e-8,   -1e-8,  2.0};
  const auto asFormat = [&f](double v) {
    return f.isDouble ? std::bit_cast<uint64_t>(v) : uint64_t(std::bit_cast<uint32_t>(float(v)));
  };
  for (double v : values)
    out.push_back(asFormat(v));
  for (double v : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
    out.push_back(asFormat(v));
  // NaNs: quiet, negative with a payload.
  out.push_back(f.isDouble ? 0x7FF8000000000000ull : 0x7FC00000u);
  out.push_back(f.isDouble ? 0xFFF800000000ABCDull : 0xFFC0ABCDu);
  std::mt19937_64 random(24);
  for (int i = 0; i < 4096; ++i)
    out.push_back(f.isDouble ? random() : (random() & 0xFFFFFFFFu));
  return out;
}

TEST(UnaryRealTest, EveryOpMatchesTheReferenceOnEveryRealType) {
  for (const RealFormat &f : realFormats()) {
    const std::vector<uint64_t> patterns = patternsOf(f);
    for (const std::string &op : unaryOps())
      expectMatchesReference(op, f, patterns);
  }
}

// --- Values the rules pin down -----------------------------------------------------

/// `op` on dense elements of type T given as bit patterns, in both modes,
/// must give `expected`.
template <class Bits>
void expectBits(const std::string &op, ScalarType type, const std::vector<Bits> &input, const std::vector<Bits> &expected) {
  for (Mode mode : bothModes)
    EXPECT_EQ(valuesOf<Bits>(runDense(op, type, bytesOfValues(input), int64_t(input.size()), mode)), expected)
        << op << " on " << TarselNumerics::name(type);
}

uint32_t f32(float x) { return std::bit_cast<uint32_t>(x); }
uint64_t f64(double x) { return std::bit_cast<uint64_t>(x); }

TEST(UnaryRealTest, RoundGoesToTheNearestEvenInteger) {
  expectBits<uint32_t>("tarsel.round", ScalarType::float32,
                       {f32(0.5f), f32(1.5f), f32(2.5f), f32(-0.5f), f32(-1.5f), f32(-2.5f), f32(1e30f), f32(-0.4f)},
                       {f32(0.0f), f32(2.0f), f32(2.0f), f32(-0.0f), f32(-2.0f), f32(-2.0f), f32(1e30f), f32(-0.0f)});
  expectBits<uint16_t>("tarsel.round", ScalarType::bfloat16, {0x4020}, {0x4000}); // 2.5 -> 2
  expectBits<uint8_t>("tarsel.round", ScalarType::float8e4m3fn, {0x42}, {0x40});  // 2.5 -> 2
  expectBits<uint8_t>("tarsel.round", ScalarType::float8e5m2, {0x43}, {0x44});    // 3.5 -> 4
  for (Mode mode : bothModes) {
    const std::vector<float> nan = valuesOf<float>(
        runDense("tarsel.round", ScalarType::float32, bytesOfValues(std::vector<float>{NAN}), 1, mode));
    EXPECT_TRUE(std::isnan(nan[0]));
  }
}

TEST(UnaryRealTest, ExpOverflowsTheEightBitFormatsTheirOwnWay) {
  // e^8 ≈ 2981: above float8e4m3fn's 448 (NaN, it has no infinity); the
  // nearest float8e5m2 value is 3072.
  expectBits<uint8_t>("tarsel.exp", ScalarType::float8e4m3fn, {0x50}, {0x7F});
  expectBits<uint8_t>("tarsel.exp", ScalarType::float8e5m2, {0x48}, {0x6A});
}

TEST(UnaryRealTest, ReluGivesPositiveZeroAndPassesNaNs) {
  expectBits<uint16_t>("tarsel.relu", ScalarType::bfloat16, {0xC000, 0x8000, 0x7FC1, 0x4040}, {0x0000, 0x0000, 0x7FC1, 0x4040});
  expectBits<uint32_t>("tarsel.relu", ScalarType::float32, {f32(-0.0f), 0x7FC00001u, 0xFFC00002u, f32(-3.0f), f32(3.0f)},
                       {0u, 0x7FC00001u, 0xFFC00002u, 0u, f32(3.0f)});
  // The 8-bit formats widen, select and narrow: a NaN becomes the format's NaN.
  expectBits<uint8_t>("tarsel.relu", ScalarType::float8e4m3fn, {0xFF, 0xC0, 0x38}, {0x7F, 0x00, 0x38});
  expectBits<uint8_t>("tarsel.relu", ScalarType::float8e5m2, {0xFE, 0xFC, 0x7C}, {0x7D, 0x00, 0x7C});
}

TEST(UnaryRealTest, AbsClearsTheSignBit) {
  expectBits<uint32_t>("tarsel.abs", ScalarType::float32, {0xFFC0ABCDu, f32(-0.0f), f32(-2.5f)}, {0x7FC0ABCDu, 0u, f32(2.5f)});
  expectBits<uint16_t>("tarsel.abs", ScalarType::float16, {0x8000, 0xFE01, 0xBC00}, {0x0000, 0x7E01, 0x3C00});
  expectBits<uint64_t>("tarsel.abs", ScalarType::float64, {0xFFF800000000ABCDull}, {0x7FF800000000ABCDull});
  // The 8-bit formats turn every NaN into the format's positive NaN.
  expectBits<uint8_t>("tarsel.abs", ScalarType::float8e5m2, {0xFE, 0xFD, 0xFC, 0xC4}, {0x7D, 0x7D, 0x7C, 0x44});
  expectBits<uint8_t>("tarsel.abs", ScalarType::float8e4m3fn, {0xFF, 0xBE}, {0x7F, 0x3E});
}

TEST(UnaryRealTest, RsqrtSigmoidAndSiluAtTheirEdges) {
  // float16 [4, 0, −0, −1] -> [0.5, +inf, −inf, NaN].
  for (Mode mode : bothModes) {
    const std::vector<uint16_t> r = valuesOf<uint16_t>(
        runDense("tarsel.rsqrt", ScalarType::float16, bytesOfValues(std::vector<uint16_t>{0x4400, 0x0000, 0x8000, 0xBC00}), 4, mode));
    EXPECT_EQ(r[0], 0x3800);
    EXPECT_EQ(r[1], 0x7C00);
    EXPECT_EQ(r[2], 0xFC00);
    EXPECT_TRUE((r[3] & 0x7C00) == 0x7C00 && (r[3] & 0x03FF) != 0) << hex(r[3]);
  }
  expectBits<uint64_t>("tarsel.sigmoid", ScalarType::float64, {f64(-800.0), f64(INFINITY), f64(-INFINITY)},
                       {f64(0.0), f64(1.0), f64(0.0)});
  for (Mode mode : bothModes) {
    // silu(−∞) = −∞ / +∞ is NaN; large x gives x.
    const std::vector<float> s = valuesOf<float>(
        runDense("tarsel.silu", ScalarType::float32, bytesOfValues(std::vector<float>{-INFINITY, 100.0f}), 2, mode));
    EXPECT_TRUE(std::isnan(s[0]));
    EXPECT_EQ(s[1], 100.0f);
  }
}

TEST(UnaryRealTest, InPlaceGivesTheValuesOfSeparateStorage) {
  std::vector<float> values;
  for (int i = 0; i < 1000; ++i)
    values.push_back(float(i - 500) / 37.0f);
  for (const std::string &op : {std::string("tarsel.tanh"), std::string("tarsel.relu"), std::string("tarsel.round")})
    for (Mode mode : bothModes) {
      const Bytes separate = runDense(op, ScalarType::float32, bytesOfValues(values), int64_t(values.size()), mode);
      Bytes shared = bytesOfValues(values);
      const auto array = arrayOver(shared, ScalarType::float32, {int64_t(values.size())});
      runUnary(op, array, array, mode);
      EXPECT_EQ(shared, separate) << op;
    }
}

} // namespace
