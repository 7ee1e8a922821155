#pragma once
// Dense runs of elements for kernels whose loops read or write one gap-free
// run: an array's own bytes when it is dense, else a scratch block that
// copyElements fills from (or empties into) the array, pairing elements in
// row-major order. Packed sub-byte elements stay packed.

#include "TarselRuntime/Arrays/NDArrayRawView.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TarselRuntime {

class DenseRun {
public:
  /// The elements of `view` in row-major order: the view's own bytes when
  /// it is dense, else a copy.
  static DenseRun of(const NDArrayRawView &view);
  /// An uninitialised scratch run of `count` elements of `type`.
  static DenseRun scratch(ScalarType type, int64_t count);

  DenseRun(DenseRun &&) = default;
  DenseRun(const DenseRun &) = delete;
  DenseRun &operator=(const DenseRun &) = delete;

  std::byte *data() const { return start_; }
  /// A rank-1 view of the run.
  NDArrayMutableRawView view() const;

private:
  DenseRun(ScalarType type, int64_t count) : type_(type), count_(count) {}
  int64_t byteCount() const;
  void allocate();

  ScalarType type_;
  int64_t count_;
  std::vector<std::byte> scratch_;
  std::byte *start_ = nullptr;
};

/// Whether the bytes two views cover share any byte (views without elements
/// or storage share none).
bool viewsOverlap(const NDArrayUnownedView &a, const NDArrayUnownedView &b);

} // namespace TarselRuntime
