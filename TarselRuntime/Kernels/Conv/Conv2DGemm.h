#pragma once
// The 2-D convolution as matrix products: per group, the group's weights are
// packed once into a panel (one row of K = Cg·KH·KW working-type values per
// output channel), and the output positions of each batch entry are taken
// in tiles of up to 1024: the tile's input taps are gathered into a column
// buffer (row k = (c, kh, kw) holds the tap of every position, zero where
// it falls into the padding), multiplied with the panel, and the tile is
// narrowed into the output. Each output element is the sum from +0, in
// increasing k, of its products, each product and sum rounded to the
// working type of TarselNumerics/ConvolutionRules.h: the same sum as the
// direct loops, except that cfloat16 is rounded once at the end and that a
// padded tap enters as a zero product (a non-finite weight over the padding
// gives NaN). Three scratch buffers per call; no threads.

#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernels/Conv/Conv2DParameters.h"

namespace TarselRuntime::Conv {

/// Positions per tile.
inline constexpr int64_t conv2dTileLength = 1024;

/// Computes the whole output. Refuses a non-floating scalar type
/// (unsupportedType) before anything is written; relies on conv2dEntry for
/// everything else: rank-4 arrays of one scalar type with plain interleave,
/// positive strides and dilations and group count, C and Cout divisible by
/// the group count, weight dimension 1 equal to C / groupCount, output
/// [N, Cout, OH, OW].
void conv2dGEMM(const NDArrayRawView &input, const NDArrayRawView &weight, const Conv2DParameters &parameters,
                const NDArrayMutableRawView &output);

} // namespace TarselRuntime::Conv
