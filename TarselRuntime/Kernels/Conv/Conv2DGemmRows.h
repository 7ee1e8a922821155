#pragma once
// The multiply of the 2-D convolution's GEMM: tile[m][i] += panel[m][k] ·
// column[k][i] for k = 0 … K−1 in order, the output channels taken in
// blocks of four rows (four panel values held while a column row is swept)
// and the rest one row at a time, the positions swept with unit stride in
// vectors: each lane does exactly the scalar step (product rounded, then
// sum rounded; no fused multiply-add), so vector width changes no bit.

#include "TarselNumerics/ConvolutionRules.h"

#include <cstdint>
#include <type_traits>

namespace TarselRuntime::Conv {

/// tile (mg rows of nt) += panel (mg rows of kLength) × column (kLength
/// rows of nt), for float and double working types.
void gemmRows(const float *panel, const float *column, float *tile, int64_t mg, int64_t kLength, int64_t nt);
void gemmRows(const double *panel, const double *column, double *tile, int64_t mg, int64_t kLength, int64_t nt);
/// The same for the complex working type, one element at a time.
void gemmRows(const TarselNumerics::Complex<float> *panel, const TarselNumerics::Complex<float> *column,
              TarselNumerics::Complex<float> *tile, int64_t mg, int64_t kLength, int64_t nt);

} // namespace TarselRuntime::Conv
