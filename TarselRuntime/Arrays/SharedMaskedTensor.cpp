#include "TarselRuntime/Arrays/SharedMaskedTensor.h"

#include "TarselRuntime/Arrays/LayoutIndexing.h"
#include "TarselRuntime/Support/TarselError.h"

#include <algorithm>
#include <string>

namespace TarselRuntime {

namespace {
[[noreturn]] void fail(std::string message) { throw TarselError::invalidValue(std::move(message)); }

std::string describe(const NDArrayLayout &layout) {
  return "NDArrayLayout(shape: " + formatIntList(layout.shape()) +
         ", scalarType: " + std::string(TarselNumerics::name(layout.scalarType())) +
         ", strides: " + formatIntList(layout.strides()) +
         ", interleave: " + formatIntList(layout.interleave()) +
         ", ordering: " + formatIntList(layout.ordering()) + ")";
}

bool isPlainDense(const NDArrayLayout &layout) {
  return layout.hasTrivialInterleave() && layout.hasTrivialOrdering() &&
         isContiguousLayout(layout.shape(), layout.strides());
}

bool hasDynamicExtent(const std::vector<int64_t> &shape) {
  return std::find(shape.begin(), shape.end(), -1) != shape.end();
}

// One array of the tensor in its own fresh block at offset 0.
SharedNDArray allocatePart(const char *name, const NDArrayDescriptor &descriptor,
                           const NDArrayLayout &layout) {
  NDArraySharedStorage storage(descriptor);
  const int64_t required = layout.requiredByteCount();
  const int64_t provided = storage.availableByteCount();
  if (provided < required)
    fail(std::string("Storage size insufficient for tensor layout of \"") + name +
         "\" in SparseBitmaskType. Required: " + std::to_string(required) +
         " bytes, provided: " + std::to_string(provided) + " bytes");
  return SharedNDArray(std::move(storage), layout);
}
} // namespace

bool SharedMaskedTensorRequirements::isResolved() const {
  return !hasDynamicExtent(bitmaskRequirements.shape()) &&
         !hasDynamicExtent(valueRequirements.shape()) && valueRequirements.rank() >= 1;
}

std::optional<int64_t> SharedMaskedTensorRequirements::nonZeroCount() const {
  const std::vector<int64_t> &shape = valueRequirements.shape();
  if (shape.empty() || hasDynamicExtent(shape))
    return std::nullopt;
  return shape.front();
}

SharedMaskedTensor::SharedMaskedTensor(const SharedMaskedTensorRequirements &requirements)
    : SharedMaskedTensor([&] {
        const NDArrayDescriptor &valueDescriptor = requirements.valueRequirements;
        const NDArrayDescriptor &bitmaskDescriptor = requirements.bitmaskRequirements;
        if (hasDynamicExtent(bitmaskDescriptor.shape()) || !requirements.nonZeroCount())
          fail("SharedMaskedTensorRequirements must be resolved when creating SharedMaskedTensor.");
        NDArrayLayout valuesLayout(valueDescriptor);
        NDArrayLayout bitmaskLayout(bitmaskDescriptor);
        if (valuesLayout.rank() != 1)
          fail("Failed to allocate storage for \"values\" of SharedMaskedTensor because rank of "
               "layout is not 1: " +
               describe(valuesLayout));
        if (bitmaskLayout.scalarType() != ScalarType::uint1)
          fail("Failed to allocate storage for \"bitmask\" of SharedMaskedTensor because scalar "
               "type in layout is not uint1: " +
               describe(bitmaskLayout));
        if (!isPlainDense(valuesLayout))
          fail("Failed to construct SharedMaskedTensor because valuesLayout had non-trivial "
               "interleave, or non-trivial dimension ordering or is non-contiguous: " +
               describe(valuesLayout));
        if (!isPlainDense(bitmaskLayout))
          fail("Failed to construct SharedMaskedTensor because bitmaskLayout had non-trivial "
               "interleave, or non-trivial dimension ordering or is non-contiguous: " +
               describe(bitmaskLayout));
        SharedNDArray values = allocatePart("values", valueDescriptor, valuesLayout);
        SharedNDArray bitmask = allocatePart("bitmask", bitmaskDescriptor, bitmaskLayout);
        return SharedMaskedTensor(std::move(values), std::move(bitmask));
      }()) {}

int64_t SharedMaskedTensor::nonZeroCount() const {
  if (values.rank() < 1)
    fail("The values of a SharedMaskedTensor have no first dimension.");
  return values.shape()[0];
}

SharedMaskedTensorRequirements SharedMaskedTensor::requirements() const {
  auto descriptorOf = [](const SharedNDArray &array) {
    const NDArrayLayout &layout = array.layout();
    return NDArrayDescriptor(layout.scalarType(), layout.shape().toVector(), {},
                             layout.interleave().toVector(), layout.ordering().toVector());
  };
  return SharedMaskedTensorRequirements(descriptorOf(values), descriptorOf(bitmask));
}

} // namespace TarselRuntime
