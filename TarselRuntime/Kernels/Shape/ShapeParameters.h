#pragma once
// Reading the integer entries of a parameter array (a requested shape, a
// fill shape) that a program passes to a shape kernel.

#include "TarselRuntime/Arrays/NDArrayRawView.h"

#include <cstdint>
#include <vector>

namespace TarselRuntime::Shape {

/// Whether `readIntegerEntries` reads this scalar type: int16 and int32
/// (sign-extended), uint16 and uint32 (zero-extended).
bool isShapeEntryType(ScalarType type);

/// The first `count` elements of `parameter` in row-major order, read
/// through its strides and interleave and widened to signed 64-bit
/// integers. The scalar type must be one isShapeEntryType accepts and
/// `count` at most the element count; TarselError otherwise.
std::vector<int64_t> readIntegerEntries(const NDArrayRawView &parameter, int64_t count);

} // namespace TarselRuntime::Shape
