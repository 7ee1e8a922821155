// Element rules of the convolutions: for each floating element type, the
// working type its products and sums are formed in, and the exact widening
// into it and the narrowing out of it.
//
// - float8, float16 and bfloat16 work in float, float32 and float64 in
//   double, the complex types in Complex<float>. Widening is exact; the
//   result is narrowed once, by the element type's own rule (round to
//   nearest even; the float8 and bfloat16 rules of their types).
// - The direct loops accumulate in `Accumulator`, which is the working type
//   except for cfloat16: that one rounds every operation to half precision,
//   so its accumulator is the element type itself.
// - One accumulation step is TarselNumerics::Matmul::multiplyAdd: the
//   product rounded, then the sum, never a fused multiply-add.
#pragma once

#include "TarselNumerics/BFloat16.h"
#include "TarselNumerics/Complex.h"
#include "TarselNumerics/Float8.h"
#include "TarselNumerics/HalfConversion.h"
#include "TarselNumerics/MatmulRules.h"

namespace TarselNumerics::Convolution {

/// Rules of an element type E worked in W: widened by conversion, narrowed
/// by E's constructor from W, accumulated in W by the direct loops too.
template <class E, class W> struct WorkedRules {
  using Element = E;
  using Work = W;
  using Accumulator = W;
  static Work widen(E value) { return static_cast<W>(value); }
  static E narrow(Work value) { return E(value); }
  static Accumulator accumulate(E value) { return widen(value); }
  static E store(Accumulator value) { return narrow(value); }
};

template <class E> struct ElementRules;

template <> struct ElementRules<Float8E5M2> : WorkedRules<Float8E5M2, float> {};
template <> struct ElementRules<Float8E4M3FN> : WorkedRules<Float8E4M3FN, float> {};
template <> struct ElementRules<BFloat16> : WorkedRules<BFloat16, float> {};
template <> struct ElementRules<float> : WorkedRules<float, double> {};
template <> struct ElementRules<double> : WorkedRules<double, double> {};
template <> struct ElementRules<Complex<float>> : WorkedRules<Complex<float>, Complex<float>> {};

template <> struct ElementRules<_Float16> : WorkedRules<_Float16, float> {
  static float widen(_Float16 value) { return halfToFloat(value); }
  static float accumulate(_Float16 value) { return widen(value); }
  static _Float16 narrow(float value) { return floatToHalf(value); }
  static _Float16 store(float value) { return narrow(value); }
};

template <> struct ElementRules<Complex<_Float16>> {
  using Element = Complex<_Float16>;
  using Work = Complex<float>;
  using Accumulator = Complex<_Float16>;
  static Work widen(Element value) { return Work(halfToFloat(value.realPart), halfToFloat(value.imaginaryPart)); }
  static Element narrow(Work value) { return Element(floatToHalf(value.realPart), floatToHalf(value.imaginaryPart)); }
  static Accumulator accumulate(Element value) { return value; }
  static Element store(Accumulator value) { return value; }
};

/// acc + a · b with the product and the sum each rounded to T.
template <class T> inline T multiplyAdd(T acc, T a, T b) { return Matmul::multiplyAdd(acc, a, b); }

} // namespace TarselNumerics::Convolution
