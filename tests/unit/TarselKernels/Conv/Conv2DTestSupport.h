#pragma once
// Test arrays for the 2-D convolution in dense and strided layouts, filled
// with pseudo-random values of each element type, and a plain loop written
// here from the definition (each output element summed from +0 over input
// channel, kernel row, kernel column, skipping padded taps, products and
// sums rounded to the working type, narrowed once) to compare the kernel's
// paths with bit for bit.

#include "TarselNumerics/BFloat16.h"
#include "TarselNumerics/Complex.h"
#include "TarselNumerics/Float8.h"
#include "TarselNumerics/HalfConversion.h"
#include "TarselNumerics/ScalarType.h"
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernels/Conv/Conv2DParameters.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace ConvTests {

using TarselNumerics::BFloat16;
using TarselNumerics::Complex;
using TarselNumerics::ScalarType;
using TarselRuntime::Conv::Conv2DParameters;

template <class E> constexpr bool isComplex = !std::is_same_v<E, Complex<_Float16>> ? std::is_same_v<E, Complex<float>> : true;

/// Physical layouts of a rank-4 test array [d0, d1, d2, d3].
enum class Layout {
  dense,
  /// Rows two elements longer, the view starting one element in.
  paddedRows,
  /// Dimension 1 innermost in memory: [d0, d2, d3, d1] stored densely.
  channelsLast,
};

/// A rank-4 array of E: its bytes, view geometry and its values in
/// row-major order of the logical shape.
template <class E> struct TestArray {
  std::vector<int64_t> shape, strides;
  int64_t byteOffset = 0;
  std::vector<std::byte> bytes;

  TestArray(std::vector<int64_t> logicalShape, Layout layout) : shape(std::move(logicalShape)) {
    const int64_t d0 = shape[0], d1 = shape[1], d2 = shape[2], d3 = shape[3];
    int64_t elements = d0 * d1 * d2 * d3;
    switch (layout) {
    case Layout::dense:
      strides = {d1 * d2 * d3, d2 * d3, d3, 1};
      break;
    case Layout::paddedRows:
      strides = {d1 * d2 * (d3 + 2), d2 * (d3 + 2), d3 + 2, 1};
      elements = d0 * d1 * d2 * (d3 + 2) + 2;
      byteOffset = int64_t(sizeof(E));
      break;
    case Layout::channelsLast:
      strides = {d2 * d3 * d1, 1, d3 * d1, d1};
      break;
    }
    bytes.assign(std::size_t(elements) * sizeof(E), std::byte{0x5A});
  }

  int64_t offsetOf(int64_t i0, int64_t i1, int64_t i2, int64_t i3) const {
    return byteOffset + (i0 * strides[0] + i1 * strides[1] + i2 * strides[2] + i3 * strides[3]) * int64_t(sizeof(E));
  }
  E at(int64_t i0, int64_t i1, int64_t i2, int64_t i3) const {
    E value;
    std::memcpy(&value, bytes.data() + offsetOf(i0, i1, i2, i3), sizeof(E));
    return value;
  }
  void set(int64_t i0, int64_t i1, int64_t i2, int64_t i3, E value) {
    std::memcpy(bytes.data() + offsetOf(i0, i1, i2, i3), &value, sizeof(E));
  }
  template <class F> void forEachIndex(F &&f) const {
    for (int64_t a = 0; a < shape[0]; ++a)
      for (int64_t b = 0; b < shape[1]; ++b)
        for (int64_t c = 0; c < shape[2]; ++c)
          for (int64_t d = 0; d < shape[3]; ++d)
            f(a, b, c, d);
  }
  /// Every element set from uniform values in [-2, 2) converted to E.
  void fillRandom(unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-2.0f, 2.0f);
    forEachIndex([&](int64_t a, int64_t b, int64_t c, int64_t d) {
      if constexpr (isComplex<E>) {
        using P = typename E::Part;
        const float re = uniform(random), im = uniform(random);
        set(a, b, c, d, E(P(re), P(im)));
      } else {
        set(a, b, c, d, E(uniform(random)));
      }
    });
  }
  /// The bit patterns of the elements in row-major order.
  std::vector<std::vector<std::byte>> elementBits() const {
    std::vector<std::vector<std::byte>> out;
    forEachIndex([&](int64_t a, int64_t b, int64_t c, int64_t d) {
      const std::byte *at = bytes.data() + offsetOf(a, b, c, d);
      out.emplace_back(at, at + sizeof(E));
    });
    return out;
  }
  TarselRuntime::NDArrayRawView view(ScalarType type) const {
    return TarselRuntime::NDArrayRawView(bytes, byteOffset, type, shape, strides);
  }
  TarselRuntime::NDArrayMutableRawView mutableView(ScalarType type) {
    return TarselRuntime::NDArrayMutableRawView(bytes, byteOffset, type, shape, strides);
  }
};

