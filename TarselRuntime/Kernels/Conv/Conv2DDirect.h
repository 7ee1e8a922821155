#pragma once
// The direct nested-loop 2-D convolution: every output element is summed
// from +0 over its input channels, kernel rows and kernel columns in
// increasing order, skipping taps that fall into the padding, each product
// and sum rounded to the accumulator of TarselNumerics/ConvolutionRules.h,
// and stored once. It allocates nothing.

#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernels/Conv/Conv2DParameters.h"

namespace TarselRuntime::Conv {

/// Checks, in this order, and refuses with KernelError before anything is
/// written: one scalar type for the three arrays ("input, weight, and
/// output must have the same scalar type, got <types>"), a floating element
/// type (unsupportedType), rank 4 for each array, a group count of at least
/// 1 ("groupCount must be positive") dividing the input and output channels
/// ("channels not evenly divisible by groupCount"), a weight with at least
/// C / groupCount input channels, the output's shape and plain interleave
/// (checkConv2DOutput). Strides and dilations may be zero or negative: the
/// taps their positions give that lie outside the input are skipped.
void conv2dDirect(const NDArrayRawView &input, const NDArrayRawView &weight, const Conv2DParameters &parameters,
                  const NDArrayMutableRawView &output);

/// Refuses arrays of different scalar types ("input, weight, and output
/// must have the same scalar type, got <input>, <weight>, <output>").
void checkConv2DScalarTypes(const NDArrayRawView &input, const NDArrayRawView &weight,
                            const NDArrayMutableRawView &output);

/// Refuses ("<what> must have rank 4, got <rank>") an array of another rank.
void checkConv2DRank(const NDArrayRawView &view, const char *what);

/// Refuses an output whose batch and channel extents are not the input's N
/// and the weight's Cout or, with positive strides, whose spatial extents
/// are not those of the output formula ("Expected the output to have shape
/// <expected>, but it has shape <actual>."); operands with an interleave
/// other than 1; and positions that leave the 64-bit range.
void checkConv2DOutput(const NDArrayRawView &input, const NDArrayRawView &weight, const Conv2DParameters &parameters,
                       const NDArrayMutableRawView &output);

} // namespace TarselRuntime::Conv
