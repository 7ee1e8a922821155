#include "TarselRuntime/Kernels/Reduce/ReductionAxes.h"

#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Kernels/DenseDescriptor.h"
#include "TarselRuntime/Kernels/ParameterLists.h"
#include "TarselRuntime/Support/KernelError.h"

#include <algorithm>
#include <set>
#include <string>

namespace TarselRuntime::Reduce {

namespace {

[[noreturn]] void fail(std::string_view kernelName, std::string message) {
  throw KernelError::invalidParameters(std::string(kernelName), std::move(message));
}

} // namespace

std::vector<KeptDimension> keptDimensions(int64_t rank, std::span<const int64_t> axes) {
  std::vector<KeptDimension> kept;
  if (axes.empty())
    return kept;
  for (int64_t i = 0; i < rank; ++i)
    if (std::ranges::find(axes, i) == axes.end())
      kept.push_back({i, i});
  return kept;
}

std::vector<int64_t> reductionAxes(std::string_view kernelName, const NDArrayRawView &axes, int64_t rank) {
  requireParameterType(kernelName, 1, axes, ScalarType::int32);
  const int64_t count = axes.rank() == 0 ? 0 : std::min(axes.shape()[0], axes.scalarCount());
  std::vector<int64_t> list = readParameterEntries(kernelName, axes, count);
  for (int64_t &axis : list)
    if (axis < 0)
      axis += rank;
  return list;
}

void validateReductionAxes(std::span<const int64_t> axes, int64_t rank, std::string_view kernelName) {
  for (int64_t axis : axes)
    if (axis < 0 || axis >= rank)
      fail(kernelName, "Axis values out of bounds for rank " + std::to_string(rank) + ".");
  if (std::set<int64_t>(axes.begin(), axes.end()).size() != axes.size())
    fail(kernelName, "Duplicate axes are not allowed.");
}

std::optional<std::pair<int64_t, int64_t>> contiguousAxisRange(std::span<const int64_t> axes) {
  if (axes.empty())
    return std::nullopt;
  std::vector<int64_t> sorted(axes.begin(), axes.end());
  std::ranges::sort(sorted);
  for (std::size_t i = 1; i < sorted.size(); ++i)
    if (sorted[i] != sorted[i - 1] + 1)
      return std::nullopt;
  return std::pair(sorted.front(), sorted.back());
}

std::vector<int64_t> reducedShape(std::span<const int64_t> shape, std::span<const int64_t> axes) {
  std::vector<int64_t> output(shape.size(), 1);
  for (const KeptDimension &kept : keptDimensions(int64_t(shape.size()), axes))
    output[std::size_t(kept.output)] = shape[std::size_t(kept.input)];
  return output;
}

std::vector<int64_t> reducedOutputStrides(std::span<const int64_t> inputShape, std::span<const int64_t> axes) {
  const std::vector<int64_t> shape = reducedShape(inputShape, axes);
  std::vector<int64_t> strides(shape.size(), 0);
  int64_t stride = 1;
  for (std::size_t d = shape.size(); d-- > 0;) {
    const bool reduced = axes.empty() || std::ranges::find(axes, int64_t(d)) != axes.end();
    strides[d] = reduced ? 0 : stride;
    stride *= shape[d];
  }
  return strides;
}

int64_t reducedElementCount(std::span<const int64_t> inputShape, std::span<const int64_t> axes) {
  int64_t count = 1;
  for (int64_t extent : reducedShape(inputShape, axes))
    count *= extent;
  return count;
}

void inferReductionType(std::string_view kernelName, const Kernel::InputTypes &inputs,
                        const Kernel::OutputTypes &outputs) {
  asKernelError(kernelName, [&] {
    Kernel::validateInputCount(kernelName, 2, inputs.count());
    Kernel::validateOutputCount(kernelName, 1, outputs.count());
    const std::optional<TensorShapeAndType> input = inputs.tensorShapeAndType(0);
    if (!input)
      fail(kernelName, "Expected input tensor at index 0.");
    const std::optional<NDArrayRawView> axesParameter = inputs.operands().rawTensorViewIfPresent(1);
    if (!axesParameter)
      fail(kernelName, "Expected axes parameter to be available during type inference (param intent).");
    const std::vector<int64_t> axes = reductionAxes(kernelName, *axesParameter, int64_t(input->shape.size()));
    outputs.setDescriptor(
        0, InferenceValue::Descriptor(denseArrayDescriptor(input->scalarType, reducedShape(input->shape, axes))));
  });
}

} // namespace TarselRuntime::Reduce
