#pragma once
// A program with the symbols of the 22 unary math ops, helpers that run them
// through the built-in kernel table on arrays over test-owned bytes, and
// reference conversions of the narrow floating-point formats written from
// their bit layouts (independent of the library's number types).

#include "tests/unit/TarselKernels/KernelTestSupport.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace UnaryTests {

using KernelTests::arrayOver;
using KernelTests::kernelErrorDescription;
using KernelTests::kernelRefusal;
using KernelTests::Mode;
using KernelTests::OpProgram;
using TarselNumerics::ScalarType;
using Bytes = std::vector<std::byte>;

inline constexpr Mode bothModes[] = {Mode::fast, Mode::reference};

/// The 22 op names.
inline const std::vector<std::string> &unaryOps() {
  static const std::vector<std::string> names = {
      "tarsel.abs",   "tarsel.acos", "tarsel.acosh",   "tarsel.asin",  "tarsel.asinh", "tarsel.atan",
      "tarsel.atanh", "tarsel.cos",  "tarsel.cosh",    "tarsel.erf",   "tarsel.exp",   "tarsel.log",
      "tarsel.relu",  "tarsel.round", "tarsel.rsqrt",  "tarsel.sigmoid", "tarsel.silu", "tarsel.sin",
      "tarsel.sinh",  "tarsel.sqrt", "tarsel.tan",     "tarsel.tanh"};
  return names;
}

/// The ten ops that compute on complex numbers.
inline const std::vector<std::string> &complexOps() {
  static const std::vector<std::string> names = {"tarsel.cos",     "tarsel.cosh", "tarsel.exp", "tarsel.log",
                                                 "tarsel.sigmoid", "tarsel.silu", "tarsel.sin", "tarsel.sinh",
                                                 "tarsel.tan",     "tarsel.tanh"};
  return names;
}

/// The program of the 22 ops, plus names that differ from them only a little.
inline const OpProgram &unaryProgram() {
  static const OpProgram p = [] {
    std::vector<std::string> names = unaryOps();
    for (const char *nearMiss : {"tarsel.Tanh", "tarsel.tanh2", "tarsel.ab", "tarsel.abs ", "Tarsel.abs"})
      names.push_back(nearMiss);
    return KernelTests::programWithOps(names);
  }();
  return p;
}

/// Runs the value phase of `op` with one input and one output array.
inline void runUnary(const std::string &op, const TarselRuntime::SharedNDArray &input,
                     const TarselRuntime::SharedNDArray &output, Mode mode) {
  KernelTests::callValue(unaryProgram(), op, {input}, {output}, mode);
}

/// Runs `op` on `count` dense elements held in `input` into a dense output of
/// the same type whose bytes start as `fill`, and returns the output bytes.
inline Bytes runDense(const std::string &op, ScalarType type, Bytes input, int64_t count, Mode mode,
                      std::byte fill = std::byte{0xA5}) {
  Bytes output(input.size(), fill);
  runUnary(op, arrayOver(input, type, {count}), arrayOver(output, type, {count}), mode);
  return output;
}

/// The text of the error of `op` that `body` throws (either kind).
template <class Body> std::string errorOf(const std::string &op, Body &&body) {
  return kernelErrorDescription(op, std::forward<Body>(body));
}

/// "Kernel <op> does not support scalar type <type>."
inline std::string unsupported(const std::string &op, ScalarType type) {
  return "Kernel " + op + " does not support scalar type " + std::string(TarselNumerics::name(type)) + ".";
}

template <class T> Bytes bytesOfValues(const std::vector<T> &values) {
  Bytes out(values.size() * sizeof(T));
  std::memcpy(out.data(), values.data(), out.size());
  return out;
}

template <class T> std::vector<T> valuesOf(const Bytes &bytes) {
  std::vector<T> out(bytes.size() / sizeof(T));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
  return out;
}

// --- Reference conversions ------------------------------------------------------

/// float16 through the compiler's own conversions (round to nearest, ties to
/// even).
inline float halfToFloat(uint16_t bits) { return static_cast<float>(std::bit_cast<_Float16>(bits)); }
inline uint16_t halfFromFloat(float x) { return std::bit_cast<uint16_t>(static_cast<_Float16>(x)); }

/// bfloat16: the upper half of a single-precision pattern; narrowing rounds
/// the lower half to nearest with ties to an even upper half, and a NaN keeps
/// its upper bits with the quiet bit set.
inline float bfloat16ToFloat(uint16_t bits) { return std::bit_cast<float>(uint32_t(bits) << 16); }
inline uint16_t bfloat16FromFloat(float x) {
  const uint32_t bits = std::bit_cast<uint32_t>(x);
  const auto upper = static_cast<uint16_t>(bits >> 16);
  const uint32_t lower = bits & 0xFFFFu;
  if (std::isnan(x))
    return upper | 0x0040;
  return (lower > 0x8000u || (lower == 0x8000u && (upper & 1u))) ? uint16_t(upper + 1) : upper;
}

/// An 8-bit floating-point format: sign, exponent and significand bits.
struct Float8Format {
  int exponentBits;
  int significandBits;
  int bias;
  bool hasInfinity;
  uint8_t nan;             ///< the NaN a conversion gives (positive)
  uint8_t greatestFinite;  ///< its positive pattern
};
inline constexpr Float8Format e4m3fn{4, 3, 7, false, 0x7F, 0x7E};
inline constexpr Float8Format e5m2{5, 2, 15, true, 0x7D, 0x7B};

/// The value of a pattern; NaNs widen to the positive quiet NaN.
inline float float8ToFloat(const Float8Format &f, uint8_t pattern) {
  const bool negative = (pattern & 0x80) != 0;
  const int exponent = (pattern >> f.significandBits) & ((1 << f.exponentBits) - 1);
  const int significand = pattern & ((1 << f.significandBits) - 1);
  const int allOnes = (1 << f.exponentBits) - 1;
  if (!f.hasInfinity && (pattern & 0x7F) == 0x7F)
    return std::numeric_limits<float>::quiet_NaN();
  if (f.hasInfinity && exponent == allOnes) {
    if (significand != 0)
      return std::numeric_limits<float>::quiet_NaN();
    return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  }
  const double step = std::ldexp(1.0, -f.significandBits);
  const double magnitude = exponent == 0 ? significand * step * std::ldexp(1.0, 1 - f.bias)
                                         : (1.0 + significand * step) * std::ldexp(1.0, exponent - f.bias);
  return static_cast<float>(negative ? -magnitude : magnitude);
}

/// The nearest pattern by distance, ties to the even pattern; zero keeps its
/// sign; magnitudes above the greatest finite value give infinity (or the
/// NaN in a format without one); a NaN gives the format's NaN with its sign.
inline uint8_t float8FromFloat(const Float8Format &f, float x) {
  const uint8_t sign = std::signbit(x) ? 0x80 : 0x00;
  if (std::isnan(x))
    return sign | f.nan;
  const double magnitude = std::fabs(double(x));
  if (magnitude > double(float8ToFloat(f, f.greatestFinite)))
    return sign | (f.hasInfinity ? 0x7C : f.nan);
  uint8_t best = 0;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (int p = 0; p <= f.greatestFinite; ++p) {
    const double distance = std::fabs(double(float8ToFloat(f, uint8_t(p))) - magnitude);
    if (distance < bestDistance || (distance == bestDistance && p % 2 == 0)) {
      best = uint8_t(p);
      bestDistance = distance;
    }
  }
  return sign | best;
}

} // namespace UnaryTests
