#include "TarselRuntime/Kernels/ParameterLists.h"

#include "TarselRuntime/Arrays/DimensionArray.h"
#include "TarselRuntime/Kernels/Shape/ShapeParameters.h"
#include "TarselRuntime/Support/KernelError.h"

#include <algorithm>

namespace TarselRuntime {

std::string scalarTypeMismatchMessage(std::string_view role, int64_t index, ScalarType expected, ScalarType actual) {
  return "Expected " + std::string(role) + " at index " + std::to_string(index) + " to have scalar type " +
         std::string(TarselNumerics::name(expected)) + ", but it has scalar type " +
         std::string(TarselNumerics::name(actual)) + ".";
}

std::string shapeMismatchMessage(std::string_view role, int64_t index, std::span<const int64_t> expected,
                                 std::span<const int64_t> actual) {
  return "Expected " + std::string(role) + " at index " + std::to_string(index) + " to have shape " +
         formatIntList(expected) + ", but it has shape " + formatIntList(actual) + ".";
}

void requireParameterType(std::string_view kernelName, int64_t index, const NDArrayRawView &parameter,
                          ScalarType expected) {
  if (parameter.scalarType() != expected)
    throw KernelError::invalidParameters(std::string(kernelName),
                                         scalarTypeMismatchMessage("input", index, expected, parameter.scalarType()));
}

std::vector<int64_t> readParameterEntries(std::string_view kernelName, const NDArrayRawView &parameter,
                                          std::optional<int64_t> count) {
  return asKernelError(kernelName, [&] {
    return Shape::readIntegerEntries(parameter, count.value_or(parameter.scalarCount()));
  });
}

void requireOutput(std::string_view kernelName, const NDArrayMutableRawView &output, ScalarType scalarType,
                   std::span<const int64_t> shape) {
  if (!std::ranges::equal(output.shape(), shape))
    throw KernelError::invalidParameters(std::string(kernelName),
                                         shapeMismatchMessage("output", 0, shape, output.shape()));
  if (output.scalarType() != scalarType)
    throw KernelError::invalidParameters(std::string(kernelName),
                                         scalarTypeMismatchMessage("output", 0, scalarType, output.scalarType()));
}

} // namespace TarselRuntime
