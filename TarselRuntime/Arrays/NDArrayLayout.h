#pragma once
// Where each element of an array lies in its storage: extents, strides in
// elements, interleave, dimension ordering and element type.

#include "TarselNumerics/ScalarType.h"
#include "TarselRuntime/Arrays/DimensionArray.h"
#include "TarselRuntime/Arrays/LayoutIndexing.h"

#include <cstdint>
#include <optional>
#include <span>

namespace TarselRuntime {

using ScalarType = TarselNumerics::ScalarType;
class NDArrayDescriptor;

class NDArrayLayout {
public:
  /// The default layout of a descriptor; a dynamic shape is refused.
  explicit NDArrayLayout(const NDArrayDescriptor &descriptor);
  /// A layout assembled from separate lists. Empty strides mean the dense
  /// strides, empty interleave all 1, empty ordering the identity; the
  /// counts and the divisibility rule are checked.
  NDArrayLayout(ScalarType scalarType, DimensionArray shape, DimensionArray strides = {},
                DimensionArray interleave = {}, DimensionArray ordering = {});

  const DimensionArray &shape() const { return shape_; }
  const DimensionArray &strides() const { return strides_; }
  const DimensionArray &interleave() const { return interleave_; }
  const DimensionArray &ordering() const { return ordering_; }
  ScalarType scalarType() const { return scalarType_; }

  /// Assignments store the list as given; no check is made.
  void setShape(DimensionArray shape) { shape_ = std::move(shape); }
  void setStrides(DimensionArray strides) { strides_ = std::move(strides); }
  void setScalarType(ScalarType scalarType) { scalarType_ = scalarType; }

  int64_t rank() const { return static_cast<int64_t>(shape_.size()); }
  /// Product of the extents (1 for rank 0), overflow-checked.
  int64_t scalarCount() const;
  bool hasTrivialInterleave() const;
  bool hasTrivialOrdering() const;
  std::optional<InterleaveLayout> interleaveLayout() const {
    return singleInterleavedDimension(interleave_);
  }

  /// Element offset of an index, honouring the interleave.
  int64_t elementOffset(std::span<const int64_t> index) const;
  /// The same placement without interleave.
  ShapeAndStrides expanded() const { return expandInterleave(shape_, strides_, interleave_); }
  /// Bytes of storage, from the array's first byte, that the layout reaches.
  /// Negative strides are refused.
  int64_t requiredByteCount() const;

  friend bool operator==(const NDArrayLayout &a, const NDArrayLayout &b) {
    return a.scalarType_ == b.scalarType_ && a.shape_ == b.shape_ && a.strides_ == b.strides_ &&
           a.interleave_ == b.interleave_ && a.ordering_ == b.ordering_;
  }

private:
  void checkAssembled() const;

  DimensionArray shape_;
  ScalarType scalarType_;
  DimensionArray strides_;
  DimensionArray interleave_;
  DimensionArray ordering_;
};

} // namespace TarselRuntime
