#pragma once
// A slow reference of the floating-point ops, written from the formats'
// definitions and independent of the kernels' rules: decode each operand's
// bits to float (double for float64), compute once, encode the result.
// float8 is decoded from its fields and encoded by picking the nearest
// finite value on the format's grid; bfloat16 is narrowed by rounding the
// upper half of the float's bits.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace BroadcastBinaryTests::FloatReference {

struct Float16Codec {
  using Bits = uint16_t;
  using Compute = float;
  static float widen(Bits b) { return float(std::bit_cast<_Float16>(b)); }
  static Bits narrow(float x) { return std::bit_cast<Bits>(static_cast<_Float16>(x)); }
  static constexpr Bits floorDivideNaN = 0x7E00;
  static constexpr bool roundsQuotientFirst = false;
};

struct Float32Codec {
  using Bits = uint32_t;
  using Compute = float;
  static float widen(Bits b) { return std::bit_cast<float>(b); }
  static Bits narrow(float x) { return std::bit_cast<Bits>(x); }
  static constexpr Bits floorDivideNaN = 0x7FC00000;
  static constexpr bool roundsQuotientFirst = false;
};

struct Float64Codec {
  using Bits = uint64_t;
  using Compute = double;
  static double widen(Bits b) { return std::bit_cast<double>(b); }
  static Bits narrow(double x) { return std::bit_cast<Bits>(x); }
  static constexpr Bits floorDivideNaN = 0x7FF8000000000000;
  static constexpr bool roundsQuotientFirst = false;
};

struct BFloat16Codec {
  using Bits = uint16_t;
  using Compute = float;
  static float widen(Bits b) { return std::bit_cast<float>(uint32_t(b) << 16); }
  /// The upper half, plus one when the lower half is above 0x8000 or is
  /// 0x8000 beside an odd upper half.
  static Bits narrow(float x) {
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    const uint32_t upper = bits >> 16, lower = bits & 0xFFFF;
    return Bits(upper + ((lower > 0x8000 || (lower == 0x8000 && (upper & 1))) ? 1 : 0));
  }
  static constexpr Bits floorDivideNaN = 0x7FC0;
  static constexpr bool roundsQuotientFirst = true;
};

/// A float8 format with a sign bit: E5M2 (with infinities) or E4M3FN
/// (without; 0x7F and 0xFF are its NaNs).
template <int ExponentBits, int SignificandBits, int Bias, bool HasInfinity> struct Float8Codec {
  using Bits = uint8_t;
  using Compute = float;
  static constexpr int allOnes = (1 << ExponentBits) - 1;
  static constexpr Bits nanPattern = HasInfinity ? 0x7D : 0x7F;
  static constexpr Bits maxCode = HasInfinity ? 0x7B : 0x7E;
  static constexpr Bits floorDivideNaN = nanPattern;
  static constexpr bool roundsQuotientFirst = true;

  static bool isNaN(Bits b) {
    const int e = (b >> SignificandBits) & allOnes, m = b & ((1 << SignificandBits) - 1);
    return HasInfinity ? (e == allOnes && m != 0) : ((b & 0x7F) == 0x7F);
  }
  static float widen(Bits b) {
    if (isNaN(b))
      return std::numeric_limits<float>::quiet_NaN();
    const int e = (b >> SignificandBits) & allOnes, m = b & ((1 << SignificandBits) - 1);
    const float sign = (b & 0x80) ? -1.0f : 1.0f;
    if (HasInfinity && e == allOnes)
      return sign * std::numeric_limits<float>::infinity();
    if (e == 0)
      return sign * std::ldexp(float(m), 1 - Bias - SignificandBits);
    return sign * std::ldexp(1.0f + float(m) / float(1 << SignificandBits), e - Bias);
  }
  /// The nearest finite value (ties to the even code), magnitudes above
  /// the greatest finite value to infinity (E5M2) or NaN (E4M3FN).
  static Bits narrow(float x) {
    const Bits sign = std::signbit(x) ? 0x80 : 0x00;
    if (std::isnan(x))
      return sign | nanPattern;
    const float a = std::fabs(x);
    if (a > widen(maxCode))
      return sign | (HasInfinity ? 0x7C : 0x7F);
    Bits below = 0;
    for (Bits c = 1; c <= maxCode; ++c)
      if (widen(c) <= a)
        below = c;
    if (below == maxCode)
      return sign | below;
    const float down = a - widen(below), up = widen(Bits(below + 1)) - a;
    const Bits chosen = (up < down || (up == down && (below & 1))) ? Bits(below + 1) : below;
    return sign | chosen;
  }
};
using E5M2Codec = Float8Codec<5, 2, 15, true>;
using E4M3FNCodec = Float8Codec<4, 3, 7, false>;

/// The bits of `op` ("tarsel.add", ...) on the elements x (left) and y.
/// std::fmod, std::pow and std::floor of float operands are the C
/// library's single-precision functions.
template <class Codec> typename Codec::Bits reference(const std::string &op, typename Codec::Bits x,
                                                      typename Codec::Bits y) {
  using C = typename Codec::Compute;
  const C a = Codec::widen(x), b = Codec::widen(y);
  if (op == "tarsel.minimum" || op == "tarsel.maximum") {
    if (std::isnan(a))
      return x;
    if (std::isnan(b))
      return y;
    return (op == "tarsel.minimum" ? b < a : a < b) ? y : x;
  }
  if (op == "tarsel.add")
    return Codec::narrow(a + b);
  if (op == "tarsel.sub")
    return Codec::narrow(a - b);
  if (op == "tarsel.mul")
    return Codec::narrow(a * b);
  if (op == "tarsel.divide")
    return Codec::narrow(a / b);
  if (op == "tarsel.modulo")
    return Codec::narrow(std::fmod(a, b));
  if (op == "tarsel.pow")
    return Codec::narrow(std::pow(a, b));
  // floor_divide
  if (std::isinf(a) && std::isfinite(b) && b != 0)
    return Codec::floorDivideNaN;
  if constexpr (Codec::roundsQuotientFirst)
    return Codec::narrow(std::floor(Codec::widen(Codec::narrow(a / b))));
  else
    return Codec::narrow(std::floor(a / b));
}

inline const char *const allOps[] = {"tarsel.add",    "tarsel.sub",          "tarsel.mul",
                                     "tarsel.divide", "tarsel.floor_divide", "tarsel.modulo",
                                     "tarsel.pow",    "tarsel.minimum",      "tarsel.maximum"};

} // namespace BroadcastBinaryTests::FloatReference