/// The working-type arithmetic of the plain loop, written from the
/// definition with the number types' own conversions.
template <class E> struct Naive {
  static float widen(E value) { return static_cast<float>(value); }
  static E narrow(float value) { return E(value); }
  using Work = float;
};
template <> struct Naive<float> {
  static double widen(float value) { return value; }
  static float narrow(double value) { return float(value); }
  using Work = double;
};
template <> struct Naive<double> {
  static double widen(double value) { return value; }
  static double narrow(double value) { return value; }
  using Work = double;
};
template <> struct Naive<_Float16> {
  static float widen(_Float16 value) { return value; }
  static _Float16 narrow(float value) { return TarselNumerics::floatToHalf(value); }
  using Work = float;
};

/// How the plain loop treats cfloat16: rounding every operation to half
/// (the direct loops) or working in single precision and rounding at the
/// end (the matrix products).
enum class HalfComplex { roundEachStep, roundOnce };

/// The convolution of `input` and `weight` into `output` (whose shape
/// gives the output extents) by the plain loop.
template <class E>
void naiveConv2D(const TestArray<E> &input, const TestArray<E> &weight, const Conv2DParameters &p,
                 TestArray<E> &output, HalfComplex halfComplex = HalfComplex::roundEachStep) {
  const int64_t H = input.shape[2], W = input.shape[3], KH = weight.shape[2], KW = weight.shape[3];
  const int64_t Cg = input.shape[1] / p.groupCount, Mg = weight.shape[0] / p.groupCount;
  output.forEachIndex([&](int64_t n, int64_t o, int64_t y, int64_t x) {
    const int64_t g = o / Mg;
    auto taps = [&](auto &&step) {
      for (int64_t c = 0; c < Cg; ++c)
        for (int64_t ky = 0; ky < KH; ++ky) {
          const int64_t r = y * p.strideH - p.padH + ky * p.dilationH;
          if (r < 0 || r >= H)
            continue;
          for (int64_t kx = 0; kx < KW; ++kx) {
            const int64_t s = x * p.strideW - p.padW + kx * p.dilationW;
            if (s >= 0 && s < W)
              step(input.at(n, g * Cg + c, r, s), weight.at(o, c, ky, kx));
          }
        }
    };
    if constexpr (std::is_same_v<E, Complex<_Float16>>) {
      if (halfComplex == HalfComplex::roundEachStep) {
        auto h = [](float v) { return TarselNumerics::floatToHalf(v); };
        _Float16 re = 0, im = 0;
        taps([&](E a, E b) {
          const _Float16 pr = h(float(h(float(a.realPart) * float(b.realPart))) -
                                float(h(float(a.imaginaryPart) * float(b.imaginaryPart))));
          const _Float16 pi = h(float(h(float(a.realPart) * float(b.imaginaryPart))) +
                                float(h(float(a.imaginaryPart) * float(b.realPart))));
          re = h(float(re) + float(pr));
          im = h(float(im) + float(pi));
        });
        output.set(n, o, y, x, E(re, im));
      } else {
        float re = 0, im = 0;
        taps([&](E a, E b) {
          const float ar = a.realPart, ai = a.imaginaryPart, br = b.realPart, bi = b.imaginaryPart;
          const float pr = ar * br - ai * bi, pi = ar * bi + ai * br;
          re = re + pr;
          im = im + pi;
        });
        output.set(n, o, y, x, E(TarselNumerics::floatToHalf(re), TarselNumerics::floatToHalf(im)));
      }
    } else if constexpr (std::is_same_v<E, Complex<float>>) {
      float re = 0, im = 0;
      taps([&](E a, E b) {
        const float pr = a.realPart * b.realPart - a.imaginaryPart * b.imaginaryPart;
        const float pi = a.realPart * b.imaginaryPart + a.imaginaryPart * b.realPart;
        re = re + pr;
        im = im + pi;
      });
      output.set(n, o, y, x, E(re, im));
    } else {
      typename Naive<E>::Work sum = 0;
      taps([&](E a, E b) {
        const auto product = Naive<E>::widen(a) * Naive<E>::widen(b);
        sum = sum + product;
      });
      output.set(n, o, y, x, Naive<E>::narrow(sum));
    }
  });
}

} // namespace ConvTests
