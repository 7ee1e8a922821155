#pragma once
// How one binding of an inference function may treat the caller's values:
// whether arrays the runtime allocates are dense, whether values that do not
// meet the function's expectations may be copied, whether absent inputs and
// outputs may be allocated, and where allocations come from.

#include "TarselRuntime/Arrays/NDArrayPool.h"

#include <memory>

namespace TarselRuntime {

struct InferenceOptions {
  /// Arrays allocated by the runtime ignore the declared alignments and are
  /// laid out densely.
  bool requireContiguousRuntimeAllocatedNDArrays = true;
  /// A value that does not meet the function's expectations is refused
  /// instead of copied.
  bool forbidImplicitCopies = false;
  /// The runtime may not allocate input or output storage on its own.
  bool forbidImplicitIOAllocations = false;
  /// Where runtime allocations are taken from; fresh storage without one.
  std::shared_ptr<NDArrayPool> ndArrayPool;
};

} // namespace TarselRuntime
