#pragma once
// The element loops of the softmax kernel: per line along the axis, three
// passes (the running maximum, the sum of exp(x − max), then each exp(x −
// max) divided by the sum), each exponential evaluated in both of the last
// two passes. float16 and bfloat16 compute in single precision with expf,
// float32 and float64 in double precision with exp; the result is narrowed
// once, to nearest.

#include "TarselRuntime/Arrays/NDArrayRawView.h"

#include <cstdint>

namespace TarselRuntime::Softmax {

/// Runs softmax along `axis` (0 ≤ axis < rank) from `input` into `output`,
/// which have the same shape and scalar type; lines are independent and
/// may run on several workers.
using SoftmaxLoop = void (*)(const NDArrayRawView &input, const NDArrayMutableRawView &output, int64_t axis);

/// The loop of float16, float32, float64 and bfloat16; null for every
/// other scalar type.
SoftmaxLoop softmaxLoop(ScalarType type) noexcept;

} // namespace TarselRuntime::Softmax
