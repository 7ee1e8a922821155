#pragma once
// An array whose storage is shared without copy on write: every copy reads
// and writes the same bytes. Used where several parties must see one buffer
// at once (asynchronous values, owned operand lists, the halves of a masked
// tensor, views aliasing part of another buffer). It turns into an ordinary
// NDArray by handing over its storage (unsafeCoW) or by a deep copy.

#include "TarselRuntime/Arrays/NDArray.h"

#include <cstdint>
#include <vector>

namespace TarselRuntime {

class SharedNDArray {
public:
  using ScalarType = TarselNumerics::ScalarType;

  /// Refuses storage that holds fewer bytes past its offset than the layout
  /// reaches.
  SharedNDArray(NDArraySharedStorage storage, NDArrayLayout layout);
  /// The layout as NDArray derives it: empty strides mean dense, empty
  /// interleave all 1, identity ordering; then the storage size check.
  SharedNDArray(NDArraySharedStorage storage, DimensionArray shape, ScalarType scalarType,
                DimensionArray strides = {}, DimensionArray interleave = {});
  /// A new shared array over fresh storage for a resolved descriptor.
  explicit SharedNDArray(const NDArrayDescriptor &requirements);

  /// A shared array over the same box as `source`, `byteOffset` bytes further
  /// on, laid out by the default layout of `descriptor`.
  static SharedNDArray aliasing(const SharedNDArray &source, int64_t byteOffset,
                                const NDArrayDescriptor &descriptor);

  const NDArrayLayout &layout() const { return layout_; }
  const NDArraySharedStorage &storage() const { return storage_; }
  ScalarType scalarType() const { return layout_.scalarType(); }
  const DimensionArray &shape() const { return layout_.shape(); }
  const DimensionArray &strides() const { return layout_.strides(); }
  int64_t rank() const { return layout_.rank(); }

  /// The non-owning record of the array, carrying its box (unretained) so
  /// that taking shared ownership back from a view reuses the box.
  NDArrayUnownedView unownedView() const;
  NDArrayRawView rawView() const { return NDArrayRawView(unownedView()); }
  /// Writes reach every copy and every other holder of the box.
  NDArrayMutableRawView mutableRawView() const { return NDArrayMutableRawView(unownedView()); }
  template <class T> NDArrayView<T> view() const { return NDArrayView<T>(unownedView()); }
  template <class T> NDArrayMutableView<T> mutableView() const {
    return NDArrayMutableView<T>(unownedView());
  }

  /// An NDArray over the same box, offset and layout; it copies on its first
  /// mutation if the box is still shared then.
  NDArray unsafeCoW() const { return NDArray(layout_, storage_); }
  /// A new dense NDArray holding a copy of the elements.
  NDArray copyToNewStorage() const;

private:
  NDArrayLayout layout_;
  NDArraySharedStorage storage_;
};

} // namespace TarselRuntime
