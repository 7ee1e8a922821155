#pragma once
// Untyped array views: NDArrayRawView reads and NDArrayMutableRawView reads
// and writes elements of any scalar type through the non-owning view record.
// Kernels take their operands in this form and convert to typed views once
// they know the element type.

#include "TarselRuntime/Arrays/ElementOffsetSequence.h"
#include "TarselRuntime/Arrays/NDArrayTypedView.h"
#include "TarselRuntime/Arrays/NDArrayUnownedView.h"
#include "TarselRuntime/Arrays/NDArrayViewBase.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace TarselRuntime {

class NDArraySharedStorage;
class SharedNDArray;

class NDArrayRawView : public detail::NDArrayViewBase {
public:
  explicit NDArrayRawView(NDArrayUnownedView view) : NDArrayViewBase(std::move(view)) {}
  /// A checked view over read-only bytes whose first element lies
  /// `byteOffset` bytes in; empty strides mean the dense strides for the
  /// interleave.
  NDArrayRawView(std::span<const std::byte> bytes, int64_t byteOffset, ScalarType scalarType,
                 std::span<const int64_t> shape, std::span<const int64_t> strides = {},
                 std::optional<InterleaveLayout> interleaveLayout = std::nullopt);
  /// A view over shared storage (its box's buffer start and its offset) with
  /// copies of the lists; nothing is checked. The caller keeps the storage
  /// alive while the view is used.
  NDArrayRawView(const NDArraySharedStorage &storage, std::span<const int64_t> shape,
                 ScalarType scalarType, std::span<const int64_t> strides,
                 std::span<const int64_t> interleave);

  ScalarType scalarType() const { return view_.scalarType(); }
  std::span<const int64_t> interleave() const { return view_.interleave().span(); }

  /// The bytes the view covers from its start (empty without a base);
  /// refused for a view that reaches below its start.
  std::span<const std::byte> bytes() const { return view_.byteSpan(); }

  /// The typed read view, after the element-type and interleave checks.
  template <class T> NDArrayView<T> view() const { return NDArrayView<T>(view_); }
  /// The same for a kernel: refusals are KernelErrors naming it.
  template <class T> NDArrayView<T> view(std::string_view kernelName) const {
    return NDArrayView<T>(kernelName, view_);
  }

  /// A shared array over the view's memory; the memory stays with its owner,
  /// who must keep it alive while the shared array lives.
  SharedNDArray unsafeTakeShared() const;

  /// The view's element offsets in row-major order.
  ElementOffsetSequence offsetIterator() const {
    return makeOffsetIterator(shape(), strides(), interleave());
  }

  /// The view's offsets repeated over a target shape of at least its rank
  /// (dimensions aligned at the right): missing leading dimensions and
  /// dimensions of extent 1 repeat their elements; any other extent must
  /// equal the target's.
  ElementOffsetSequence broadcastOffsetIterator(std::span<const int64_t> targetShape) const;
};

class NDArrayMutableRawView : public detail::NDArrayViewBase {
public:
  explicit NDArrayMutableRawView(NDArrayUnownedView view) : NDArrayViewBase(std::move(view)) {}
  /// A checked view over writable bytes; see the read-only form.
  NDArrayMutableRawView(std::span<std::byte> bytes, int64_t byteOffset, ScalarType scalarType,
                        std::span<const int64_t> shape, std::span<const int64_t> strides = {},
                        std::optional<InterleaveLayout> interleaveLayout = std::nullopt);

  ScalarType scalarType() const { return view_.scalarType(); }
  std::span<const int64_t> interleave() const { return view_.interleave().span(); }

  /// The writable start address.
  std::byte *_start() const { return view_.startAddress(); }
  /// End byte minus first byte of the covered range; one element's bytes
  /// for rank 0.
  int64_t storageByteCount() const;

  /// The typed writable view, after the element-type and interleave checks.
  template <class T> NDArrayMutableView<T> view() const { return NDArrayMutableView<T>(view_); }
  /// The same for a kernel: refusals are KernelErrors naming it.
  template <class T> NDArrayMutableView<T> view(std::string_view kernelName) const {
    return NDArrayMutableView<T>(kernelName, view_);
  }

  /// The read-only view of the same elements.
  NDArrayRawView readView() const { return NDArrayRawView(view_); }
  operator NDArrayRawView() const { return readView(); }

  /// Copies every element of `source` into this view, pairing elements in
  /// row-major order of each view (the shapes may differ; the counts must
  /// be equal). Whole-byte types must match; uint8 and int8 pack into and
  /// unpack from the sub-byte types, and sub-byte types convert among
  /// themselves by keeping the low bits. Only the bits of this view's
  /// elements are written.
  void copyElements(const NDArrayRawView &source);
};

} // namespace TarselRuntime
