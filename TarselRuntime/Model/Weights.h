#pragma once
// Constant weights read straight out of a loaded program: an array over a
// byte range of one of the program's data segments, without copying.

#include "TarselRuntime/Arrays/NDArray.h"
#include "TarselRuntime/Arrays/NDArrayDescriptor.h"
#include "TarselRuntime/Program/ZulkProgram.h"

#include <cstdint>

namespace TarselRuntime {

/// An array with the default layout of `descriptor` over the bytes of data
/// segment `segmentIndex` that start `offset` bytes into the segment. The
/// array keeps the program's mapping alive. Its storage is read-only: the
/// first write through the array copies the bytes, so the mapping itself is
/// never written.
///
/// Refuses with TarselError (invalidValue) a descriptor with a dynamic
/// extent or whose default layout is not contiguous, a segment index outside
/// the program's segments, and a byte range that does not lie inside the
/// segment. Nothing is allocated before the checks pass.
NDArray loadWeights(const Zulk::Program &program, const NDArrayDescriptor &descriptor,
                    int64_t segmentIndex, int64_t offset);

} // namespace TarselRuntime
