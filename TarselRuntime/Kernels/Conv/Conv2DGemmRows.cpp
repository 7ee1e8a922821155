#include "TarselRuntime/Kernels/Conv/Conv2DGemmRows.h"

#include <cstring>

// The helpers below pass 256-bit vectors by value; they are always inlined,
// so no call crosses the baseline and the AVX2 variant with a vector
// argument and the ABI note does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace TarselRuntime::Conv {

namespace {

template <class V, class W> __attribute__((always_inline)) inline V loadVector(const W *at) {
  V value;
  std::memcpy(&value, at, sizeof(V));
  return value;
}

template <class V, class W> __attribute__((always_inline)) inline void storeVector(W *at, V value) { std::memcpy(at, &value, sizeof(V)); }

/// Every lane set to `value`: x − (+0) is x for every x, −0 and NaN
/// included.
template <class V, class W> __attribute__((always_inline)) inline V splat(W value) { return value - V{}; }

/// The real rows, positions in vectors V of W lanes with a scalar tail. A
/// single row takes two vectors per step.
template <class W, class V>
__attribute__((always_inline)) inline void realRows(const W *panel, const W *column, W *tile, int64_t mg,
                                                    int64_t kLength, int64_t nt) {
  constexpr int64_t lanes = int64_t(sizeof(V) / sizeof(W));
  int64_t m = 0;
  for (; m + 4 <= mg; m += 4) {
    W *o0 = tile + m * nt, *o1 = o0 + nt, *o2 = o1 + nt, *o3 = o2 + nt;
    const W *p = panel + m * kLength;
    for (int64_t k = 0; k < kLength; ++k) {
      const W a0 = p[k], a1 = p[kLength + k], a2 = p[2 * kLength + k], a3 = p[3 * kLength + k];
      const V v0 = splat<V>(a0), v1 = splat<V>(a1), v2 = splat<V>(a2), v3 = splat<V>(a3);
      const W *col = column + k * nt;
      int64_t i = 0;
      for (; i + lanes <= nt; i += lanes) {
        const V c = loadVector<V>(col + i);
        storeVector(o0 + i, loadVector<V>(o0 + i) + v0 * c);
        storeVector(o1 + i, loadVector<V>(o1 + i) + v1 * c);
        storeVector(o2 + i, loadVector<V>(o2 + i) + v2 * c);
        storeVector(o3 + i, loadVector<V>(o3 + i) + v3 * c);
      }
      for (; i < nt; ++i) {
        const W c = col[i];
        o0[i] = o0[i] + a0 * c;
        o1[i] = o1[i] + a1 * c;
        o2[i] = o2[i] + a2 * c;
        o3[i] = o3[i] + a3 * c;
      }
    }
  }
  for (; m < mg; ++m) {
    W *o = tile + m * nt;
    const W *p = panel + m * kLength;
    for (int64_t k = 0; k < kLength; ++k) {
      const W a = p[k];
      const V v = splat<V>(a);
      const W *col = column + k * nt;
      int64_t i = 0;
      for (; i + 2 * lanes <= nt; i += 2 * lanes) {
        storeVector(o + i, loadVector<V>(o + i) + v * loadVector<V>(col + i));
        storeVector(o + i + lanes, loadVector<V>(o + i + lanes) + v * loadVector<V>(col + i + lanes));
      }
      for (; i < nt; ++i)
        o[i] = o[i] + a * col[i];
    }
  }
}

using FloatVector = float __attribute__((vector_size(32)));
using DoubleVector = double __attribute__((vector_size(32)));

} // namespace

// Compiled for AVX2 and for the baseline; the processor picks one at load
// time. Neither variant contracts multiplies and adds (-ffp-contract=off),
// so both give the same bits.
__attribute__((target_clones("avx2", "default"))) void gemmRows(const float *panel, const float *column,
                                                                 float *tile, int64_t mg, int64_t kLength,
                                                                 int64_t nt) {
  realRows<float, FloatVector>(panel, column, tile, mg, kLength, nt);
}

__attribute__((target_clones("avx2", "default"))) void gemmRows(const double *panel, const double *column,
                                                                 double *tile, int64_t mg, int64_t kLength,
                                                                 int64_t nt) {
  realRows<double, DoubleVector>(panel, column, tile, mg, kLength, nt);
}

void gemmRows(const TarselNumerics::Complex<float> *panel, const TarselNumerics::Complex<float> *column,
              TarselNumerics::Complex<float> *tile, int64_t mg, int64_t kLength, int64_t nt) {
  using TarselNumerics::Convolution::multiplyAdd;
  int64_t m = 0;
  for (; m + 4 <= mg; m += 4) {
    auto *o0 = tile + m * nt, *o1 = o0 + nt, *o2 = o1 + nt, *o3 = o2 + nt;
    const auto *p = panel + m * kLength;
    for (int64_t k = 0; k < kLength; ++k) {
      const auto a0 = p[k], a1 = p[kLength + k], a2 = p[2 * kLength + k], a3 = p[3 * kLength + k];
      const auto *col = column + k * nt;
      for (int64_t i = 0; i < nt; ++i) {
        o0[i] = multiplyAdd(o0[i], a0, col[i]);
        o1[i] = multiplyAdd(o1[i], a1, col[i]);
        o2[i] = multiplyAdd(o2[i], a2, col[i]);
        o3[i] = multiplyAdd(o3[i], a3, col[i]);
      }
    }
  }
  for (; m < mg; ++m) {
    auto *o = tile + m * nt;
    const auto *p = panel + m * kLength;
    for (int64_t k = 0; k < kLength; ++k) {
      const auto *col = column + k * nt;
      for (int64_t i = 0; i < nt; ++i)
        o[i] = multiplyAdd(o[i], p[k], col[i]);
    }
  }
}

} // namespace TarselRuntime::Conv
