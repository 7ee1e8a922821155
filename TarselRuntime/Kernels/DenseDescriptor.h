#pragma once
// The array type kernels give their outputs: the plain dense layout, without
// alignments, interleave 1 in every dimension and the identity ordering.

#include "TarselRuntime/Arrays/NDArrayDescriptor.h"

#include <cstdint>
#include <vector>

namespace TarselRuntime {

/// The dense descriptor of `scalarType` and `shape` (entries of -1 stay
/// dynamic). Refuses, with TarselError, what every descriptor refuses.
inline NDArrayDescriptor denseArrayDescriptor(ScalarType scalarType, std::vector<int64_t> shape) {
  const std::size_t rank = shape.size();
  return NDArrayDescriptor(scalarType, std::move(shape), {}, std::vector<int64_t>(rank, 1), identityOrdering(rank));
}

} // namespace TarselRuntime
