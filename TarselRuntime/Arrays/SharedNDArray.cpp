#include "TarselRuntime/Arrays/SharedNDArray.h"

#include "TarselRuntime/Support/CheckedArithmetic.h"

#include <string>

namespace TarselRuntime {

namespace {
[[noreturn]] void fail(std::string message) { throw TarselError::invalidValue(std::move(message)); }
} // namespace

SharedNDArray::SharedNDArray(NDArraySharedStorage storage, NDArrayLayout layout)
    : layout_(std::move(layout)), storage_(std::move(storage)) {
  checkStorageHoldsLayout(storage_, layout_);
}

SharedNDArray::SharedNDArray(NDArraySharedStorage storage, DimensionArray shape,
                             ScalarType scalarType, DimensionArray strides,
                             DimensionArray interleave)
    : SharedNDArray(std::move(storage), NDArrayLayout(scalarType, std::move(shape),
                                                      std::move(strides), std::move(interleave))) {}

SharedNDArray::SharedNDArray(const NDArrayDescriptor &requirements)
    : SharedNDArray([&] {
        NDArrayLayout layout(requirements);
        NDArraySharedStorage storage(requirements);
        return SharedNDArray(std::move(storage), std::move(layout));
      }()) {}

SharedNDArray SharedNDArray::aliasing(const SharedNDArray &source, int64_t byteOffset,
                                      const NDArrayDescriptor &descriptor) {
  if (descriptor.hasDynamicShape())
    fail("Trying to alias at unresolved requirements");
  const int64_t needed = checkedAdd(byteOffset, descriptor.minimumByteCount());
  const int64_t available = source.storage_.availableByteCount();
  // A negative offset would start the alias before the source's first byte.
  if (byteOffset < 0 || available < needed)
    fail("Cannot view shared tensor of size " + std::to_string(available) + " at offset " +
         std::to_string(byteOffset) + " as " + descriptor.description());
  NDArraySharedStorage storage(source.storage_.box(),
                               checkedAdd(source.storage_.offset(), byteOffset));
  return SharedNDArray(std::move(storage), NDArrayLayout(descriptor));
}

NDArrayUnownedView SharedNDArray::unownedView() const {
  NDArrayUnownedView view = NDArrayUnownedView::unchecked(
      {storage_.baseAddress(), storage_.offset()}, layout_.scalarType(), layout_.shape(),
      layout_.strides(), layout_.interleave());
  view.setMultiStorageBox(storage_.box().get());
  return view;
}

NDArray SharedNDArray::copyToNewStorage() const {
  NDArray copy(layout_.shape(), layout_.scalarType());
  copy.makeStorageUnique();
  copy.mutableRawView().copyElements(rawView());
  return copy;
}

// The definitions below belong to the views but build shared arrays, so they
// live with the shared array.

SharedNDArray NDArrayUnownedView::takeShared() const {
  NDArrayLayout layout(scalarType_, shape_, strides_, interleave_);
  if (multiStorageBox_) {
    // The view came from a shared array: share its box again.
    return SharedNDArray(NDArraySharedStorage(multiStorageBox_->shared_from_this(), storage_.offset),
                         std::move(layout));
  }
  const ByteRange range =
      layoutByteRange(layout.shape(), layout.strides(), layout.interleave(), scalarType_);
  if (range.lowest != 0)
    fail("Cannot take shared ownership of negative strided ndarray");
  // The bytes stay with their owner: the new bytes object frees nothing.
  SharedMutableBytes::Buffer buffer;
  if (storage_.baseAddress) {
    buffer.start = storage_.baseAddress;
    buffer.end = storage_.baseAddress + checkedAdd(storage_.offset, range.end);
  }
  auto bytes = SharedMutableBytes::make(buffer, [](SharedMutableBytes::Buffer) {});
  return SharedNDArray(NDArraySharedStorage(NDArraySharedStorageBox::make(std::move(bytes)),
                                            storage_.offset),
                       std::move(layout));
}

SharedNDArray NDArrayRawView::unsafeTakeShared() const { return view_.takeShared(); }

NDArrayRawView::NDArrayRawView(const NDArraySharedStorage &storage, std::span<const int64_t> shape,
                               ScalarType scalarType, std::span<const int64_t> strides,
                               std::span<const int64_t> interleave)
    : NDArrayViewBase(NDArrayUnownedView::unchecked({storage.baseAddress(), storage.offset()},
                                                    scalarType, DimensionArray(shape),
                                                    DimensionArray(strides),
                                                    DimensionArray(interleave))) {}

} // namespace TarselRuntime
