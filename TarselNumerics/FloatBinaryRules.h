#pragma once
// Element rules of the two-operand arithmetic ops on the six real floating
// types: float16 (`_Float16`), float32, float64, bfloat16 and the two float8
// formats with a sign (E4M3FN, E5M2). BinaryRules.h exposes them as the
// `BinaryRule<Op>` overloads of these types.
//
// Every type narrower than float32 is widened exactly to float, the op runs
// once in single precision, and the result is narrowed once with round to
// nearest, ties to even (the types' own conversions: a NaN stays a NaN of
// its sign, float8 overflow gives E5M2 infinity or the E4M3FN NaN). float32
// and float64 compute in their own precision. The code is compiled without
// contraction, so a product is never fused into a following sum.
//
// - minimum and maximum copy one operand's bits and never narrow: a NaN
//   left operand wins, then a NaN right operand; otherwise the comparison of
//   the widened values decides and equal values (+0 against −0 included)
//   give the left operand.
// - modulo is the C library's truncated remainder (sign of the dividend);
//   pow is the C library's power (`powf` for every type but float64).
// - floor_divide: an infinite dividend over a finite nonzero divisor gives
//   the type's positive quiet NaN (0x7E00, 0x7FC00000, 0x7FF8000000000000,
//   0x7FC0, E5M2 0x7D; E4M3FN has no infinity). Otherwise float32 and
//   float64 floor their own quotient, float16 floors the single-precision
//   quotient and rounds once, and bfloat16 and float8 round the quotient to
//   the type before the floor (the second rounding is exact).

#include "TarselNumerics/BFloat16.h"
#include "TarselNumerics/Float8.h"
#include "TarselNumerics/HalfConversion.h"

#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace TarselNumerics {

/// The reduced-precision formats the floating rules widen to float: bfloat16
/// and the float8 formats with a sign.
template <class T>
concept NarrowBinaryFloat = std::same_as<T, BFloat16> || std::same_as<T, Float8<E4M3FNSpec>> ||
                            std::same_as<T, Float8<E5M2Spec>>;

/// The real floating element types of the arithmetic rules.
template <class T>
concept BinaryFloat =
    std::same_as<T, _Float16> || std::same_as<T, float> || std::same_as<T, double> || NarrowBinaryFloat<T>;

namespace detail {

/// The precision an op on T runs in.
template <BinaryFloat T> using FloatComputeType = std::conditional_t<std::is_same_v<T, double>, double, float>;

/// T widened exactly to its compute type. float16 converts by bit
/// operations and selects, which vectorise, rather than through the
/// compiler's per-element library call.
template <BinaryFloat T> constexpr FloatComputeType<T> widen(T x) {
  if constexpr (NarrowBinaryFloat<T>)
    return x.toFloat();
  else if constexpr (std::is_same_v<T, _Float16>)
    return halfToFloat(x);
  else
    return x;
}

/// A compute-type result rounded once to T (to nearest, ties to even).
template <BinaryFloat T> constexpr T narrow(FloatComputeType<T> x) {
  if constexpr (std::is_same_v<T, _Float16>)
    return floatToHalf(x);
  else
    return static_cast<T>(x);
}

/// The type's positive quiet NaN that floor_divide writes for an infinite
/// dividend over a finite nonzero divisor.
template <BinaryFloat T> constexpr T floorDivideNaN() {
  if constexpr (std::is_same_v<T, _Float16>)
    return std::bit_cast<_Float16>(std::uint16_t{0x7E00});
  else if constexpr (std::is_same_v<T, float>)
    return std::bit_cast<float>(std::uint32_t{0x7FC00000});
  else if constexpr (std::is_same_v<T, double>)
    return std::bit_cast<double>(std::uint64_t{0x7FF8000000000000});
  else
    return T::nan();
}
static_assert(BFloat16::nan().bitPattern() == 0x7FC0);
static_assert(Float8<E5M2Spec>::nan().bitPattern() == 0x7D);

/// x when x is a NaN, else y: a blend of the bits under an integer mask,
/// which vectorises where a floating-point select may not.
template <class C> constexpr C leftIfNaN(C x, C y) {
  using U = std::conditional_t<sizeof(C) == 8, std::uint64_t, std::uint32_t>;
  constexpr U magnitude = ~U(0) >> 1;
  constexpr U infinity = std::bit_cast<U>(std::numeric_limits<C>::infinity());
  const U xBits = std::bit_cast<U>(x), yBits = std::bit_cast<U>(y);
  const U mask = U(0) - U((xBits & magnitude) > infinity);
  return std::bit_cast<C>((xBits & mask) | (yBits & ~mask));
}

inline float libraryFmod(float a, float b) { return ::fmodf(a, b); }
inline double libraryFmod(double a, double b) { return ::fmod(a, b); }
inline float libraryPow(float a, float b) { return ::powf(a, b); }
inline double libraryPow(double a, double b) { return ::pow(a, b); }
inline float libraryFloor(float a) { return ::floorf(a); }
inline double libraryFloor(double a) { return ::floor(a); }

} // namespace detail

// add and mul are commutative, so the compiler may give a vector loop the
// operands in the other order than a scalar one; where both are NaNs the
// instruction passes on the payload of the one it got first. A NaN left
// operand is therefore propagated explicitly (its own quieted payload, as
// the scalar instruction gives it), so that every loop writes the same bits:
// the right operand is replaced by the left one first (a select of operands,
// which keeps the loop branch-free).
template <BinaryFloat T> constexpr T floatAdd(T a, T b) {
  const auto x = detail::widen(a), y = detail::widen(b);
  return detail::narrow<T>(x + detail::leftIfNaN(x, y));
}
template <BinaryFloat T> constexpr T floatSub(T a, T b) {
  return detail::narrow<T>(detail::widen(a) - detail::widen(b));
}
template <BinaryFloat T> constexpr T floatMul(T a, T b) {
  const auto x = detail::widen(a), y = detail::widen(b);
  return detail::narrow<T>(x * detail::leftIfNaN(x, y));
}
template <BinaryFloat T> constexpr T floatDivide(T a, T b) {
  return detail::narrow<T>(detail::widen(a) / detail::widen(b));
}
template <BinaryFloat T> inline T floatModulo(T a, T b) {
  return detail::narrow<T>(detail::libraryFmod(detail::widen(a), detail::widen(b)));
}
template <BinaryFloat T> inline T floatPow(T a, T b) {
  return detail::narrow<T>(detail::libraryPow(detail::widen(a), detail::widen(b)));
}

template <BinaryFloat T> inline T floatFloorDivide(T a, T b) {
  using namespace detail;
  const auto x = widen(a), y = widen(b);
  if (std::isinf(x) && std::isfinite(y) && y != 0)
    return floorDivideNaN<T>();
  if constexpr (NarrowBinaryFloat<T>)
    return narrow<T>(libraryFloor(widen(narrow<T>(x / y))));
  else
    return narrow<T>(libraryFloor(x / y));
}

/// The left operand when it is a NaN or not above the right one (the right
/// operand is then a NaN or greater), else the right operand.
template <BinaryFloat T> constexpr T floatMinimum(T a, T b) {
  const auto x = detail::widen(a), y = detail::widen(b);
  return (x != x || x <= y) ? a : b;
}
/// The left operand when it is a NaN or not below the right one, else the
/// right operand.
template <BinaryFloat T> constexpr T floatMaximum(T a, T b) {
  const auto x = detail::widen(a), y = detail::widen(b);
  return (x != x || x >= y) ? a : b;
}

} // namespace TarselNumerics
