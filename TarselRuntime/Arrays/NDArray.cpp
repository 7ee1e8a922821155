#include "TarselRuntime/Arrays/NDArray.h"

#include "TarselRuntime/Support/CheckedArithmetic.h"

#include <cstring>
#include <string>

namespace TarselRuntime {

namespace {
[[noreturn]] void fail(std::string message) { throw TarselError::invalidValue(std::move(message)); }
} // namespace

namespace detail {
void throwUnmappedElementType(std::string_view typeName) {
  fail("Creating NDArray with type " + std::string(typeName) +
       " has no mapping to an NDArray.ScalarType");
}

void throwTooManyScalars() {
  fail("copyElements was called with a sequence larger than number of elements in the view.");
}
} // namespace detail

void checkStorageHoldsLayout(const NDArraySharedStorage &storage, const NDArrayLayout &layout) {
  const int64_t required = layout.requiredByteCount();
  // An offset before the buffer's start would make the array reach memory
  // that the box does not own, however many bytes seem to be left.
  if (storage.offset() < 0)
    fail("Storage offset " + std::to_string(storage.offset()) +
         " lies before the start of the buffer.");
  const int64_t available = storage.availableByteCount();
  if (available < required)
    fail("Storage size insufficient for tensor layout. Required: " + std::to_string(required) +
         " bytes, provided: " + std::to_string(available) + " bytes");
}

NDArray::NDArray(const Layout &layout, SharedStorage storage)
    : storage_(std::move(storage)), shape_(layout.shape()), strides_(layout.strides()),
      interleave_(layout.interleave()), ordering_(layout.ordering()),
      scalarType_(layout.scalarType()) {
  checkStorageHoldsLayout(storage_, layout);
}

NDArray::SharedStorage NDArray::allocateFor(const Layout &layout) {
  return SharedStorage::allocate(layout.requiredByteCount(), layout.scalarType());
}

NDArray::NDArray(DimensionArray shape, ScalarType scalarType, DimensionArray strides)
    : NDArray(shape, scalarType, std::move(strides), std::nullopt) {}

NDArray::NDArray(DimensionArray shape, ScalarType scalarType, DimensionArray strides,
                 std::optional<InterleaveLayout> interleaveLayout)
    : NDArray([&] {
        DimensionArray interleave =
            interleaveFactors(interleaveLayout, static_cast<int64_t>(shape.size()));
        Layout layout(scalarType, std::move(shape), std::move(strides), std::move(interleave));
        SharedStorage storage = allocateFor(layout);
        return NDArray(layout, std::move(storage));
      }()) {}

NDArray::NDArray(const NDArrayDescriptor &descriptor)
    : NDArray([&] {
        if (descriptor.hasDynamicShape())
          fail("Cannot create NDArray layout from descriptor with dynamic shapes.");
        Layout layout(descriptor);
        SharedStorage storage =
            SharedStorage::allocate(descriptor.minimumByteCount(), descriptor.scalarType());
        return NDArray(layout, std::move(storage));
      }()) {}

int64_t NDArray::scalarCount() const { return checkedProduct(shape_); }

std::optional<InterleaveLayout> NDArray::interleaveLayout() const {
  return singleInterleavedDimension(interleave_);
}

NDArray::Layout NDArray::layout() const {
  return Layout(scalarType_, shape_, strides_, interleave_, ordering_);
}

NDArray::UnownedView NDArray::unownedView() const {
  return UnownedView::unchecked({storage_.baseAddress(), storage_.offset()}, scalarType_, shape_,
                                strides_, interleave_);
}

void NDArray::makeStorageUnique() {
  if (storage_.isUniquelyReferenced() && !storage_.box()->isReadOnly())
    return;
  // Everything past the offset is copied, not only what the layout reaches:
  // the layout stays as it is and every element keeps its place.
  const SharedMutableBytes::Buffer tail = storage_.bytesFromOffset();
  const int64_t count = tail.size();
  std::shared_ptr<SharedMutableBytes> bytes = requireCPUBuffer(count, scalarType_);
  if (count > 0)
    std::memcpy(bytes->start(), tail.start, static_cast<std::size_t>(count));
  storage_ = SharedStorage(NDArraySharedStorageBox::make(std::move(bytes)), 0);
}

} // namespace TarselRuntime
