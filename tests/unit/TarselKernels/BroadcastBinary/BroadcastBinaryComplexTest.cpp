// The complex ops (add, sub, mul, divide on cfloat16, cfloat32, cfloat64):
// named values, the per-operation rounding of half-precision parts, the
// textbook quotient's special values, and the same bits on every layout.

#include "tests/unit/TarselKernels/BroadcastBinary/BroadcastBinaryTestSupport.h"

#include "TarselNumerics/Complex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace BroadcastBinaryTests;
using TarselNumerics::Complex;

template <class P> Complex<P> single(const std::string &op, ScalarType type, Complex<P> x, Complex<P> y) {
  Bytes a(sizeof(x)), b(sizeof(y)), out(sizeof(x));
  std::memcpy(a.data(), &x, sizeof(x));
  std::memcpy(b.data(), &y, sizeof(y));
  run(op, {arrayOver(a, type, {}), arrayOver(b, type, {})}, arrayOver(out, type, {}));
  Complex<P> result;
  std::memcpy(&result, out.data(), sizeof(result));
  return result;
}

template <class P> void checkNamedValues(ScalarType type) {
  SCOPED_TRACE(TarselNumerics::name(type));
  using C = Complex<P>;
  const auto expectValue = [](C actual, double re, double im) {
    EXPECT_EQ(double(actual.realPart), re);
    EXPECT_EQ(double(actual.imaginaryPart), im);
  };
  const C x(P(1), P(2)), y(P(3), P(4));
  expectValue(single<P>("tarsel.mul", type, x, y), -5, 10);
  expectValue(single<P>("tarsel.divide", type, C(P(-5), P(10)), y), 1, 2);
  expectValue(single<P>("tarsel.sub", type, x, y), -2, -2);
  expectValue(single<P>("tarsel.add", type, x, y), 4, 6);
  expectValue(single<P>("tarsel.decomposable.broadcasting_mul", type, x, y), -5, 10);
}

TEST(BroadcastBinaryComplex, NamedValuesOfEveryType) {
  checkNamedValues<_Float16>(ScalarType::cfloat16);
  checkNamedValues<float>(ScalarType::cfloat32);
  checkNamedValues<double>(ScalarType::cfloat64);
}

TEST(BroadcastBinaryComplex, TheQuotientIsTheTextbookFormula) {
  using C = Complex<double>;
  // A zero divisor: 0/0 in both parts.
  const C byZero = single<double>("tarsel.divide", ScalarType::cfloat64, C(1, 1), C(0, 0));
  EXPECT_TRUE(std::isnan(byZero.realPart));
  EXPECT_TRUE(std::isnan(byZero.imaginaryPart));
  // Nothing is scaled: c·c overflows, so the real part is inf/inf.
  const C huge = single<double>("tarsel.divide", ScalarType::cfloat64, C(1e200, 0), C(1e200, 0));
  EXPECT_TRUE(std::isnan(huge.realPart));
  EXPECT_EQ(huge.imaginaryPart, 0.0);
}

TEST(BroadcastBinaryComplex, HalfPartsRoundEveryOperation) {
  // a = 1 + 3·2^-10: a·a = 1 + 6·2^-10 + 9·2^-20 rounds to 1 + 6·2^-10 before
  // 1·1 is subtracted, so the real part of (a + i)(a + i) is 6·2^-10 exactly
  // (without the rounding it would be 6·2^-10 + 2^-17).
  using C = Complex<_Float16>;
  const _Float16 a = _Float16(1.0f + 3.0f / 1024.0f);
  const C product = single<_Float16>("tarsel.mul", ScalarType::cfloat16, C(a, _Float16(1)), C(a, _Float16(1)));
  EXPECT_EQ(float(product.realPart), 6.0f / 1024.0f);
  EXPECT_EQ(float(product.imaginaryPart), 2.0f + 6.0f / 1024.0f);
  // A product past 65504 becomes infinity.
  const C big = single<_Float16>("tarsel.mul", ScalarType::cfloat16, C(_Float16(300), _Float16(0)),
                                 C(_Float16(300), _Float16(0)));
  EXPECT_TRUE(std::isinf(float(big.realPart)));
}

TEST(BroadcastBinaryComplex, TheFirstInputIsTheLeftOperandWhenStretched) {
  // [2, 1] − [3]: element (i, j) is first[i] − second[j].
  using C = Complex<double>;
  const C first[] = {C(10, 1), C(20, 2)};
  const C second[] = {C(1, 0), C(2, 0), C(3, 0)};
  Bytes a(sizeof(first)), b(sizeof(second)), out(6 * sizeof(C));
  std::memcpy(a.data(), first, sizeof(first));
  std::memcpy(b.data(), second, sizeof(second));
  run("tarsel.sub", {arrayOver(a, ScalarType::cfloat64, {2, 1}), arrayOver(b, ScalarType::cfloat64, {3})},
      arrayOver(out, ScalarType::cfloat64, {2, 3}));
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) {
      C value;
      std::memcpy(&value, out.data() + (i * 3 + j) * sizeof(C), sizeof(C));
      EXPECT_EQ(value.realPart, first[i].realPart - second[j].realPart);
      EXPECT_EQ(value.imaginaryPart, first[i].imaginaryPart);
    }
}

/// Every layout gives the bits of a one-element call of the same pair.
template <class C> void checkLayoutsAgainstSingleCalls(ScalarType type) {
  for (const char *op : {"tarsel.add", "tarsel.sub", "tarsel.mul", "tarsel.divide"})
    checkEveryLayout<C>(op, type, [&](C x, C y) { return single<typename C::Part>(op, type, x, y); });
}

TEST(BroadcastBinaryComplex, EveryLayoutGivesTheBitsOfOneElementCalls) {
  checkLayoutsAgainstSingleCalls<Complex<_Float16>>(ScalarType::cfloat16);
  checkLayoutsAgainstSingleCalls<Complex<float>>(ScalarType::cfloat32);
  checkLayoutsAgainstSingleCalls<Complex<double>>(ScalarType::cfloat64);
}

} // namespace
