#pragma once
// An array known to have a single owner: its layout and a storage box with
// the byte offset of its first element. Kernels hand produced arrays to the
// output lists in this form, which store them without copying.

#include "TarselRuntime/Arrays/NDArray.h"
#include "TarselRuntime/Arrays/NDArrayDescriptor.h"
#include "TarselRuntime/Arrays/NDArrayLayout.h"
#include "TarselRuntime/Arrays/NDArrayStorage.h"

#include <utility>

namespace TarselRuntime {

class UniqueNDArray {
public:
  /// Takes the array's layout and storage, copying the bytes first when the
  /// storage box has other owners.
  explicit UniqueNDArray(NDArray array)
      : layout_((array.makeStorageUnique(), array.layout())), storage_(array.storage()) {}
  /// A new array over fresh storage for a resolved descriptor.
  explicit UniqueNDArray(const NDArrayDescriptor &descriptor)
      : UniqueNDArray(NDArray(descriptor)) {}

  const NDArrayLayout &layout() const { return layout_; }
  const NDArraySharedStorage &storage() const { return storage_; }

  /// The writable view of the elements.
  NDArrayMutableRawView mutableRawView() const {
    return NDArrayMutableRawView(NDArrayUnownedView::unchecked(
        {storage_.baseAddress(), storage_.offset()}, layout_.scalarType(), layout_.shape(),
        layout_.strides(), layout_.interleave()));
  }

  /// Gives up the layout and storage.
  std::pair<NDArrayLayout, NDArraySharedStorage> take() && {
    return {std::move(layout_), std::move(storage_)};
  }

private:
  NDArrayLayout layout_;
  NDArraySharedStorage storage_;
};

} // namespace TarselRuntime
