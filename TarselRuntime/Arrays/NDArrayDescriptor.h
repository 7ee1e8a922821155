#pragma once
// The type of an array value: element type, shape (possibly with dynamic
// dimensions marked -1), alignments, interleave, ordering and storage kind,
// without any storage.

#include "TarselNumerics/ScalarType.h"
#include "TarselRuntime/Arrays/LayoutIndexing.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace TarselRuntime {

using ScalarType = TarselNumerics::ScalarType;
class NDArrayLayout;

class NDArrayDescriptor {
public:
  enum class StorageKind : uint32_t { bytes = 0 };

  static constexpr uint32_t serializedId(StorageKind kind) { return static_cast<uint32_t>(kind); }
  static std::optional<StorageKind> storageKindFromSerializedId(uint32_t id) {
    return id == 0 ? std::optional(StorageKind::bytes) : std::nullopt;
  }

  /// A descriptor read in place from a loaded program: pointers into memory
  /// owned by someone else.
  struct View {
    int64_t _rank = 0;
    ScalarType _scalarType = ScalarType::float32;
    const int64_t *_shape = nullptr;
    const int32_t *_alignments = nullptr;
    const int32_t *_interleave = nullptr;
    const int32_t *_ordering = nullptr;
    StorageKind _storageKind = StorageKind::bytes;
  };

  /// Validating constructor: checks the construction rules and stores the
  /// parts unchanged.
  NDArrayDescriptor(ScalarType scalarType, std::vector<int64_t> shape,
                    std::vector<int64_t> alignments, std::vector<int64_t> interleave,
                    std::vector<int64_t> ordering, StorageKind storageKind = StorageKind::bytes);
  /// No alignments, no interleave, identity ordering.
  NDArrayDescriptor(ScalarType scalarType, std::vector<int64_t> shape,
                    StorageKind storageKind = StorageKind::bytes);
  /// From a descriptor read in place from a program.
  explicit NDArrayDescriptor(const View &view);
  /// The descriptor of a concrete layout: alignments 1 followed by its strides.
  explicit NDArrayDescriptor(const NDArrayLayout &layout);

  ScalarType scalarType() const { return scalarType_; }
  const std::vector<int64_t> &shape() const { return shape_; }
  void setShape(std::vector<int64_t> shape) { shape_ = std::move(shape); }
  const std::vector<int64_t> &alignments() const { return alignments_; }
  void setAlignments(std::vector<int64_t> alignments) { alignments_ = std::move(alignments); }
  const std::vector<int64_t> &interleave() const { return interleave_; }
  const std::vector<int64_t> &ordering() const { return ordering_; }
  StorageKind storageKind() const { return storageKind_; }

  int64_t rank() const { return static_cast<int64_t>(shape_.size()); }
  /// True when any extent is -1 (only -1 marks a dynamic dimension).
  bool hasDynamicShape() const;
  /// Storage bytes an array of this descriptor needs; sub-byte types packed.
  int64_t minimumByteCount() const;
  /// Element count of the storage, alignment padding included.
  int64_t minimumElementCount() const;
  /// Strides of the default layout, in elements.
  DimensionArray preferredStrides() const;
  std::optional<InterleaveLayout> interleaveLayout() const;
  NDArrayLayout defaultLayout() const;
  /// A copy whose shape is `newShape`; fixed extents must stay the same.
  NDArrayDescriptor resolvingDynamicDimensions(std::vector<int64_t> newShape) const;

  /// Text form used in messages.
  std::string description() const;

  friend bool operator==(const NDArrayDescriptor &a, const NDArrayDescriptor &b) {
    return a.scalarType_ == b.scalarType_ && a.shape_ == b.shape_ &&
           a.alignments_ == b.alignments_ && a.interleave_ == b.interleave_ &&
           a.ordering_ == b.ordering_;
  }

private:
  void validate() const;
  PreferredStrides computePreferredStrides() const;

  ScalarType scalarType_;
  std::vector<int64_t> shape_;
  std::vector<int64_t> alignments_;
  std::vector<int64_t> interleave_;
  std::vector<int64_t> ordering_;
  StorageKind storageKind_ = StorageKind::bytes;
};

/// [0, 1, ..., rank - 1]
std::vector<int64_t> identityOrdering(std::size_t rank);

} // namespace TarselRuntime
