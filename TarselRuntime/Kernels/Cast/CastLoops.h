#pragma once
// The element loops of the cast kernel: one loop per supported pair of
// scalar types, generated from the element rules of TarselNumerics/
// CastRules.h. A loop converts `count` elements of dense storage: element i
// of the source at byte i × (source bytes), or at bit i × w for packed
// sub-byte types (least significant bits first), into element i of the
// destination, laid out the same way. Packed destinations keep the bits of
// the bytes they share with elements past the end.

#include "TarselNumerics/ScalarType.h"

#include <cstddef>
#include <cstdint>

namespace TarselRuntime::Cast {

using ScalarType = TarselNumerics::ScalarType;

/// Converts `count` elements from `source` into `destination`. The pointers
/// must be aligned for their element types; the loop runs forward, so
/// overlapping storage converts correctly only when no element is
/// overwritten before it is read.
using CastLoop = void (*)(const std::byte *source, std::byte *destination, int64_t count);

/// The loop of a pair; null when the cast does not convert `source` into
/// `destination`.
CastLoop castLoop(ScalarType source, ScalarType destination) noexcept;

} // namespace TarselRuntime::Cast
