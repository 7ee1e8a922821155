#pragma once
// A small integer array read as one flat run of 32-bit or 16-bit units
// straight from its storage, for callers that need the run itself rather
// than its values (the array kernels read their parameters through
// ParameterLists.h, which follows any layout).

#include "TarselRuntime/Arrays/NDArrayUnownedView.h"

#include <cstdint>
#include <optional>
#include <span>

namespace TarselRuntime::Layout {

/// The whole units that a dense view's elements fill, from its first
/// element: ceil(count × bits / 8) bytes divided by the unit size (a
/// trailing partial unit is not counted). None when the view is not dense
/// row-major with interleave 1, or its first element is not aligned for
/// the unit. A view with an extent of 0 gives an empty run.
std::optional<std::span<const uint32_t>> contiguousWordSpan(const NDArrayUnownedView &view);
std::optional<std::span<const uint16_t>> contiguousHalfWordSpan(const NDArrayUnownedView &view);

} // namespace TarselRuntime::Layout
