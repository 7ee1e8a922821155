#include "TarselRuntime/Arrays/NDArrayDescriptor.h"

#include "TarselRuntime/Arrays/NDArrayLayout.h"
#include "TarselRuntime/Support/CheckedArithmetic.h"
#include "TarselRuntime/Support/TarselError.h"

#include <algorithm>
#include <numeric>

namespace TarselRuntime {

namespace {
[[noreturn]] void fail(std::string message) { throw TarselError::invalidValue(std::move(message)); }
} // namespace

std::vector<int64_t> identityOrdering(std::size_t rank) {
  std::vector<int64_t> ordering(rank);
  std::iota(ordering.begin(), ordering.end(), 0);
  return ordering;
}

NDArrayDescriptor::NDArrayDescriptor(ScalarType scalarType, std::vector<int64_t> shape,
                                     std::vector<int64_t> alignments,
                                     std::vector<int64_t> interleave,
                                     std::vector<int64_t> ordering, StorageKind storageKind)
    : scalarType_(scalarType), shape_(std::move(shape)), alignments_(std::move(alignments)),
      interleave_(std::move(interleave)), ordering_(std::move(ordering)),
      storageKind_(storageKind) {
  validate();
}

NDArrayDescriptor::NDArrayDescriptor(ScalarType scalarType, std::vector<int64_t> shape,
                                     StorageKind storageKind)
    : scalarType_(scalarType), shape_(std::move(shape)), interleave_(shape_.size(), 1),
      ordering_(identityOrdering(shape_.size())), storageKind_(storageKind) {
  validate();
}

NDArrayDescriptor::NDArrayDescriptor(const View &view)
    : scalarType_(view._scalarType), storageKind_(view._storageKind) {
  if (view._rank < 0)
    fail("Descriptor rank " + std::to_string(view._rank) + " is negative.");
  const auto rank = static_cast<std::size_t>(view._rank);
  if (view._shape)
    shape_.assign(view._shape, view._shape + rank);
  else
    shape_.assign(rank, 0);
  if (view._alignments)
    alignments_.assign(view._alignments, view._alignments + rank + 1);
  if (view._interleave)
    interleave_.assign(view._interleave, view._interleave + rank);
  else
    interleave_.assign(rank, 1);
  if (view._ordering && rank > 0)
    ordering_.assign(view._ordering, view._ordering + rank);
  else
    ordering_ = identityOrdering(rank);
  validate();
}

NDArrayDescriptor::NDArrayDescriptor(const NDArrayLayout &layout)
    : scalarType_(layout.scalarType()), shape_(layout.shape().toVector()),
      interleave_(layout.interleave().toVector()), ordering_(layout.ordering().toVector()) {
  alignments_.reserve(shape_.size() + 1);
  alignments_.push_back(1);
  // A stride of 0 (broadcast or empty dimension) or a negative stride is no
  // granularity: such entries become 1 so that the descriptor stays valid.
  for (int64_t s : layout.strides())
    alignments_.push_back(s >= 1 ? s : 1);
  validate();
}

void NDArrayDescriptor::validate() const {
  const std::size_t r = shape_.size();
  const std::string rs = std::to_string(r);
  if (!alignments_.empty() && alignments_.size() != r + 1)
    fail("Shape with " + rs + " dimensions requires " + std::to_string(r + 1) + " alignments.");
  if (interleave_.size() != r)
    fail("Shape with " + rs + " dimensions requires " + rs + " interleave dimensions.");
  checkShapeDivisibleByInterleave(shape_, interleave_);
  if (ordering_.size() != r)
    fail("Shape with " + rs + " dimensions requires " + rs + " ordering dimensions.");
  // Factors and alignments below 1 have no meaning and would divide by zero
  // when strides are derived; extents below -1 are neither sizes nor the
  // dynamic marker.
  for (std::size_t i = 0; i < r; ++i) {
    if (interleave_[i] < 1)
      fail("Interleave factor " + std::to_string(interleave_[i]) + " of dimension " +
           std::to_string(i) + " must be at least 1.");
    if (shape_[i] < -1)
      fail("Dimension " + std::to_string(i) + " has invalid length " +
           std::to_string(shape_[i]) + ".");
  }
  for (std::size_t i = 0; i < alignments_.size(); ++i)
    if (alignments_[i] < 1)
      fail("Alignment " + std::to_string(alignments_[i]) + " at position " + std::to_string(i) +
           " must be at least 1.");
}

bool NDArrayDescriptor::hasDynamicShape() const {
  return std::find(shape_.begin(), shape_.end(), -1) != shape_.end();
}

PreferredStrides NDArrayDescriptor::computePreferredStrides() const {
  return TarselRuntime::preferredStrides(shape_, alignments_, interleave_);
}

int64_t NDArrayDescriptor::minimumElementCount() const {
  if (hasDynamicShape())
    fail("MinimumByteCount cannot be determined for descriptor with dynamic shape: " +
         formatIntList(shape_));
  return computePreferredStrides().elementCount;
}

int64_t NDArrayDescriptor::minimumByteCount() const {
  return packedByteCount(minimumElementCount(), TarselNumerics::bitCount(scalarType_));
}

DimensionArray NDArrayDescriptor::preferredStrides() const {
  if (hasDynamicShape())
    fail("Cannot access preferred strides on descriptor with unresolved shape.");
  return computePreferredStrides().strides;
}

std::optional<InterleaveLayout> NDArrayDescriptor::interleaveLayout() const {
  return singleInterleavedDimension(interleave_);
}

NDArrayLayout NDArrayDescriptor::defaultLayout() const { return NDArrayLayout(*this); }

NDArrayDescriptor
NDArrayDescriptor::resolvingDynamicDimensions(std::vector<int64_t> newShape) const {
  if (newShape.size() != shape_.size())
    fail("resolvingDynamicDimensions provided shape of rank " + std::to_string(newShape.size()) +
         ", which does not match current descriptor rank of " + std::to_string(shape_.size()));
  for (std::size_t i = 0; i < shape_.size(); ++i)
    if (shape_[i] != -1 && newShape[i] != shape_[i])
      fail("Shape at dimension " + std::to_string(i) + " of " + std::to_string(newShape[i]) +
           " is not a valid substitution for source shape " + formatIntList(shape_));
  NDArrayDescriptor result = *this;
  result.shape_ = std::move(newShape);
  result.validate();
  return result;
}

std::string NDArrayDescriptor::description() const {
  std::string text = "NDArrayDescriptor(scalarType: ";
  text += TarselNumerics::name(scalarType_);
  text += ", shape: " + formatIntList(shape_);
  if (!alignments_.empty())
    text += ", alignments: " + formatIntList(alignments_);
  text += ", interleave: " + formatIntList(interleave_);
  text += ", ordering: " + formatIntList(ordering_) + ")";
  return text;
}

} // namespace TarselRuntime
