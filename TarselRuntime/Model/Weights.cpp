#include "TarselRuntime/Model/Weights.h"

#include "TarselRuntime/Arrays/LayoutIndexing.h"
#include "TarselRuntime/Arrays/NDArrayLayout.h"
#include "TarselRuntime/Arrays/NDArrayStorage.h"
#include "TarselRuntime/Arrays/SharedBytes.h"
#include "TarselRuntime/Arrays/SharedMutableBytes.h"
#include "TarselRuntime/Support/TarselError.h"

#include <string>
#include <utility>

namespace TarselRuntime {

NDArray loadWeights(const Zulk::Program &program, const NDArrayDescriptor &descriptor,
                    int64_t segmentIndex, int64_t offset) {
  if (descriptor.hasDynamicShape())
    throw TarselError::invalidValue(
        "NDArray requirements must be fully resolved (no dynamic dimensions) to load weights");

  const NDArrayLayout layout(descriptor);
  if (!layout.hasTrivialInterleave() || !isContiguousLayout(layout.shape(), layout.strides()))
    throw TarselError::invalidValue(
        "NDArray requirements must be contiguous for direct weight loading");

  const int64_t byteCount = descriptor.minimumByteCount();

  const auto segmentCount = static_cast<int64_t>(program.dataSegmentCount());
  if (segmentIndex < 0 || segmentIndex >= segmentCount)
    throw TarselError::invalidValue("Segment index (" + std::to_string(segmentIndex) +
                                    ") is out of bounds. Valid range is 0..<" +
                                    std::to_string(segmentCount));

  const SharedBytes segment = program.dataSegment(segmentIndex);
  // offset + byteCount is compared without forming the sum, which could
  // overflow for an offset from outside.
  if (offset < 0 || offset > segment.count() || byteCount > segment.count() - offset)
    throw TarselError::invalidValue("Offset (" + std::to_string(offset) + ") and required size (" +
                                    std::to_string(byteCount) +
                                    " bytes) exceed data segment bounds (" +
                                    std::to_string(segment.count()) + " bytes)");

  // The storage's bytes are the slice itself; releasing them does nothing
  // but drop the slice, which holds the program's mapping.
  return NDArray(layout, NDArraySharedStorage::readOnly(segment.slice(offset, offset + byteCount)));
}

} // namespace TarselRuntime
