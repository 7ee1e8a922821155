#include "TarselRuntime/Kernels/Unary/UnaryDriver.h"

#include "TarselRuntime/Support/CheckedArithmetic.h"
#include "TarselRuntime/Support/KernelError.h"

#include <functional>
#include <span>
#include <string>

namespace TarselRuntime::Unary::detail {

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
