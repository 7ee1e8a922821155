// Per-element rules of the conversion between scalar types ("cast"): one
// template, castElement<S, D>, gives the value a source element of scalar
// type S becomes in scalar type D. It is written once over groups of types
// and instantiated for every pair from the scalar-type table, so no pair has
// a hand-written copy.
//
// The rules in brief:
// - integers saturate into integers; floating-point values truncate toward
//   zero into integers, NaN becoming 0 and out-of-range values the bound;
// - floating-point results round to nearest with ties to even; sources
//   other than float64 pass through single precision first (float64 goes
//   straight to float16 and float64);
// - integers convert to the 8-bit floats and bfloat16 by one correct
//   rounding on the integer itself;
// - complex sources contribute their real part (except to bool and to
//   complex destinations); real sources get an imaginary part of +0;
// - the bit-packed integers int2, int4, uint2 and uint4 clamp into their
//   ranges, except from one another, where the low bits are kept.
//
// Sub-byte elements are handled here as values: a packed integer is its
// sign- or zero-extended value, a float4e2m1fn element its code. Reading
// and writing the packed bits is the caller's business.
#pragma once

#include "TarselNumerics/BFloat16.h"
#include "TarselNumerics/Complex.h"
#include "TarselNumerics/Float4.h"
#include "TarselNumerics/Float8.h"
#include "TarselNumerics/HalfConversion.h"
#include "TarselNumerics/NarrowFloat.h"
#include "TarselNumerics/ScalarType.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace TarselNumerics {

/// The C++ type one element of scalar type S is handled as (the table's
/// storage type; `void` for the 128-bit integers).
template <ScalarType S> struct ScalarStorage;
#define TARSEL_SCALAR_TYPE(c, name, bits, bytes, mlir, sid, tag, storage)                        \
  template <> struct ScalarStorage<ScalarType::c> {                                              \
    using type = storage;                                                                         \
  };
#include "TarselNumerics/ScalarTypes.def"
template <ScalarType S> using ScalarStorageType = typename ScalarStorage<S>::type;

