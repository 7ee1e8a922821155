#include "TarselRuntime/Arrays/NDArrayLayout.h"

#include "TarselRuntime/Arrays/NDArrayDescriptor.h"
#include "TarselRuntime/Support/CheckedArithmetic.h"
#include "TarselRuntime/Support/TarselError.h"

#include <algorithm>

namespace TarselRuntime {

namespace {
[[noreturn]] void fail(std::string message) { throw TarselError::invalidValue(std::move(message)); }

DimensionArray identity(std::size_t rank) {
  DimensionArray ordering = DimensionArray::repeating(0, rank);
  std::span<int64_t> entries = ordering.makeMutableStorage();
  for (std::size_t i = 0; i < rank; ++i)
    entries[i] = static_cast<int64_t>(i);
  return ordering;
}
} // namespace

NDArrayLayout::NDArrayLayout(const NDArrayDescriptor &descriptor)
    : scalarType_(descriptor.scalarType()) {
  if (descriptor.hasDynamicShape())
    fail("Cannot make a Tensor.Layout from an unresolved TensorRequirements");
  shape_ = DimensionArray(descriptor.shape());
  strides_ = descriptor.preferredStrides();
  if (strides_.empty())
    strides_ = denseStrides(shape_);
  interleave_ = descriptor.interleave().empty()
                    ? DimensionArray::repeating(1, shape_.size())
                    : DimensionArray(descriptor.interleave());
  ordering_ = descriptor.ordering().empty() ? identity(shape_.size())
                                            : DimensionArray(descriptor.ordering());
  checkAssembled();
}

NDArrayLayout::NDArrayLayout(ScalarType scalarType, DimensionArray shape, DimensionArray strides,
                             DimensionArray interleave, DimensionArray ordering)
    : shape_(std::move(shape)), scalarType_(scalarType), strides_(std::move(strides)),
      interleave_(std::move(interleave)), ordering_(std::move(ordering)) {
  if (interleave_.empty())
    interleave_ = DimensionArray::repeating(1, shape_.size());
  if (ordering_.empty())
    ordering_ = identity(shape_.size());
  if (strides_.empty() && !shape_.empty()) {
    if (interleave_.size() != shape_.size())
      fail("Interleave and shape must have same number of elements.");
    strides_ = TarselRuntime::preferredStrides(shape_, {}, interleave_).strides;
  }
  checkAssembled();
}

void NDArrayLayout::checkAssembled() const {
  if (strides_.size() != shape_.size())
    fail("Strides and shape must have same number of elements.");
  if (interleave_.size() != shape_.size())
    fail("Interleave and shape must have same number of elements.");
  if (ordering_.size() != shape_.size())
    fail("Ordering and shape must have same number of elements");
  checkShapeDivisibleByInterleave(shape_, interleave_);
  for (std::size_t i = 0; i < interleave_.size(); ++i)
    if (interleave_[i] < 1)
      fail("Interleave factor " + std::to_string(interleave_[i]) + " of dimension " +
           std::to_string(i) + " must be at least 1.");
  for (std::size_t i = 0; i < shape_.size(); ++i)
    if (shape_[i] < 0)
      fail("Dimension " + std::to_string(i) + " has negative length " +
           std::to_string(shape_[i]) + ".");
  singleInterleavedDimension(interleave_);
}

int64_t NDArrayLayout::scalarCount() const { return checkedProduct(shape_); }

bool NDArrayLayout::hasTrivialInterleave() const {
  return std::all_of(interleave_.begin(), interleave_.end(), [](int64_t k) { return k == 1; });
}

bool NDArrayLayout::hasTrivialOrdering() const {
  for (std::size_t i = 0; i < ordering_.size(); ++i)
    if (ordering_[i] != static_cast<int64_t>(i))
      return false;
  return true;
}

int64_t NDArrayLayout::elementOffset(std::span<const int64_t> index) const {
  int64_t offset = 0;
  for (std::size_t d = 0; d < index.size(); ++d) {
    const int64_t k = interleave_[d];
    if (k == 1)
      offset += index[d] * strides_[d];
    else
      offset += (index[d] / k) * strides_[d] + index[d] % k;
  }
  return offset;
}

int64_t NDArrayLayout::requiredByteCount() const {
  for (int64_t s : strides_)
    if (s < 0)
      fail("Cannot compute the storage size of a layout with negative strides " +
           formatIntList(strides_));
  if (interleave_.size() != shape_.size())
    fail("Interleave and shape must have same number of elements.");
  const int64_t bits = TarselNumerics::bitCount(scalarType_);
  if (shape_.empty())
    return (bits + 7) / 8;
  ShapeAndStrides plain = expanded();
  return byteRange(plain.shape, plain.strides, scalarType_).end;
}

} // namespace TarselRuntime
