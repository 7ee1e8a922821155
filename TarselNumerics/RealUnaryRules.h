// Element rules of the elementwise unary math ops on the real floating-point
// types (float64, float32, float16, bfloat16, float8e4m3fn, float8e5m2).
//
// float64 computes in double precision and float32 in single precision; the
// narrower types widen exactly to single precision, compute there and round
// once back to their own format, to nearest with ties to even (a NaN stays a
// NaN of the same sign, where the format has a sign). The rules:
//
// - round: rint in the default rounding mode (ties to even); exact.
// - a math-library function f (acos … tanh): f(x), the double-precision
//   function for float64 and the single-precision one for the others.
// - silu x / (1 + exp(−x)), sigmoid 1 / (1 + exp(−x)) and rsqrt 1 / sqrt(x),
//   evaluated exactly so (silu(−∞) is −∞ / +∞ = NaN).
// - relu: +0 when x ≤ 0 (−0 included), else x; a NaN passes through.
//   float16 and bfloat16 keep the input's own 16 bits or store +0; the 8-bit
//   formats widen, select and narrow, so a NaN becomes the format's NaN.
// - abs: float64, float32, float16 and bfloat16 clear the sign bit and keep
//   every other bit (a NaN's payload too); the 8-bit formats widen, take the
//   magnitude and narrow, so a NaN becomes the format's positive NaN.
#pragma once

#include "TarselNumerics/BFloat16.h"
#include "TarselNumerics/Float8.h"
#include "TarselNumerics/HalfConversion.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace TarselNumerics::Unary {

/// Whether T is one of the six real floating-point element types.
template <class T>
inline constexpr bool isRealElement =
    std::is_same_v<T, double> || std::is_same_v<T, float> || std::is_same_v<T, _Float16> ||
    std::is_same_v<T, BFloat16> || std::is_same_v<T, Float8E4M3FN> || std::is_same_v<T, Float8E5M2>;

/// The precision an element of T computes in.
template <class T> using WorkingType = std::conditional_t<std::is_same_v<T, double>, double, float>;

/// A math-library function of the working precision (expf, tanh, ...).
template <class T> using WorkingFunction = WorkingType<T> (*)(WorkingType<T>);

/// The element's value in its working precision; exact.
template <class T> constexpr WorkingType<T> widen(T x) {
  static_assert(isRealElement<T>);
  if constexpr (std::is_same_v<T, double> || std::is_same_v<T, float>)
    return x;
  else if constexpr (std::is_same_v<T, _Float16>)
    return static_cast<float>(x);
  else if constexpr (std::is_same_v<T, BFloat16>)
    return std::bit_cast<float>(std::uint32_t(x.bitPattern()) << 16);
  else
    return x.toFloat();
}

/// A working-precision result rounded to T, to nearest with ties to even.
template <class T> constexpr T narrow(WorkingType<T> y) {
  static_assert(isRealElement<T>);
  if constexpr (std::is_same_v<T, double> || std::is_same_v<T, float>)
    return y;
  else if constexpr (std::is_same_v<T, _Float16>)
    return floatToHalf(y);
  else
    return T(y);
}

/// f applied to the element in its working precision, rounded once to T.
template <class T, class F> constexpr T inWorkingPrecision(T x, F &&f) {
  return narrow<T>(f(widen(x)));
}

template <class T> T roundToNearestEven(T x) {
  return inWorkingPrecision(x, [](auto w) { return std::rint(w); });
}

template <class T> T applyFunction(T x, WorkingFunction<T> f) { return inWorkingPrecision(x, f); }

template <class T> T silu(T x) {
  return inWorkingPrecision(x, [](auto w) {
    using C = decltype(w);
    return w / (C(1) + std::exp(-w));
  });
}

template <class T> T sigmoid(T x) {
  return inWorkingPrecision(x, [](auto w) {
    using C = decltype(w);
    return C(1) / (C(1) + std::exp(-w));
  });
}

template <class T> T reciprocalSquareRoot(T x) {
  return inWorkingPrecision(x, [](auto w) {
    using C = decltype(w);
    return C(1) / std::sqrt(w);
  });
}

namespace detail {
/// The 16-bit formats with an IEEE layout of sign, exponent and significand,
/// and the magnitude bits of their infinity.
template <class T> inline constexpr std::uint16_t infinityBits16 = 0;
template <> inline constexpr std::uint16_t infinityBits16<_Float16> = 0x7C00;
template <> inline constexpr std::uint16_t infinityBits16<BFloat16> = 0x7F80;

template <class T> constexpr std::uint16_t bitsOf16(T x) {
  if constexpr (std::is_same_v<T, BFloat16>)
    return x.bitPattern();
  else
    return std::bit_cast<std::uint16_t>(x);
}
template <class T> constexpr T fromBits16(std::uint16_t bits) {
  if constexpr (std::is_same_v<T, BFloat16>)
    return BFloat16::fromBitPattern(bits);
  else
    return std::bit_cast<T>(bits);
}
} // namespace detail

template <class T> constexpr T relu(T x) {
  static_assert(isRealElement<T>);
  if constexpr (std::is_same_v<T, double> || std::is_same_v<T, float>) {
    return x <= T(0) ? T(0) : x;
  } else if constexpr (detail::infinityBits16<T> != 0) {
    // x ≤ 0 exactly when the sign is set and x is not a NaN, or x is +0 (all
    // bits clear); either way the result is +0.
    const std::uint16_t bits = detail::bitsOf16(x);
    const bool notPositive = (bits & 0x8000u) != 0 && (bits & 0x7FFFu) <= detail::infinityBits16<T>;
    return detail::fromBits16<T>(notPositive ? std::uint16_t(0) : bits);
  } else {
    return inWorkingPrecision(x, [](float w) { return w <= 0.0f ? 0.0f : w; });
  }
}

template <class T> constexpr T absoluteValue(T x) {
  static_assert(isRealElement<T>);
  if constexpr (std::is_same_v<T, double> || std::is_same_v<T, float>)
    return std::fabs(x);
  else if constexpr (detail::infinityBits16<T> != 0)
    return detail::fromBits16<T>(std::uint16_t(detail::bitsOf16(x) & 0x7FFFu));
  else
    return inWorkingPrecision(x, [](float w) { return std::fabs(w); });
}

} // namespace TarselNumerics::Unary
