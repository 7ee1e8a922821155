#pragma once
// The runtime's sparse array: a dense shape of which only some positions hold
// values. It is stored as two shared arrays: `values`, the stored elements
// one after another (rank 1), and `bitmask`, one packed uint1 bit per
// position of the dense shape marking which positions are present.
// SharedMaskedTensorRequirements is its type: the two descriptors before any
// storage exists.

#include "TarselRuntime/Arrays/NDArrayDescriptor.h"
#include "TarselRuntime/Arrays/SharedNDArray.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace TarselRuntime {

struct SharedMaskedTensorRequirements {
  /// The bitmask array: uint1, the dense shape.
  NDArrayDescriptor bitmaskRequirements;
  /// The values array: the element type, shape [count of stored values].
  NDArrayDescriptor valueRequirements;

  SharedMaskedTensorRequirements(NDArrayDescriptor valueRequirements,
                                 NDArrayDescriptor bitmaskRequirements)
      : bitmaskRequirements(std::move(bitmaskRequirements)),
        valueRequirements(std::move(valueRequirements)) {}

  /// Neither shape has a dynamic extent and the values have a dimension.
  bool isResolved() const;
  /// The first extent of the values; none when their shape is empty or has
  /// a dynamic extent anywhere.
  std::optional<int64_t> nonZeroCount() const;
  /// The element type of the masked tensor.
  ScalarType scalarType() const { return valueRequirements.scalarType(); }
  /// The dense shape.
  const std::vector<int64_t> &shape() const { return bitmaskRequirements.shape(); }
  int64_t rank() const { return bitmaskRequirements.rank(); }
  /// rank + 1 entries, all 1 (computed from the rank).
  std::vector<int64_t> alignments() const {
    return std::vector<int64_t>(static_cast<std::size_t>(rank()) + 1, 1);
  }
  /// rank entries, all 1 (computed from the rank).
  std::vector<int64_t> interleave() const {
    return std::vector<int64_t>(static_cast<std::size_t>(rank()), 1);
  }

  friend bool operator==(const SharedMaskedTensorRequirements &,
                         const SharedMaskedTensorRequirements &) = default;
};

struct SharedMaskedTensor {
  /// The stored elements, rank 1.
  SharedNDArray values;
  /// One uint1 per position of the dense shape.
  SharedNDArray bitmask;

  /// The read-only pair of views.
  struct RawView {
    NDArrayRawView _values;
    NDArrayRawView _bitmask;
  };

  /// The writable pair of views. Each refers to its array's box without
  /// retaining it: the pair must not outlive the tensor it was made for.
  struct MutableRawView {
    NDArrayUnownedView valuesRef;
    NDArrayUnownedView bitmaskRef;

    /// Views over two shared arrays; `anchor` only ties the lifetime.
    static MutableRawView copying(const SharedMaskedTensor &anchor, const SharedNDArray &values,
                                  const SharedNDArray &bitmask) {
      return MutableRawView{values.unownedView(), bitmask.unownedView()};
    }
  };

  SharedMaskedTensor(SharedNDArray values, SharedNDArray bitmask)
      : values(std::move(values)), bitmask(std::move(bitmask)) {}
  /// Allocates both arrays, each in its own fresh block at offset 0, for
  /// resolved requirements whose layouts are dense with trivial interleave
  /// and ordering, values of rank 1 and a uint1 bitmask.
  explicit SharedMaskedTensor(const SharedMaskedTensorRequirements &requirements);

  /// The number of stored elements: the first extent of `values`.
  int64_t nonZeroCount() const;
  ScalarType scalarType() const { return values.scalarType(); }
  /// The dense shape.
  std::vector<int64_t> shape() const { return bitmask.shape().toVector(); }
  int64_t rank() const { return bitmask.rank(); }
  /// The descriptors of both arrays (no alignments).
  SharedMaskedTensorRequirements requirements() const;

  RawView rawView() const { return RawView{values.rawView(), bitmask.rawView()}; }
  MutableRawView mutableRawView() const { return MutableRawView::copying(*this, values, bitmask); }
};

} // namespace TarselRuntime
