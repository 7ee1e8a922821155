#pragma once
// Dense runs of elements for kernels whose loops read or write one gap-free
// run: an array's own bytes when it is dense, else a scratch block that
// copyElements fills from (or empties into) the array, pairing elements in
// row-major order. Packed sub-byte elements stay packed.

#include "TarselRuntime/Arrays/NDArrayRawView.h"

#include <cstddef>
#include <cstdint>
#include <optional>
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

/// `view` with every interleave factor 1: the view itself, or a dense view
/// of its shape over a copy of its elements, which `copy` then holds.
NDArrayUnownedView withTrivialInterleave(const NDArrayRawView &view, std::optional<DenseRun> &copy);

/// The elements of a view of a sub-byte type unpacked, one uint8 per
/// element, densely in the view's shape (held by `copy`), so that they can
/// be addressed at any element offset; any other view as it is.
NDArrayUnownedView unpackedIfSubByte(const NDArrayRawView &view, std::optional<DenseRun> &copy);

/// copyElements from `source` into `destination`, through a dense copy of
/// the source when the two share bytes, so that no element is overwritten
/// before it is read.
void copyElementsSafely(const NDArrayMutableRawView &destination, const NDArrayUnownedView &source);

} // namespace TarselRuntime
