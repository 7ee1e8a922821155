#pragma once
// Element rules of the nine two-operand arithmetic ops (add, sub, mul,
// divide, floor_divide, modulo, pow, minimum, maximum): what one output
// element is for one pair of input elements. Kernel libraries wrap these
// rules in their own loops; a rule is one function of (left, right), so every
// loop and walk built on it gives the same bits.
//
// `BinaryRule<Op>` is callable on exactly the element types the op has a
// rule for (`hasBinaryRule<Op, T>`):
// - integers: add, sub, mul and pow wrap modulo 2^N (computed in unsigned
//   arithmetic, so no signed overflow ever happens); pow is square and
//   multiply, 1 for an exponent of 0 and 0 for a negative signed exponent;
//   divide truncates toward zero, floor_divide rounds toward negative
//   infinity, modulo is the truncated remainder (zero or of the sign of the
//   left element), so floor_divide and modulo do not pair up for operands
//   of opposite signs; minimum and maximum compare in the type's own order
//   and give the left element for equal values;
// - complex numbers: add, sub, mul and divide by the textbook formulas, each
//   product, sum, difference and quotient one operation rounded to the part
//   type (half-precision parts compute each operation in single precision and
//   round it to half before it is used again); the quotient divides both
//   parts by one denominator c·c + d·d, with no scaling, so a zero divisor
//   gives NaN parts;
// - real floating types (float16, float32, float64, bfloat16, float8 E4M3FN
//   and E5M2): the rules of FloatBinaryRules.h, widened exactly, computed
//   once in float (double for float64) and narrowed once; minimum and
//   maximum copy an operand's bits.

#include "TarselNumerics/Complex.h"
#include "TarselNumerics/FloatBinaryRules.h"

#include <concepts>
#include <cstdint>
#include <limits>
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

/// The pairs an integer division rule (divide, floor_divide, modulo) has
/// no result for. The rule tests for them before it divides, so it never
/// traps; it records what it met here and gives 0 for such a pair.
struct DivisionFaults {
  bool divisionByZero = false;
  /// The signed minimum divided by (or taken modulo) −1.
  bool overflow = false;
};

namespace detail {
/// Whether (a, b) is a hole of integer division, recorded in `faults`. The
/// common case costs one comparison: b + 1 computed in the unsigned type is
/// at most 1 only for the divisors 0 and −1.
template <ArithmeticInteger T> constexpr bool isDivisionFault(T a, T b, DivisionFaults &faults) {
  using U = std::make_unsigned_t<T>;
  if constexpr (std::is_signed_v<T>) {
    if (static_cast<U>(static_cast<U>(b) + 1u) > 1u) [[likely]]
      return false;
  } else {
    if (b != 0) [[likely]]
      return false;
  }
  if (b == 0) {
    faults.divisionByZero = true;
    return true;
  }
  if (a == std::numeric_limits<T>::min()) {
    faults.overflow = true;
    return true;
  }
  return false;
}
} // namespace detail

template <BinaryOp Op> struct BinaryRule;

template <> struct BinaryRule<BinaryOp::add> {
  template <BinaryFloat T> T operator()(T a, T b) const { return floatAdd(a, b); }
  template <detail::ArithmeticInteger T> constexpr T operator()(T a, T b) const { return wrappingAdd(a, b); }
  template <ComplexBinaryFloatingPoint C> C operator()(const C &a, const C &b) const {
    return C(detail::partAdd(a.realPart, b.realPart), detail::partAdd(a.imaginaryPart, b.imaginaryPart));
  }
};

template <> struct BinaryRule<BinaryOp::sub> {
  template <BinaryFloat T> T operator()(T a, T b) const { return floatSub(a, b); }
  template <detail::ArithmeticInteger T> constexpr T operator()(T a, T b) const { return wrappingSub(a, b); }
  template <ComplexBinaryFloatingPoint C> C operator()(const C &a, const C &b) const {
    return C(detail::partSub(a.realPart, b.realPart), detail::partSub(a.imaginaryPart, b.imaginaryPart));
  }
};

template <> struct BinaryRule<BinaryOp::mul> {
  template <BinaryFloat T> T operator()(T a, T b) const { return floatMul(a, b); }
  template <detail::ArithmeticInteger T> constexpr T operator()(T a, T b) const { return wrappingMul(a, b); }
  /// (a + bi)(c + di) = (ac − bd) + (ad + bc)i.
  template <ComplexBinaryFloatingPoint C> C operator()(const C &x, const C &y) const {
    using namespace detail;
    return C(partSub(partMul(x.realPart, y.realPart), partMul(x.imaginaryPart, y.imaginaryPart)),
             partAdd(partMul(x.realPart, y.imaginaryPart), partMul(x.imaginaryPart, y.realPart)));
  }
};

