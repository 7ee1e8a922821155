#pragma once
// An independent model of the cast's element rules for tests: source
// elements are decoded from their bit fields into long double, the
// expected result is computed there with explicit rounding (nearbyintl on
// a scaled magnitude), and destination elements are decoded the same way,
// so results are compared as numbers (NaN-ness and sign of zeros and NaNs
// included) without using the conversions under test.

#include "TarselNumerics/ScalarType.h"

#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <ostream>
#include <vector>

namespace CastReference {

using TarselNumerics::ScalarType;
using Value = long double;

/// One number: NaN or a value; `negative` is the sign bit (meaningful for
/// zeros and NaNs).
struct Number {
  bool nan = false;
  Value value = 0;
  bool negative = false;

  static Number of(Value v) { return {false, v, std::signbit(v)}; }
  static Number nanWithSign(bool negative) { return {true, 0, negative}; }

  friend bool operator==(const Number &a, const Number &b) {
    if (a.nan || b.nan)
      return a.nan == b.nan && a.negative == b.negative;
    return a.value == b.value && a.negative == b.negative;
  }
  friend std::ostream &operator<<(std::ostream &os, const Number &n) {
    if (n.nan)
      return os << (n.negative ? "-nan" : "nan");
    return os << (n.negative && n.value == 0 ? "-" : "") << double(n.value);
  }
};

/// An element of any type: complex types have an imaginary part.
struct Element {
  Number real;
  std::optional<Number> imaginary;
  friend bool operator==(const Element &, const Element &) = default;
  friend std::ostream &operator<<(std::ostream &os, const Element &e) {
    os << e.real;
    if (e.imaginary)
      os << " + " << *e.imaginary << "i";
    return os;
  }
};

inline bool isPacked(ScalarType t) { return TarselNumerics::bitCount(t) < 8; }

// --- Bit-field decoding -------------------------------------------------------

/// A binary format: sign bit above `exponentBits` exponent bits above
/// `significandBits` significand bits, with the given bias.
inline Value fieldsValue(uint32_t e, uint32_t m, int significandBits, int bias) {
  const Value fraction = std::ldexp(Value(m), -significandBits);
  if (e == 0)
    return std::ldexp(fraction, 1 - bias);
  return std::ldexp(1 + fraction, int(e) - bias);
}

/// The number a stored pattern of a real type stands for. `nanSignFromBits`
/// false makes every NaN of the 8-bit floats positive (as the cast decodes
/// them); the other formats keep their sign bit.
inline Number decodeReal(ScalarType t, uint64_t bits, bool nanSignFromBits = true) {
  auto sign = [&](int bit) { return ((bits >> bit) & 1) != 0; };
  auto signed_ = [](bool negative, Value v) { return Number::of(negative ? -v : v); };
  switch (t) {
  case ScalarType::bool_: return Number::of(Value(bits & 0xFF));
  case ScalarType::int2: return Number::of(Value(int64_t(bits << 62) >> 62));
  case ScalarType::int4: return Number::of(Value(int64_t(bits << 60) >> 60));
  case ScalarType::uint2: return Number::of(Value(bits & 3));
  case ScalarType::uint4: return Number::of(Value(bits & 15));
  case ScalarType::int8: return Number::of(Value(int8_t(bits)));
  case ScalarType::int16: return Number::of(Value(int16_t(bits)));
  case ScalarType::int32: return Number::of(Value(int32_t(bits)));
  case ScalarType::int64: return Number::of(Value(int64_t(bits)));
  case ScalarType::uint8: return Number::of(Value(uint8_t(bits)));
  case ScalarType::uint16: return Number::of(Value(uint16_t(bits)));
  case ScalarType::uint32: return Number::of(Value(uint32_t(bits)));
  case ScalarType::uint64: return Number::of(Value(uint64_t(bits)));
  case ScalarType::float16: {
    const uint32_t e = (bits >> 10) & 31, m = bits & 1023;
    if (e == 31)
      return m ? Number::nanWithSign(sign(15)) : signed_(sign(15), HUGE_VALL);
    return signed_(sign(15), fieldsValue(e, m, 10, 15));
  }
  case ScalarType::bfloat16: {
    const uint32_t e = (bits >> 7) & 255, m = bits & 127;
    if (e == 255)
      return m ? Number::nanWithSign(sign(15)) : signed_(sign(15), HUGE_VALL);
    return signed_(sign(15), fieldsValue(e, m, 7, 127));
  }
  case ScalarType::float32: {
    const uint32_t e = (bits >> 23) & 255, m = bits & 0x7FFFFF;
    if (e == 255)
      return m ? Number::nanWithSign(sign(31)) : signed_(sign(31), HUGE_VALL);
    return signed_(sign(31), fieldsValue(e, m, 23, 127));
  }
  case ScalarType::float64: {
    const uint64_t e = (bits >> 52) & 2047, m = bits & ((uint64_t(1) << 52) - 1);
    if (e == 2047)
      return m ? Number::nanWithSign(sign(63)) : signed_(sign(63), HUGE_VALL);
    const Value fraction = std::ldexp(Value(m), -52);
    return signed_(sign(63), e == 0 ? std::ldexp(fraction, -1022) : std::ldexp(1 + fraction, int(e) - 1023));
  }
  case ScalarType::float8e5m2: {
    const uint32_t e = (bits >> 2) & 31, m = bits & 3;
    if (e == 31)
      return m ? Number::nanWithSign(nanSignFromBits && sign(7)) : signed_(sign(7), HUGE_VALL);
    return signed_(sign(7), fieldsValue(e, m, 2, 15));
  }
  case ScalarType::float8e4m3fn: {
    const uint32_t e = (bits >> 3) & 15, m = bits & 7;
    if (e == 15 && m == 7)
      return Number::nanWithSign(nanSignFromBits && sign(7));
    return signed_(sign(7), fieldsValue(e, m, 3, 7));
  }
  case ScalarType::float8e8m0fn:
    if ((bits & 0xFF) == 0xFF)
      return Number::nanWithSign(false);
    return Number::of(std::ldexp(Value(1), int(bits & 0xFF) - 127));
  case ScalarType::float4e2m1fn: return signed_(sign(3), fieldsValue((bits >> 1) & 3, bits & 1, 1, 1));
  default: return Number::nanWithSign(false);
  }
}

// --- Dense storage ------------------------------------------------------------

/// The stored bits of element i of a dense run (packed types least
/// significant bits first).
inline uint64_t loadBits(ScalarType t, const std::byte *data, int64_t i) {
  const int w = TarselNumerics::bitCount(t);
  if (w < 8) {
    // Widths 1, 2 and 4 never straddle a byte.
    const int64_t bit = i * w;
    return (unsigned(data[bit / 8]) >> (bit % 8)) & ((1u << w) - 1);
  }
  uint64_t bits = 0;
  std::memcpy(&bits, data + i * (w / 8), std::size_t(w / 8 > 8 ? 8 : w / 8));
  return bits;
}

inline void storeBits(ScalarType t, std::byte *data, int64_t i, uint64_t bits) {
  const int w = TarselNumerics::bitCount(t);
  if (w < 8) {
    const int64_t bit = i * w;
    const unsigned mask = ((1u << w) - 1) << (bit % 8);
    const unsigned old = unsigned(data[bit / 8]);
    data[bit / 8] = std::byte((old & ~mask) | ((unsigned(bits) << (bit % 8)) & mask));
    return;
  }
  std::memcpy(data + i * (w / 8), &bits, std::size_t(w / 8 > 8 ? 8 : w / 8));
}

/// Element i of a dense run of any supported type.
inline Element decodeElement(ScalarType t, const std::byte *data, int64_t i) {
  if (TarselNumerics::isComplex(t)) {
    const ScalarType part = TarselNumerics::wrappedType(t);
    const int bytes = TarselNumerics::byteCount(part);
    uint64_t re = 0, im = 0;
    std::memcpy(&re, data + i * 2 * bytes, std::size_t(bytes));
    std::memcpy(&im, data + i * 2 * bytes + bytes, std::size_t(bytes));
    return {decodeReal(part, re), decodeReal(part, im)};
  }
  return {decodeReal(t, loadBits(t, data, i)), std::nullopt};
}

// --- Rounding -------------------------------------------------------------------

/// A magnitude rounded to `p` fraction bits, with exponent at least `emin`
/// (subnormals), to nearest with ties to even.
inline Value roundMagnitude(Value a, int p, int emin) {
  if (a == 0)
    return 0;
  const int e = std::ilogb(a);
  const int q = (e > emin ? e : emin) - p;
  return std::ldexp(std::nearbyint(std::ldexp(a, -q)), q);
}

struct Format {
  int p;
  int emin;
  Value max;
};
inline constexpr Format halfFormat{10, -14, 65504};
inline constexpr Format bfloat16Format{7, -126, 0x1.FEp127L};
inline constexpr Format e5m2Format{2, -14, 57344};
inline constexpr Format e4m3Format{3, -6, 448};
inline constexpr Format float4Format{1, 0, 6};

/// IEEE rounding: values that round past the greatest finite magnitude
/// become infinity; NaN stays NaN with its sign.
inline Number ieeeRound(Number x, Format f) {
  if (x.nan)
    return x;
  const Value a = std::fabs(x.value);
  if (std::isinf(a))
    return x;
  const Value r = roundMagnitude(a, f.p, f.emin);
  const Value v = r > f.max ? HUGE_VALL : r;
  return Number{false, x.negative ? -v : v, x.negative};
}

inline Number signedValue(bool negative, Value v) { return Number{false, negative ? -v : v, negative}; }

/// An integer's magnitude rounded to a power of two (ties down).
inline Value powerOfTwoOfInteger(Value m) {
  const int e = std::ilogb(m);
  const Value low = std::ldexp(Value(1), e);
  return m - low > low / 2 ? 2 * low : low;
}

// --- Expected results -------------------------------------------------------

inline bool isFloatingSource(ScalarType t) {
  return TarselNumerics::isFloatingPoint(t) || TarselNumerics::isComplex(t);
}

/// The expected real result of converting x (the source's working value;
/// integers exact) from source type s into the real destination type d.
inline Number expectedReal(ScalarType s, Number x, ScalarType d) {
  const bool fromInteger = !isFloatingSource(s);
  const bool fromBool = s == ScalarType::bool_;
  const Value v = x.value;
  auto clampInteger = [&](Value lowest, Value highest) {
    if (x.nan)
      return Number::of(0);
    Value t = std::trunc(v);
    t = t < lowest ? lowest : (t > highest ? highest : t);
    return Number::of(t == 0 ? 0 : t);
  };
  switch (d) {
  case ScalarType::bool_:
    if (fromBool)
      return Number::of(v);
    return Number::of(x.nan || v != 0 ? 1 : 0);
  case ScalarType::int2:
  case ScalarType::int4:
  case ScalarType::uint2:
  case ScalarType::uint4: {
    const int w = TarselNumerics::bitCount(d);
    const bool isSigned = TarselNumerics::isSignedInteger(d);
    if (fromBool)
      return Number::of(v != 0 ? 1 : 0);
    if (isPacked(s) && s != ScalarType::float4e2m1fn) {
      // Low bits kept, read back in the destination's signedness.
      int64_t bits = int64_t(v) & ((1 << w) - 1);
      if (isSigned && bits >= (1 << (w - 1)))
        bits -= 1 << w;
      return Number::of(Value(bits));
    }
    const Value lowest = isSigned ? -Value(1 << (w - 1)) : 0;
    const Value highest = isSigned ? Value((1 << (w - 1)) - 1) : Value((1 << w) - 1);
    return clampInteger(lowest, highest);
  }
  case ScalarType::int8: return fromBool ? Number::of(Value(int8_t(uint8_t(v)))) : clampInteger(-128, 127);
  case ScalarType::int16: return clampInteger(-32768, 32767);
  case ScalarType::int32: return clampInteger(-2147483648.0L, 2147483647.0L);
  case ScalarType::int64: return clampInteger(-0x1p63L, 0x1p63L - 1);
  case ScalarType::uint8: return clampInteger(0, 255);
  case ScalarType::uint16: return clampInteger(0, 65535);
  case ScalarType::uint32: return clampInteger(0, 4294967295.0L);
  case ScalarType::uint64: return clampInteger(0, 0x1p64L - 1);
  case ScalarType::float32:
  case ScalarType::float64: return fromBool ? Number::of(v != 0 ? 1 : 0) : x;
  case ScalarType::float16: return fromBool ? Number::of(v != 0 ? 1 : 0) : ieeeRound(x, halfFormat);
  case ScalarType::bfloat16: return fromBool ? Number::of(v != 0 ? 1 : 0) : ieeeRound(x, bfloat16Format);
  case ScalarType::float8e5m2:
    if (fromBool)
      return Number::of(v != 0 ? 1 : 0);
    if (fromInteger || x.nan)
      return ieeeRound(x, e5m2Format);
    // Floating-point magnitudes above the greatest finite value overflow
    // before rounding.
    if (std::fabs(v) > e5m2Format.max)
      return signedValue(x.negative, HUGE_VALL);
    return ieeeRound(x, e5m2Format);
  case ScalarType::float8e4m3fn: {
    if (fromBool)
      return Number::of(v != 0 ? 1 : 0);
    if (x.nan)
      return x;
    const Value a = std::fabs(v);
    if (fromInteger) {
      // Integers round on their own bits: the all-ones pattern (480) is
      // the NaN, and anything rounding past it is the greatest finite value.
      const Value r = roundMagnitude(a, e4m3Format.p, e4m3Format.emin);
      if (r == 480)
        return Number::nanWithSign(x.negative);
      return signedValue(x.negative, r > 480 ? 448 : r);
    }
    if (a > e4m3Format.max)
      return Number::nanWithSign(x.negative);
    return signedValue(x.negative, roundMagnitude(a, e4m3Format.p, e4m3Format.emin));
  }
  case ScalarType::float8e8m0fn: {
    if (fromBool)
      return v != 0 ? Number::of(1) : Number::nanWithSign(false);
    if (fromInteger) {
      if (v == 0)
        return Number::nanWithSign(false);
      return Number::of(powerOfTwoOfInteger(std::fabs(v)));
    }
    if (x.nan || v == 0 || std::isinf(v))
      return Number::nanWithSign(false);
    if (v < 0 || std::fabs(v) < 0x1p-126L)
      return Number::of(0x1p-127L);
    const int e = std::ilogb(v);
    const Value significand = std::ldexp(v, -e);
    const int r = e + (significand >= 1.5L ? 1 : 0);
    return Number::of(std::ldexp(Value(1), r > 127 ? 127 : r));
  }
  case ScalarType::float4e2m1fn: {
    if (fromBool)
      return Number::of(v != 0 ? 1 : 0);
    if (x.nan)
      return Number::of(0);
    const Value a = std::fabs(v);
    if (a > float4Format.max)
      return signedValue(x.negative, 6);
    return signedValue(x.negative, roundMagnitude(a, float4Format.p, float4Format.emin));
  }
  default: return Number::nanWithSign(true);
  }
}

/// The expected element for source element x of type s in destination d
/// (complex destinations: the real result in the component type, +0).
inline Element expectedElement(ScalarType s, Number x, ScalarType d) {
  if (TarselNumerics::isComplex(d)) {
    const ScalarType part = TarselNumerics::wrappedType(d);
    Number real = s == ScalarType::bool_ ? Number::of(x.value != 0 ? 1 : 0) : expectedReal(s, x, part);
    return {real, Number::of(0)};
  }
  return {expectedReal(s, x, d), std::nullopt};
}

} // namespace CastReference
