#pragma once
// The non-owning record behind every array view: where the bytes are, and
// the shape, strides (in elements), interleave factors and scalar type that
// place the elements in them. It keeps nothing alive; whoever hands out a
// view keeps the storage alive while the view is used.

#include "TarselNumerics/ScalarType.h"
#include "TarselRuntime/Arrays/DimensionArray.h"
#include "TarselRuntime/Arrays/LayoutIndexing.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace TarselRuntime {

using ScalarType = TarselNumerics::ScalarType;
class NDArrayDescriptor;
class NDArraySharedStorageBox;
class SharedNDArray;

/// A raw start address (absent for storage without bytes) and the byte
/// offset of a view's first element from it. Owns nothing.
struct NDArrayUnownedStorage {
  std::byte *baseAddress = nullptr;
  int64_t offset = 0;

  /// Base plus offset; null when the base is absent.
  std::byte *startAddress() const { return baseAddress ? baseAddress + offset : nullptr; }
};

class NDArrayUnownedView {
public:
  /// A view over `storageByteCount` bytes at `baseAddress` whose first
  /// element lies `byteOffset` bytes in, after checking that every element
  /// lies inside the storage. An empty interleave means all 1; empty strides
  /// mean the dense strides for that interleave.
  NDArrayUnownedView(std::byte *baseAddress, int64_t storageByteCount, int64_t byteOffset,
                     ScalarType scalarType, std::span<const int64_t> shape,
                     std::span<const int64_t> strides = {},
                     std::span<const int64_t> interleave = {});

  /// A view over lists that their holder has checked already (an array's
  /// own layout); nothing is checked.
  static NDArrayUnownedView unchecked(NDArrayUnownedStorage storage, ScalarType scalarType,
                                      DimensionArray shape, DimensionArray strides,
                                      DimensionArray interleave) {
    return NDArrayUnownedView(storage, scalarType, std::move(shape), std::move(strides),
                              std::move(interleave));
  }

  const NDArrayUnownedStorage &storage() const { return storage_; }
  const DimensionArray &shape() const { return shape_; }
  const DimensionArray &strides() const { return strides_; }
  const DimensionArray &interleave() const { return interleave_; }
  ScalarType scalarType() const { return scalarType_; }
  int64_t rank() const { return static_cast<int64_t>(shape_.size()); }

  /// The shared box whose storage the view covers, when one was attached;
  /// the view does not retain it.
  NDArraySharedStorageBox *multiStorageBox() const { return multiStorageBox_; }
  void setMultiStorageBox(NDArraySharedStorageBox *box) { multiStorageBox_ = box; }

  /// Storage base plus byte offset (null when the base is absent).
  std::byte *startAddress() const { return storage_.startAddress(); }
  /// Product of the extents (1 for rank 0), overflow-checked.
  int64_t scalarCount() const;
  /// Every interleave factor is 1 (an empty list counts).
  bool hasTrivialInterleave() const;
  std::optional<InterleaveLayout> interleaveLayout() const {
    return singleInterleavedDimension(interleave_);
  }
  /// Trivial interleave and dense row-major strides.
  bool isContiguous() const;
  /// When contiguous, the bytes from the start address that hold the
  /// elements ((scalarCount × bitCount + 7) / 8 of them).
  std::optional<std::span<std::byte>> contiguousElements() const;
  /// Bytes covered by the elements relative to the start address (interleave
  /// expanded; gaps between elements included). Rank 0 gives one element.
  ByteRange byteRange() const;
  /// The bytes from the start address to the end of the byte range. A view
  /// that reaches below its start (negative strides) is refused.
  std::span<std::byte> byteSpan() const;
  /// Scalar type, shape and interleave; no alignments, identity ordering.
  NDArrayDescriptor descriptor() const;
  /// A shared array over the view's memory, which stays with its owner.
  SharedNDArray takeShared() const;

private:
  NDArrayUnownedView(NDArrayUnownedStorage storage, ScalarType scalarType, DimensionArray shape,
                     DimensionArray strides, DimensionArray interleave)
      : storage_(storage), shape_(std::move(shape)), strides_(std::move(strides)),
        interleave_(std::move(interleave)), scalarType_(scalarType) {}

  NDArrayUnownedStorage storage_;
  DimensionArray shape_;
  DimensionArray strides_;
  DimensionArray interleave_;
  ScalarType scalarType_;
  NDArraySharedStorageBox *multiStorageBox_ = nullptr;
};

/// Byte range of a plain or interleaved layout (interleave expanded first);
/// rank 0 gives the bytes of one element.
ByteRange layoutByteRange(std::span<const int64_t> shape, std::span<const int64_t> strides,
                          std::span<const int64_t> interleave, ScalarType scalarType);

} // namespace TarselRuntime
