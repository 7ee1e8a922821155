// One step of a matrix product's accumulation, acc + a·b, per element type:
// the product is rounded to the element type, then the sum is; there is
// never a fused multiply-add.
//
// - Integers wrap: the product and the sum are computed in unsigned
//   arithmetic of the element's width (no undefined behaviour on overflow).
// - float32 and float64: one rounded multiply, one rounded add.
// - float16: each operation in single precision on the widened operands,
//   rounded to half precision (nearest even) right away. Single precision
//   holds every product of two halves exactly and rounds a sum of two halves
//   so that the second rounding gives the correctly rounded half.
// - bfloat16 and the 8-bit floats: each operation in single precision on the
//   widened operands, narrowed by the type's own rule, so the product is
//   narrowed before it is added.
// - Complex: (a + bi)(c + di) = (ac − bd) + (ad + bc)i, every part multiply,
//   subtract and add rounded to the part type; the product's parts are then
//   added to the accumulator's parts.
#pragma once

#include "TarselNumerics/BFloat16.h"
#include "TarselNumerics/Complex.h"
#include "TarselNumerics/Float8.h"
#include "TarselNumerics/HalfConversion.h"

#include <cstdint>
#include <type_traits>

namespace TarselNumerics::Matmul {

template <class T> T add(T a, T b);
template <class P> P subtract(P a, P b);

/// a · b rounded to T.
template <class T> inline T multiply(T a, T b) {
  if constexpr (std::is_integral_v<T>) {
    using U = std::make_unsigned_t<T>;
    // Promote narrow operands to unsigned int, never to int, so that the
    // product cannot overflow a signed type.
    using Wide = std::conditional_t<(sizeof(U) < sizeof(unsigned)), unsigned, U>;
    return static_cast<T>(static_cast<U>(static_cast<Wide>(static_cast<U>(a)) * static_cast<Wide>(static_cast<U>(b))));
  } else if constexpr (std::is_same_v<T, _Float16>) {
    return floatToHalf(static_cast<float>(a) * static_cast<float>(b));
  } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, BFloat16> ||
                       std::is_same_v<T, Float8E5M2> || std::is_same_v<T, Float8E4M3FN>) {
    return a * b;
  } else {
    using P = typename T::Part;
    return T(subtract(multiply<P>(a.realPart, b.realPart), multiply<P>(a.imaginaryPart, b.imaginaryPart)),
             add(multiply<P>(a.realPart, b.imaginaryPart), multiply<P>(a.imaginaryPart, b.realPart)));
  }
}

/// a + b rounded to T.
template <class T> inline T add(T a, T b) {
  if constexpr (std::is_integral_v<T>) {
    using U = std::make_unsigned_t<T>;
    using Wide = std::conditional_t<(sizeof(U) < sizeof(unsigned)), unsigned, U>;
    return static_cast<T>(static_cast<U>(static_cast<Wide>(static_cast<U>(a)) + static_cast<Wide>(static_cast<U>(b))));
  } else if constexpr (std::is_same_v<T, _Float16>) {
    return floatToHalf(static_cast<float>(a) + static_cast<float>(b));
  } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, BFloat16> ||
                       std::is_same_v<T, Float8E5M2> || std::is_same_v<T, Float8E4M3FN>) {
    return a + b;
  } else {
    return T(add(a.realPart, b.realPart), add(a.imaginaryPart, b.imaginaryPart));
  }
}

/// a − b rounded to a floating part type.
template <class P> inline P subtract(P a, P b) {
  if constexpr (std::is_same_v<P, _Float16>)
    return floatToHalf(static_cast<float>(a) - static_cast<float>(b));
  else
    return a - b;
}

/// One accumulation step: acc + (a · b), the product rounded first.
template <class T> inline T multiplyAdd(T acc, T a, T b) { return add(acc, multiply(a, b)); }

} // namespace TarselNumerics::Matmul