template <> struct BinaryRule<BinaryOp::divide> {
  template <BinaryFloat T> T operator()(T a, T b) const { return floatDivide(a, b); }
  /// The quotient truncated toward zero.
  template <detail::ArithmeticInteger T> constexpr T operator()(T a, T b, DivisionFaults &faults) const {
    if (detail::isDivisionFault(a, b, faults))
      return T(0);
    return static_cast<T>(a / b);
  }
  /// (a + bi)/(c + di) = ((ac + bd) + (bc − ad)i) / (c·c + d·d).
  template <ComplexBinaryFloatingPoint C> C operator()(const C &x, const C &y) const {
    using namespace detail;
    const auto a = x.realPart, b = x.imaginaryPart, c = y.realPart, d = y.imaginaryPart;
    const auto denominator = partAdd(partMul(c, c), partMul(d, d));
    return C(partDiv(partAdd(partMul(a, c), partMul(b, d)), denominator),
             partDiv(partSub(partMul(b, c), partMul(a, d)), denominator));
  }
};

template <> struct BinaryRule<BinaryOp::floorDivide> {
  template <BinaryFloat T> T operator()(T a, T b) const { return floatFloorDivide(a, b); }
  /// The floor of the exact quotient: the truncated quotient, less 1 when
  /// the division leaves a remainder and the operands' signs differ.
  template <detail::ArithmeticInteger T> constexpr T operator()(T a, T b, DivisionFaults &faults) const {
    if (detail::isDivisionFault(a, b, faults))
      return T(0);
    const T quotient = static_cast<T>(a / b);
    if constexpr (std::is_signed_v<T>) {
      if (static_cast<T>(a % b) != 0 && ((a < 0) != (b < 0)))
        return static_cast<T>(quotient - 1);
    }
    return quotient;
  }
};

template <> struct BinaryRule<BinaryOp::modulo> {
  template <BinaryFloat T> T operator()(T a, T b) const { return floatModulo(a, b); }
  /// The truncated remainder a − b·trunc(a / b).
  template <detail::ArithmeticInteger T> constexpr T operator()(T a, T b, DivisionFaults &faults) const {
    if (detail::isDivisionFault(a, b, faults))
      return T(0);
    return static_cast<T>(a % b);
  }
};

template <> struct BinaryRule<BinaryOp::pow> {
  template <BinaryFloat T> T operator()(T a, T b) const { return floatPow(a, b); }
  /// base^exponent by square and multiply in wrapping arithmetic; the
  /// exponent is read at full width.
  template <detail::ArithmeticInteger T> constexpr T operator()(T base, T exponent) const {
    if constexpr (std::is_signed_v<T>) {
      if (exponent < 0)
        return T(0);
    }
    using U = detail::WrapType<T>;
    U result = 1, factor = static_cast<U>(base);
    for (auto e = static_cast<std::make_unsigned_t<T>>(exponent); e != 0; e >>= 1) {
      if (e & 1u)
        result = static_cast<U>(result * factor);
      factor = static_cast<U>(factor * factor);
    }
    return static_cast<T>(result);
  }
};

template <> struct BinaryRule<BinaryOp::minimum> {
  template <BinaryFloat T> T operator()(T a, T b) const { return floatMinimum(a, b); }
  template <detail::ArithmeticInteger T> constexpr T operator()(T a, T b) const { return b < a ? b : a; }
};

template <> struct BinaryRule<BinaryOp::maximum> {
  template <BinaryFloat T> T operator()(T a, T b) const { return floatMaximum(a, b); }
  template <detail::ArithmeticInteger T> constexpr T operator()(T a, T b) const { return a < b ? b : a; }
};

/// Whether the rule of `op` for T may meet a pair without a result
/// (integer division): it then takes a DivisionFaults to record it in.
template <BinaryOp Op, class T>
inline constexpr bool binaryRuleCanFault =
    std::is_invocable_r_v<T, const BinaryRule<Op> &, const T &, const T &, DivisionFaults &>;

/// Whether `op` has a rule for element type T.
template <BinaryOp Op, class T>
inline constexpr bool hasBinaryRule =
    std::is_invocable_r_v<T, const BinaryRule<Op> &, const T &, const T &> || binaryRuleCanFault<Op, T>;

} // namespace TarselNumerics