namespace Cast {

/// How the cast treats a scalar type.
enum class Group : std::uint8_t {
  boolean,       // bool: one byte, 0 or 1
  packedInteger, // int2, int4, uint2, uint4
  integer,       // int8 … int64, uint8 … uint64
  float8,        // float8e5m2, float8e4m3fn, float8e8m0fn
  float4,        // float4e2m1fn
  floating,      // float16, float32, float64, bfloat16
  complex,       // cfloat16, cfloat32, cfloat64
  unsupported,   // int3, int5, int6, int7, int128, uint1, uint3, uint5, uint6, uint7, uint128
};

constexpr Group group(ScalarType t) {
  switch (t) {
  case ScalarType::bool_: return Group::boolean;
  case ScalarType::int2:
  case ScalarType::int4:
  case ScalarType::uint2:
  case ScalarType::uint4: return Group::packedInteger;
  case ScalarType::int8:
  case ScalarType::int16:
  case ScalarType::int32:
  case ScalarType::int64:
  case ScalarType::uint8:
  case ScalarType::uint16:
  case ScalarType::uint32:
  case ScalarType::uint64: return Group::integer;
  case ScalarType::float8e5m2:
  case ScalarType::float8e4m3fn:
  case ScalarType::float8e8m0fn: return Group::float8;
  case ScalarType::float4e2m1fn: return Group::float4;
  case ScalarType::float16:
  case ScalarType::float32:
  case ScalarType::float64:
  case ScalarType::bfloat16: return Group::floating;
  case ScalarType::cfloat16:
  case ScalarType::cfloat32:
  case ScalarType::cfloat64: return Group::complex;
  default: return Group::unsupported;
  }
}

/// Whether the cast converts S into D: every pair of supported types,
/// identical types included.
constexpr bool isSupported(ScalarType s, ScalarType d) {
  return group(s) != Group::unsupported && group(d) != Group::unsupported;
}

/// The range of a packed integer type.
constexpr int packedMinimum(ScalarType t) {
  return t == ScalarType::int2 ? -2 : t == ScalarType::int4 ? -8 : 0;
}
constexpr int packedMaximum(ScalarType t) {
  return t == ScalarType::int2 ? 1 : t == ScalarType::int4 ? 7 : t == ScalarType::uint2 ? 3 : 15;
}

namespace detail {

template <class T> inline constexpr bool isNarrowFloat = false;
template <> inline constexpr bool isNarrowFloat<BFloat16> = true;
template <Float8Spec S> inline constexpr bool isNarrowFloat<Float8<S>> = true;
template <Float4Spec S> inline constexpr bool isNarrowFloat<Float4<S>> = true;

template <class T> inline constexpr bool isComplex = false;
template <class P> inline constexpr bool isComplex<Complex<P>> = true;

template <class T>
inline constexpr bool isPlainInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

} // namespace detail

// ---------------------------------------------------------------------------
// Decoders to single precision.

/// The 16 stored bits as the upper half of a single-precision pattern.
constexpr float bfloat16ToFloat(BFloat16 x) { return std::bit_cast<float>(std::uint32_t(x.bitPattern()) << 16); }
/// 2^(b − 127) for the byte b; 0xFF is the quiet NaN 0x7FC00000.
constexpr float float8E8M0FNToFloat(Float8E8M0FN x) { return x.toFloat(); }
constexpr float float8E4M3FNToFloat(Float8E4M3FN x) { return x.toFloat(); }
constexpr float float8E5M2ToFloat(Float8E5M2 x) { return x.toFloat(); }

/// The single-precision working value of a source element: exact for the
/// narrow types and float16, rounded to nearest (ties to even) for float64
/// and the integers; the real part of a complex value.
template <class T> constexpr float toSingle(T x) {
  if constexpr (detail::isComplex<T>) return toSingle(x.realPart);
  else if constexpr (std::is_same_v<T, BFloat16>) return bfloat16ToFloat(x);
  else if constexpr (detail::isNarrowFloat<T>) return x.toFloat();
  else return static_cast<float>(x);
}

// ---------------------------------------------------------------------------
// Encoders.

/// Single precision to float16 (HalfConversion.h): round to nearest with
/// ties to even, 65520 and more to infinity, NaN kept with its sign.
using ::TarselNumerics::floatToHalf;
using ::TarselNumerics::floatToHalfBits;

/// The correctly rounded conversion of an integer into an 8-bit float or
/// bfloat16 T, rounding the integer itself (no single-precision step): the
/// one rule of NarrowFloat.h (narrowIntegerMagnitude), which T's integer
/// constructor uses too. 0 gives T's conversion of 0; a magnitude whose
/// leading bit lies above the exponent of T's greatest finite value, or that
/// rounds past it, gives T's infinity (the greatest finite value for formats
/// without one) with the source's sign. Rounding inside the top binade may
/// reach the all-ones pattern, which is NaN in float8e4m3fn (magnitudes
/// 465 … 495).
template <class T, class I> constexpr T integerToNarrowFloat(I value) {
  static_assert(detail::isPlainInteger<I>);
  return T::fromBitPattern(
      typename T::BitPattern(::TarselNumerics::detail::narrowIntegerValue<T::format>(value).pattern));
}

// ---------------------------------------------------------------------------
// Floating point to integers.

/// x truncated toward zero into the integer type D: NaN gives 0, values at
/// or beyond D's bounds (rounded to x's own precision W) give the bound.
/// For unsigned D every value that is not above 0 gives 0.
template <class D, class W> constexpr D floatingToInteger(W x) {
  constexpr D lowest = std::numeric_limits<D>::min();
  constexpr D highest = std::numeric_limits<D>::max();
  const W upper = static_cast<W>(highest);
  const W lower = static_cast<W>(lowest);
  if constexpr (std::is_unsigned_v<D>) {
    const bool above = x >= upper;
    const bool positive = x > W(0);
    const W inRange = positive && !above ? x : W(0);
    D result = static_cast<D>(inRange);
    result = above ? highest : result;
    return result;
  } else {
    const bool above = x >= upper;
    const bool below = x <= lower;
    const W inRange = (above || below || x != x) ? W(0) : x;
    D result = static_cast<D>(inRange);
    result = above ? highest : result;
    result = below ? lowest : result;
    return result;
  }
}

/// float16 sources: compared after exact widening to single precision, but
/// against bounds rounded to half precision (int16's 32767 is 32768 there;
/// uint16's 65535 and everything wider is infinity).
template <class D> inline D halfToInteger(_Float16 x) {
  constexpr D lowest = std::numeric_limits<D>::min();
  constexpr D highest = std::numeric_limits<D>::max();
  const float upper = static_cast<float>(static_cast<_Float16>(static_cast<float>(highest)));
  const float lower = static_cast<float>(static_cast<_Float16>(static_cast<float>(lowest)));
  const float v = static_cast<float>(x);
  if constexpr (std::is_unsigned_v<D>) {
    if (!(v > 0.0f)) return 0;
    if (v >= upper) return highest;
    return static_cast<D>(v);
  } else {
    if (v != v) return 0;
    if (v <= lower) return lowest;
    if (v >= upper) return highest;
    return static_cast<D>(v);
  }
}

/// Integer to integer: the value when D holds it, else the nearer bound.
template <class D, class S> constexpr D saturatingIntegerCast(S x) {
  static_assert(detail::isPlainInteger<D> && detail::isPlainInteger<S>);
  if constexpr (std::is_signed_v<S> == std::is_signed_v<D>) {
    if constexpr (sizeof(D) >= sizeof(S)) {
      return static_cast<D>(x);
    } else {
      constexpr S lowest = S(std::numeric_limits<D>::min());
      constexpr S highest = S(std::numeric_limits<D>::max());
      return static_cast<D>(x < lowest ? lowest : (x > highest ? highest : x));
    }
  } else if constexpr (std::is_signed_v<S>) {
    // Signed to unsigned: negative values become 0.
    using US = std::make_unsigned_t<S>;
    if constexpr (sizeof(D) >= sizeof(S)) {
      return x < 0 ? D(0) : static_cast<D>(US(x));
    } else {
      constexpr S highest = S(std::numeric_limits<D>::max());
      return x < 0 ? D(0) : static_cast<D>(x > highest ? highest : x);
    }
  } else {
    // Unsigned to signed: values above D's maximum become the maximum.
    if constexpr (sizeof(D) > sizeof(S)) {
      return static_cast<D>(x);
    } else {
      constexpr S highest = S(std::numeric_limits<D>::max());
      return static_cast<D>(x > highest ? highest : x);
    }
  }
}

/// A single-precision value clamped into a packed integer range: NaN gives
/// 0, values at or beyond a bound the bound, others truncate toward zero.
constexpr int clampToPackedRange(float x, int lowest, int highest) {
  if (x != x) return 0;
  if (x <= float(lowest)) return lowest;
  if (x >= float(highest)) return highest;
  return int(x);
}

// ---------------------------------------------------------------------------
// The element rule of every supported pair.

/// The value source element x (of scalar type S) becomes in scalar type D.
/// Packed integers are given and returned as their values (the low bits of
/// the result are what is stored); float4e2m1fn as its code.
template <ScalarType S, ScalarType D>
constexpr ScalarStorageType<D> castElement(ScalarStorageType<S> x) {
  static_assert(isSupported(S, D), "the cast has no rule for this pair");
  using In = ScalarStorageType<S>;
  using Out = ScalarStorageType<D>;
  constexpr Group gs = group(S);
  constexpr Group gd = group(D);

  if constexpr (gd == Group::boolean) {
    if constexpr (gs == Group::boolean) return x; // the byte, unchanged
    else if constexpr (gs == Group::packedInteger || gs == Group::integer) return Out(x != 0);
    else if constexpr (S == ScalarType::float8e8m0fn) return Out(1); // no encoding is zero
    else if constexpr (S == ScalarType::bfloat16) return Out((x.bitPattern() & 0x7FFFu) != 0);
    else if constexpr (gs == Group::float4) return Out((x.bitPattern() & 0x7u) != 0);
    else if constexpr (gs == Group::complex) return Out(x.realPart != 0 || x.imaginaryPart != 0);
    else if constexpr (gs == Group::float8) return Out(x.toFloat() != 0.0f);
    else return Out(x != 0); // float16, float32, float64 in their own precision

  } else if constexpr (gd == Group::packedInteger) {
    constexpr int lowest = packedMinimum(D);
    constexpr int highest = packedMaximum(D);
    if constexpr (gs == Group::boolean) return Out(x != 0);
    else if constexpr (gs == Group::packedInteger) return static_cast<Out>(x); // low bits kept, no clamping
    else if constexpr (gs == Group::integer) {
      if constexpr (std::is_signed_v<In>)
        return static_cast<Out>(x < In(lowest) ? In(lowest) : (x > In(highest) ? In(highest) : x));
      else
        return static_cast<Out>(x > In(highest) ? In(highest) : x);
    } else {
      return static_cast<Out>(clampToPackedRange(toSingle(x), lowest, highest));
    }

  } else if constexpr (gd == Group::integer) {
    if constexpr (gs == Group::boolean) return static_cast<Out>(x);
    else if constexpr (gs == Group::packedInteger) {
      if constexpr (std::is_unsigned_v<Out>) return x > 0 ? static_cast<Out>(x) : Out(0);
      else return static_cast<Out>(x);
    } else if constexpr (gs == Group::integer) return saturatingIntegerCast<Out>(x);
    else if constexpr (S == ScalarType::float16) return halfToInteger<Out>(x);
    else if constexpr (S == ScalarType::float64) return floatingToInteger<Out, double>(x);
    else return floatingToInteger<Out, float>(toSingle(x));

  } else if constexpr (gd == Group::float8 || D == ScalarType::bfloat16) {
    if constexpr (gs == Group::integer || gs == Group::packedInteger) return integerToNarrowFloat<Out>(x);
    else if constexpr (gs == Group::boolean) return Out(x != 0 ? 1.0f : 0.0f);
    // Identical types too pass through single precision, which keeps every
    // value but turns each NaN into the format's NaN.
    else return Out(toSingle(x));

  } else if constexpr (D == ScalarType::float16) {
    if constexpr (gs == Group::boolean) return x != 0 ? _Float16(1.0f) : _Float16(0.0f);
    else if constexpr (S == ScalarType::float16) return x;
    else if constexpr (S == ScalarType::cfloat16) return x.realPart;
    // float64 rounds once, straight to half precision.
    else if constexpr (S == ScalarType::float64) return static_cast<_Float16>(x);
    else if constexpr (S == ScalarType::cfloat64) return static_cast<_Float16>(x.realPart);
    else return floatToHalf(toSingle(x));

  } else if constexpr (D == ScalarType::float32) {
    if constexpr (gs == Group::boolean) return x != 0 ? 1.0f : 0.0f;
    else return toSingle(x);

  } else if constexpr (D == ScalarType::float64) {
    if constexpr (gs == Group::boolean) return x != 0 ? 1.0 : 0.0;
    else if constexpr (gs == Group::integer || S == ScalarType::float64 || S == ScalarType::float16 ||
                       S == ScalarType::float32)
      return static_cast<double>(x);
    else if constexpr (gs == Group::complex) return static_cast<double>(x.realPart);
    else return static_cast<double>(toSingle(x));

  } else if constexpr (gd == Group::float4) {
    if constexpr (gs == Group::boolean) return Out::fromBitPattern(x != 0 ? 0x2 : 0x0);
    else if constexpr (S == D) return x;
    else return Out(toSingle(x));

  } else {
    static_assert(gd == Group::complex);
    using Part = typename Out::Part;
    if constexpr (gs == Group::complex) {
      // Part by part; float64 parts go straight to half precision.
      if constexpr (std::is_same_v<Part, _Float16> && std::is_same_v<typename In::Part, float>)
        return Out(floatToHalf(x.realPart), floatToHalf(x.imaginaryPart));
      else
        return Out(static_cast<Part>(x.realPart), static_cast<Part>(x.imaginaryPart));
    } else {
      Part real;
      if constexpr (gs == Group::boolean) real = x != 0 ? Part(1.0f) : Part(0.0f);
      else if constexpr (std::is_same_v<Part, _Float16>) {
        if constexpr (S == ScalarType::float16) real = x;
        else real = floatToHalf(toSingle(x)); // every other source passes through single precision
      } else if constexpr (std::is_same_v<Part, double>) {
        if constexpr (gs == Group::integer || gs == Group::packedInteger || S == ScalarType::float64 ||
                      S == ScalarType::float16 || S == ScalarType::float32)
          real = static_cast<double>(x);
        else real = static_cast<double>(toSingle(x));
      } else {
        real = toSingle(x);
      }
      return Out(real, Part(0.0f));
    }
  }
}

} // namespace Cast
} // namespace TarselNumerics
