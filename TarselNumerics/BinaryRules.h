#pragma once
// Element rules of the nine two-operand arithmetic ops (add, sub, mul,
// divide, floor_divide, modulo, pow, minimum, maximum): what one output
// element is for one pair of input elements. Kernel libraries wrap these
// rules in their own loops; a rule is one function of (left, right), so every
// loop and walk built on it gives the same bits.
//
// `BinaryRule<Op>` is callable on exactly the element types the op has a
// rule for (`hasBinaryRule<Op, T>`):
// - integers: add, sub and mul wrap modulo 2^N (computed in unsigned
//   arithmetic, so no signed overflow ever happens); minimum and maximum
//   compare in the type's own order and give the left element for equal
//   values;
// - complex numbers: add, sub, mul and divide by the textbook formulas, each
//   product, sum, difference and quotient one operation rounded to the part
//   type (half-precision parts compute each operation in single precision and
//   round it to half before it is used again); the quotient divides both
//   parts by one denominator c·c + d·d, with no scaling, so a zero divisor
//   gives NaN parts.

#include "TarselNumerics/Complex.h"

#include <concepts>
#include <cstdint>
#include <type_traits>

namespace TarselNumerics {

enum class BinaryOp : uint8_t { add, sub, mul, divide, floorDivide, modulo, pow, minimum, maximum };

namespace detail {

/// The unsigned type wrapping arithmetic on T runs in: never narrower than
/// `unsigned`, so operands are not promoted to a signed int whose product
/// could overflow.
template <std::integral T>
using WrapType = std::conditional_t<(sizeof(T) < sizeof(unsigned)), unsigned, std::make_unsigned_t<T>>;

/// Integer element types of the arithmetic rules (not bool).
template <class T>
concept ArithmeticInteger = std::integral<T> && !std::same_as<T, bool>;

/// The type one operation on complex parts of type P is computed in.
template <class P> using PartComputeType = std::conditional_t<std::is_same_v<P, _Float16>, float, P>;

template <class P> inline P partAdd(P x, P y) {
  using C = PartComputeType<P>;
  return static_cast<P>(static_cast<C>(x) + static_cast<C>(y));
}
template <class P> inline P partSub(P x, P y) {
  using C = PartComputeType<P>;
  return static_cast<P>(static_cast<C>(x) - static_cast<C>(y));
}
template <class P> inline P partMul(P x, P y) {
  using C = PartComputeType<P>;
  return static_cast<P>(static_cast<C>(x) * static_cast<C>(y));
}
template <class P> inline P partDiv(P x, P y) {
  using C = PartComputeType<P>;
  return static_cast<P>(static_cast<C>(x) / static_cast<C>(y));
}

} // namespace detail

template <detail::ArithmeticInteger T> constexpr T wrappingAdd(T a, T b) {
  using U = detail::WrapType<T>;
  return static_cast<T>(static_cast<U>(static_cast<U>(a) + static_cast<U>(b)));
}
template <detail::ArithmeticInteger T> constexpr T wrappingSub(T a, T b) {
  using U = detail::WrapType<T>;
  return static_cast<T>(static_cast<U>(static_cast<U>(a) - static_cast<U>(b)));
}
template <detail::ArithmeticInteger T> constexpr T wrappingMul(T a, T b) {
  using U = detail::WrapType<T>;
  return static_cast<T>(static_cast<U>(static_cast<U>(a) * static_cast<U>(b)));
}

template <BinaryOp Op> struct BinaryRule;

template <> struct BinaryRule<BinaryOp::add> {
  template <detail::ArithmeticInteger T> constexpr T operator()(T a, T b) const { return wrappingAdd(a, b); }
  template <ComplexBinaryFloatingPoint C> C operator()(const C &a, const C &b) const {
    return C(detail::partAdd(a.realPart, b.realPart), detail::partAdd(a.imaginaryPart, b.imaginaryPart));
  }
};

template <> struct BinaryRule<BinaryOp::sub> {
  template <detail::ArithmeticInteger T> constexpr T operator()(T a, T b) const { return wrappingSub(a, b); }
  template <ComplexBinaryFloatingPoint C> C operator()(const C &a, const C &b) const {
    return C(detail::partSub(a.realPart, b.realPart), detail::partSub(a.imaginaryPart, b.imaginaryPart));
  }
};

template <> struct BinaryRule<BinaryOp::mul> {
  template <detail::ArithmeticInteger T> constexpr T operator()(T a, T b) const { return wrappingMul(a, b); }
  /// (a + bi)(c + di) = (ac − bd) + (ad + bc)i.
  template <ComplexBinaryFloatingPoint C> C operator()(const C &x, const C &y) const {
    using namespace detail;
    return C(partSub(partMul(x.realPart, y.realPart), partMul(x.imaginaryPart, y.imaginaryPart)),
             partAdd(partMul(x.realPart, y.imaginaryPart), partMul(x.imaginaryPart, y.realPart)));
  }
};

template <> struct BinaryRule<BinaryOp::divide> {
  /// (a + bi)/(c + di) = ((ac + bd) + (bc − ad)i) / (c·c + d·d).
  template <ComplexBinaryFloatingPoint C> C operator()(const C &x, const C &y) const {
    using namespace detail;
    const auto a = x.realPart, b = x.imaginaryPart, c = y.realPart, d = y.imaginaryPart;
    const auto denominator = partAdd(partMul(c, c), partMul(d, d));
    return C(partDiv(partAdd(partMul(a, c), partMul(b, d)), denominator),
             partDiv(partSub(partMul(b, c), partMul(a, d)), denominator));
  }
};

template <> struct BinaryRule<BinaryOp::floorDivide> {};
template <> struct BinaryRule<BinaryOp::modulo> {};
template <> struct BinaryRule<BinaryOp::pow> {};

template <> struct BinaryRule<BinaryOp::minimum> {
  template <detail::ArithmeticInteger T> constexpr T operator()(T a, T b) const { return b < a ? b : a; }
};

template <> struct BinaryRule<BinaryOp::maximum> {
  template <detail::ArithmeticInteger T> constexpr T operator()(T a, T b) const { return a < b ? b : a; }
};

/// Whether `op` has a rule for element type T.
template <BinaryOp Op, class T>
inline constexpr bool hasBinaryRule = std::is_invocable_r_v<T, const BinaryRule<Op> &, const T &, const T &>;

} // namespace TarselNumerics
