// Element rules of the elementwise unary math ops that compute on integers
// of 8 to 128 bits, signed and unsigned.
//
// - sinh: the integer converted to single precision (rounded to nearest,
//   ties to even; unsigned values as unsigned), sinhf, and the result back
//   by wrappingIntegerFromFloat: at or beyond ±2^63 it saturates to the
//   type's maximum or minimum (for every type, the 64- and 128-bit ones
//   included), otherwise it is truncated to a 64-bit integer whose low bits
//   are kept (sign-extended for the 128-bit types). So int8 sinh(6) = 201
//   wraps to −55, and uint64 sinh(45) ≈ 1.75e19 becomes the maximum.
// - sigmoid: 1 / (1 + expf(−x)) in single precision, truncated: 1 where
//   that is exactly 1.0 (x ≥ 17), 0 everywhere else.
// - relu of signed integers: x when x > 0, else 0.
// - abs of signed integers: x when x ≥ 0, else 0 − x modulo 2^bits, so the
//   most negative value maps to itself.
// Unsigned relu and abs are the identity. No rule traps or overflows.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace TarselNumerics::Unary {

/// The integer element types of 8 to 128 bits.
template <class I>
inline constexpr bool isIntegerElement = std::is_integral_v<I> && !std::is_same_v<I, bool> && sizeof(I) >= 1 &&
                                         sizeof(I) <= 16 && !std::is_same_v<I, char>;

/// A single-precision result as the integer type I: the type's maximum at
/// or above 2^63 (infinity included), its minimum at or below −2^63, 0 for
/// NaN, else the value truncated toward zero to 64 bits and wrapped to I.
template <class I> constexpr I wrappingIntegerFromFloat(float y) {
  static_assert(isIntegerElement<I>);
  constexpr float bound = 0x1p63f;
  if (y >= bound)
    return std::numeric_limits<I>::max();
  if (y <= -bound)
    return std::numeric_limits<I>::min();
  if (y != y)
    return I(0);
  const auto truncated = static_cast<std::int64_t>(y);
  if constexpr (sizeof(I) == 16)
    return static_cast<I>(static_cast<__int128>(truncated));
  else
    return static_cast<I>(static_cast<std::make_unsigned_t<I>>(static_cast<std::uint64_t>(truncated)));
}

template <class I> I integerSinh(I x) {
  static_assert(isIntegerElement<I>);
  return wrappingIntegerFromFloat<I>(std::sinh(static_cast<float>(x)));
}

template <class I> I integerSigmoid(I x) {
  static_assert(isIntegerElement<I>);
  const float value = static_cast<float>(x);
  const float y = 1.0f / (1.0f + std::exp(-value));
  return y == 1.0f ? I(1) : I(0);
}

template <class I> constexpr I integerRelu(I x) {
  static_assert(isIntegerElement<I> && std::is_signed_v<I>);
  return x > I(0) ? x : I(0);
}

template <class I> constexpr I integerAbs(I x) {
  static_assert(isIntegerElement<I> && std::is_signed_v<I>);
  using U = std::make_unsigned_t<I>;
  return x >= I(0) ? x : static_cast<I>(U(0) - static_cast<U>(x));
}

} // namespace TarselNumerics::Unary
