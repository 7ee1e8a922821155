#pragma once
// The reduction loops. Each reduces an input view (any strides, every
// interleave factor 1) over a list of axes into a dense output run of the
// reduced shape. Per output element the reduced positions are combined in
// one fixed order, row-major over the input index, so results do not
// depend on the number of worker threads.
//
// Floating-point inputs take one of two loop shapes. A dense input reduced
// over consecutive axes takes the contiguous-run loop: each output is one
// ordered pass over its elements, several outputs at a time (vectorised
// across neighbouring outputs, or interleaved chains when each output's
// elements are adjacent). Every other input takes the strided walk, which
// visits the input once and updates one accumulator per output. The two
// differ on purpose where IEEE leaves room: max and min keep the bits of
// the first NaN met on the contiguous run but give the default quiet NaN
// on the strided walk, and treat +0 and −0 as equal in opposite ways.
//
// Integer inputs take the strided walk only, with wrapping sums and
// products.

#include "TarselRuntime/Arrays/NDArrayUnownedView.h"
#include "TarselRuntime/Kernels/PositionWalk.h"
#include "TarselRuntime/Kernels/Reduce/ReductionAxes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace TarselRuntime::Reduce {

/// float16, float32, float64 and bfloat16: sum, mean and product accumulate
/// in double precision (float32, float64) or single precision (float16,
/// bfloat16) and round once; max and min compare the (exactly widened)
/// values. An input without elements gives every output element the
/// kind's identity (0, 1, −∞, +∞) and mean the default quiet NaN (0/0).
void reduceFloatingPoint(ReductionKind kind, const NDArrayUnownedView &input, std::span<const int64_t> axes,
                         std::byte *output);

/// int8 … int64, uint8 … uint64 (sum, max, min, product; signed or
/// unsigned comparison by type, wrapping arithmetic) and, for any and all,
/// bytes of bool or uint8 (non-zero is true, the results are 0 or 1).
/// Every output element starts at the kind's identity.
void reduceIntegers(ReductionKind kind, const NDArrayUnownedView &input, std::span<const int64_t> axes,
                    std::byte *output);

} // namespace TarselRuntime::Reduce
