#include "TarselNumerics/Complex.h"

#include "TarselNumerics/BFloat16.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

using TarselNumerics::BFloat16;
using TarselNumerics::Complex;

// The part type wrapped in a class: the test framework names type parameters
// through run-time type information, which _Float16 lacks in this library.
template <class P>
struct PartType {
  using type = P;
};

template <class Part>
class ComplexLayout : public ::testing::Test {};
using Parts = ::testing::Types<PartType<_Float16>, PartType<float>, PartType<double>>;
TYPED_TEST_SUITE(ComplexLayout, Parts);

TYPED_TEST(ComplexLayout, RealPartIsFollowedByTheImaginaryPart) {
  using Part = typename TypeParam::type;
  using C = Complex<Part>;
  static_assert(TarselNumerics::ComplexBinaryFloatingPoint<C>);
  EXPECT_EQ(sizeof(C), 2 * sizeof(Part));
  EXPECT_EQ(alignof(C), alignof(Part));
  EXPECT_EQ(offsetof(C, realPart), 0u);
  EXPECT_EQ(offsetof(C, imaginaryPart), sizeof(Part));

  // An array of parts read as an array of elements, as typed array views do.
  const Part parts[4] = {Part(1.5), Part(-2), Part(0.25), Part(8)};
  C elements[2];
  std::memcpy(elements, parts, sizeof parts);
  EXPECT_EQ(elements[0], C(Part(1.5), Part(-2)));
  EXPECT_EQ(elements[1], C(Part(0.25), Part(8)));

  elements[1].imaginaryPart = Part(-3);
  Part written[4];
  std::memcpy(written, elements, sizeof written);
  EXPECT_EQ(written[3], Part(-3));
  EXPECT_EQ(written[2], Part(0.25));
}

TEST(Complex, EqualityComparesEachPartByItsOwnRules) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Complex<float> a, b;
    bool equal;
  };
  const Case cases[] = {
      {{1, 2}, {1, 2}, true},
      {{1, 2}, {1, 3}, false},
      {{1, 2}, {0, 2}, false},
      {{0.0f, -0.0f}, {-0.0f, 0.0f}, true},
      {{nan, 0}, {nan, 0}, false},
      {{0, nan}, {0, nan}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.a.realPart << "," << c.a.imaginaryPart;
    EXPECT_EQ(c.a != c.b, !c.equal);
  }
  EXPECT_EQ(Complex<_Float16>(_Float16(0.5), _Float16(1)), Complex<_Float16>(_Float16(0.5), _Float16(1)));
  EXPECT_NE(Complex<double>(0.5, 1), Complex<double>(0.5, 1 + 1e-12));
}

TEST(Complex, AcceptsTheProjectsNarrowTypesAsParts) {
  using C = Complex<BFloat16>;
  static_assert(TarselNumerics::ComplexBinaryFloatingPoint<C>);
  EXPECT_EQ(sizeof(C), 4u);
  EXPECT_EQ(C(BFloat16(1.0f), BFloat16(0.0f)), C(BFloat16(1.0f), BFloat16(-0.0f)));
  EXPECT_NE(C(BFloat16::nan(), BFloat16(0.0f)), C(BFloat16::nan(), BFloat16(0.0f)));
}

// A part whose equality refuses to compare a poisoned value, to show which
// parts are compared.
struct GuardedPart {
  static constexpr int radix = 2;
  static constexpr int exponentBitCount = 8;
  static constexpr int significandBitCount = 23;
  float value = 0;
  bool poisoned = false;
  bool isNaN() const { return std::isnan(value); }
  friend bool operator==(const GuardedPart& a, const GuardedPart& b) {
    if (a.poisoned || b.poisoned) throw std::logic_error("compared a poisoned part");
    return a.value == b.value;
  }
};

TEST(Complex, ComparesImaginaryPartsOnlyWhenRealPartsAreEqual) {
  const GuardedPart poison{0, true};
  const Complex<GuardedPart> a{GuardedPart{1}, poison};
  const Complex<GuardedPart> b{GuardedPart{2}, poison};
  EXPECT_FALSE(a == b);
  EXPECT_THROW((void)(a == a), std::logic_error);
}

} // namespace
