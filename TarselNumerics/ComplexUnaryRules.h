// Element rules of the elementwise unary math ops on complex numbers
// (cfloat16, cfloat32, cfloat64). Each part widens exactly to double
// precision, the result is computed there by the real-arithmetic formula
// with the math library's double-precision functions, and each result part
// is rounded once to the part type (cfloat16 straight from double, never
// through single precision), overflow giving an infinity of the same sign.
// No formula treats infinities, NaNs, signed zeros or intermediate overflow
// specially: tanh(400 + 0i) is (NaN, 0) because cosh(800) and sinh(800)
// overflow, and exp(800 + 0i) is (+∞, NaN).
//
// With z = a + bi:
// - product (f1, f2, f3, f4): (f1(a)·f2(b), f3(a)·f4(b)); sinh is (sinh,
//   cos, cosh, sin), sin (sin, cosh, cos, sinh), cosh (cosh, cos, sinh, sin).
// - quotient (g1, g2, g3, g4): with x = 2a, y = 2b, d = g1(x) + g2(y):
//   (g3(x) / d, g4(y) / d); tanh is (cosh, cos, sinh, sin), tan (cos, cosh,
//   sin, sinh).
// - cos: (cos a · cosh b, (−sin a) · sinh b).
// - exp: e = exp(a); (e · cos b, e · sin b).
// - log: (0.5 · log(b·b + a·a), atan2(b, a)).
// - sigmoid, 1 / (1 + exp(−z)): e = exp(−a), p = e · cos(−b) + 1,
//   q = e · sin(−b), d = q·q + p·p; (p / d, −q / d).
// - silu, z · sigmoid(z): with (u, v) the sigmoid, (u·a − v·b, u·b + v·a).
#pragma once

#include "TarselNumerics/Complex.h"

#include <cmath>
#include <type_traits>

namespace TarselNumerics::Unary {

/// A double-precision math-library function (cosh, sin, ...).
using DoubleFunction = double (*)(double);

/// Whether C is one of the three complex element types.
template <class C>
inline constexpr bool isComplexElement = std::is_same_v<C, Complex<_Float16>> || std::is_same_v<C, Complex<float>> ||
                                         std::is_same_v<C, Complex<double>>;

/// Both parts in double precision; exact.
template <class C> constexpr Complex<double> widenComplex(C z) {
  static_assert(isComplexElement<C>);
  return {static_cast<double>(z.realPart), static_cast<double>(z.imaginaryPart)};
}

/// Both parts rounded once from double precision to the part type.
template <class C> constexpr C narrowComplex(Complex<double> w) {
  static_assert(isComplexElement<C>);
  using Part = typename C::Part;
  return {static_cast<Part>(w.realPart), static_cast<Part>(w.imaginaryPart)};
}

inline Complex<double> complexProduct(Complex<double> z, DoubleFunction f1, DoubleFunction f2, DoubleFunction f3,
                                      DoubleFunction f4) {
  const double a = z.realPart, b = z.imaginaryPart;
  return {f1(a) * f2(b), f3(a) * f4(b)};
}

inline Complex<double> complexQuotient(Complex<double> z, DoubleFunction g1, DoubleFunction g2, DoubleFunction g3,
                                       DoubleFunction g4) {
  const double x = 2.0 * z.realPart, y = 2.0 * z.imaginaryPart;
  const double d = g1(x) + g2(y);
  return {g3(x) / d, g4(y) / d};
}

inline Complex<double> complexCos(Complex<double> z) {
  const double a = z.realPart, b = z.imaginaryPart;
  return {std::cos(a) * std::cosh(b), (-std::sin(a)) * std::sinh(b)};
}

inline Complex<double> complexExp(Complex<double> z) {
  const double e = std::exp(z.realPart);
  return {e * std::cos(z.imaginaryPart), e * std::sin(z.imaginaryPart)};
}

inline Complex<double> complexLog(Complex<double> z) {
  const double a = z.realPart, b = z.imaginaryPart;
  return {0.5 * std::log(b * b + a * a), std::atan2(b, a)};
}

inline Complex<double> complexSigmoid(Complex<double> z) {
  const double e = std::exp(-z.realPart);
  const double p = e * std::cos(-z.imaginaryPart) + 1.0;
  const double q = e * std::sin(-z.imaginaryPart);
  const double d = q * q + p * p;
  return {p / d, -q / d};
}

inline Complex<double> complexSilu(Complex<double> z) {
  const Complex<double> s = complexSigmoid(z);
  const double a = z.realPart, b = z.imaginaryPart, u = s.realPart, v = s.imaginaryPart;
  return {u * a - v * b, u * b + v * a};
}

/// f applied to the element in double precision, each part rounded once.
template <class C, class F> C inDoublePrecision(C z, F &&f) {
  return narrowComplex<C>(f(widenComplex(z)));
}

} // namespace TarselNumerics::Unary
