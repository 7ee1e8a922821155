#pragma once
// The scalar-type dispatch of "tarsel.where": a table of 35 loops indexed by
// the values' scalar type, one for every type. Output element i (in the
// output's row-major order) becomes, bit for bit, element i of the true
// values where condition element i is non-zero and element i of the false
// values otherwise, each array walked in its own row-major order through its
// strides and interleave.
//
// Whole-byte types share one loop per element width (1, 2, 4, 8, 16 bytes),
// handed the element-type check of the values' type; the sub-byte integers
// and float4e2m1fn (stored four bits per element) share the packed loop,
// which leaves the neighbouring bits of the output's bytes as they were.
// The condition is bool or uint8, one byte per element, or uint1 … uint7
// read packed.
//
// Before anything is written each loop checks the condition's type, the
// values' and the output's element type (the output must have the values'
// scalar type), and that the condition and both value arrays hold at least
// as many elements as the output; surplus elements are ignored. Every
// refusal is a KernelError (invalidParameters) naming "tarsel.where".

#include "TarselRuntime/Arrays/NDArrayRawView.h"

namespace TarselRuntime::Compare {

inline constexpr std::string_view whereName = "tarsel.where";

/// Selects into `output` by `condition` from `trueValues` and `falseValues`,
/// whose scalar type is `scalarType`.
void dispatchWhere(const NDArrayRawView &condition, const NDArrayRawView &trueValues,
                   const NDArrayRawView &falseValues, const NDArrayMutableRawView &output, ScalarType scalarType);

} // namespace TarselRuntime::Compare
