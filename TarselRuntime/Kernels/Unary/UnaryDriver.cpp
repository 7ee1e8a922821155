#include "TarselRuntime/Kernels/Unary/UnaryDriver.h"

#include "TarselRuntime/Support/CheckedArithmetic.h"
#include "TarselRuntime/Support/KernelError.h"

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace TarselRuntime::Unary::detail {

namespace {

/// Whether two elements of a layout may share a place: with the dimensions
/// of more than one element ordered by stride, each stride must step past
/// everything the smaller ones span. Dense, sliced and transposed layouts
/// pass; a stride 0 on such a dimension does not.
bool mayPlaceTwoElementsTogether(std::span<const int64_t> shape, std::span<const int64_t> strides) {
  std::vector<std::pair<int64_t, int64_t>> steps; // |stride|, extent
  for (std::size_t d = 0; d < shape.size(); ++d)
    if (shape[d] > 1)
      steps.emplace_back(strides[d] < 0 ? -strides[d] : strides[d], shape[d]);
  std::ranges::sort(steps);
  int64_t spanned = 0; // element slots covered by the smaller dimensions, minus one
  for (const auto &[stride, extent] : steps) {
    if (stride <= spanned)
      return true;
    spanned = checkedAdd(spanned, checkedMul(stride, extent - 1));
  }
  return false;
}

} // namespace

int64_t checkedElementCount(std::string_view kernelName, const NDArrayRawView &input,
                            const NDArrayMutableRawView &output) {
  checkTypedViewInterleave(kernelName, input._view());
  checkTypedViewInterleave(kernelName, output._view());
  const int64_t count = input.scalarCount();
  const int64_t capacity = output.scalarCount();
  if (capacity != count)
    throw KernelError::invalidParameters(std::string(kernelName),
                                         "Expected the output to hold " + std::to_string(count) +
                                             " elements, but it holds " + std::to_string(capacity) + ".");
  // Two results written to one place would leave whichever came last.
  if (count > 1 && mayPlaceTwoElementsTogether(output.shape(), output.strides()))
    throw KernelError::invalidParameters(std::string(kernelName),
                                         "Expected an output whose elements do not share storage.");
  if (count != 0 && (!input._view().startAddress() || !output._view().startAddress()))
    throw KernelError::invalidParameters(std::string(kernelName), "Expected storage for " + std::to_string(count) +
                                                                      " elements on both sides.");
  return count;
}

std::byte *denseAlignedStart(const NDArrayUnownedView &view, std::size_t alignment) {
  if (!view.isContiguous())
    return nullptr;
  std::byte *start = view.startAddress();
  if (!start || reinterpret_cast<std::uintptr_t>(start) % alignment != 0)
    return nullptr;
  return start;
}

bool isInPlaceOrSeparate(const std::byte *input, const std::byte *output, int64_t byteCount) {
  const std::less<const std::byte *> before;
  return input == output || !before(input, output + byteCount) || !before(output, input + byteCount);
}

DenseRun::DenseRun(ScalarType scalarType, int64_t count)
    : scalarType_(scalarType), count_(count),
      size_(static_cast<std::size_t>(checkedMul(count, int64_t(TarselNumerics::byteCount(scalarType))))),
      bytes_(new std::byte[size_]) {}

NDArrayMutableRawView DenseRun::view() const {
  const int64_t shape[] = {count_};
  return NDArrayMutableRawView(std::span<std::byte>(bytes_.get(), size_), 0, scalarType_, shape);
}

} // namespace TarselRuntime::Unary::detail
