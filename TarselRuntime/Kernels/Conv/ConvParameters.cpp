#include "TarselRuntime/Kernels/Conv/ConvParameters.h"

#include "TarselNumerics/ScalarType.h"
#include "TarselRuntime/Kernel/IndexedAccess.h"
#include "TarselRuntime/Support/KernelError.h"

#include <string>

namespace TarselRuntime::Conv {

namespace {

[[noreturn]] void refuse(std::string_view kernelName, std::string message) {
  throw KernelError::invalidParameters(std::string(kernelName), std::move(message));
}

[[noreturn]] void refuseType(const NDArrayRawView &view, std::string_view kernelName,
                             std::string_view parameterName) {
  refuse(kernelName, std::string(parameterName) + " must be int32 or uint32, got " +
                         std::string(TarselNumerics::name(view.scalarType())));
}

/// Element `index` of a parameter, widened by its scalar type's sign.
int64_t readElement(const NDArrayRawView &view, std::span<const int64_t> index) {
  if (view.scalarType() == ScalarType::uint32)
    return int64_t(scalarAt(view.view<uint32_t>(), index));
  return int64_t(scalarAt(view.view<int32_t>(), index));
}

} // namespace

template <std::size_t Count>
std::array<int64_t, Count> readIntArray(const NDArrayRawView &view, std::string_view kernelName,
                                        std::string_view parameterName) {
  const std::span<const int64_t> shape = view.shape();
  if (shape.size() != 1 || shape[0] != int64_t(Count))
    refuse(kernelName, std::string(parameterName) + " must have shape [" + std::to_string(Count) + "]");
  if (view.scalarType() != ScalarType::int32 && view.scalarType() != ScalarType::uint32)
    refuseType(view, kernelName, parameterName);
  std::array<int64_t, Count> values{};
  for (std::size_t i = 0; i < Count; ++i) {
    const int64_t index[] = {int64_t(i)};
    values[i] = readElement(view, index);
  }
  return values;
}

int64_t readIntScalar(const NDArrayRawView &view, std::string_view kernelName, std::string_view parameterName) {
  if (view.scalarType() != ScalarType::int32 && view.scalarType() != ScalarType::uint32)
    refuseType(view, kernelName, parameterName);
  // Checked here so that a program's wrongly shaped parameter is refused
  // under the kernel's name instead of reaching the element read.
  if (view.rank() != 0)
    refuse(kernelName, std::string(parameterName) + " must have rank 0, got " + std::to_string(view.rank()));
  return readElement(view, {});
}

template <std::size_t Count>
std::array<int64_t, Count> readInt32Padding(const Kernel::Inputs &inputs, int64_t index, std::string_view kernelName) {
  const int64_t shape[] = {int64_t(Count)};
  const NDArrayRawView view = Kernel::validateInput(kernelName, index, ScalarType::int32, shape, inputs);
  std::array<int64_t, Count> values{};
  for (std::size_t i = 0; i < Count; ++i) {
    const int64_t at[] = {int64_t(i)};
    values[i] = scalarAt(view.view<int32_t>(), at);
  }
  return values;
}

template std::array<int64_t, 2> readIntArray<2>(const NDArrayRawView &, std::string_view, std::string_view);
template std::array<int64_t, 3> readIntArray<3>(const NDArrayRawView &, std::string_view, std::string_view);
template std::array<int64_t, 2> readInt32Padding<2>(const Kernel::Inputs &, int64_t, std::string_view);
template std::array<int64_t, 3> readInt32Padding<3>(const Kernel::Inputs &, int64_t, std::string_view);

} // namespace TarselRuntime::Conv
