#include "TarselRuntime/Kernels/Layout/BroadcastKernels.h"

#include "TarselRuntime/Kernel/Broadcast.h"
#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Kernels/BuiltinOperands.h"
#include "TarselRuntime/Kernels/DenseDescriptor.h"
#include "TarselRuntime/Kernels/DenseRun.h"
#include "TarselRuntime/Kernels/OpNameResolver.h"
#include "TarselRuntime/Kernels/ParameterLists.h"
#include "TarselRuntime/Support/KernelError.h"

#include <algorithm>
#include <array>
#include <string>

namespace TarselRuntime::Layout {

namespace {

[[noreturn]] void fail(std::string_view kernelName, std::string message) {
  throw KernelError::invalidParameters(std::string(kernelName), std::move(message));
}

constexpr std::array<OpNameEntry, 3> entries{{
    {broadcastInDimsKernelName, broadcastInDimsTypeInference, broadcastInDimsValueInference},
    {broadcastShapesKernelName, broadcastShapesTypeInference, broadcastShapesValueInference},
    {broadcastToKernelName, broadcastToTypeInference, broadcastToValueInference},
}};

/// Input `index` as an array value of `type`, read as its flat entries;
/// "Expected an NDArray input at index <i>." when it holds no array value.
std::vector<int64_t> parameterList(std::string_view kernelName, const OperandList &operands, int64_t index,
                                   ScalarType type) {
  const std::optional<NDArrayRawView> parameter = operands.rawTensorViewIfPresent(index);
  if (!parameter)
    fail(kernelName, "Expected an NDArray input at index " + std::to_string(index) + ".");
  requireParameterType(kernelName, index, *parameter, type);
  return readParameterEntries(kernelName, *parameter);
}

/// Copies input 0 into the output through a view stretched to the output's
/// shape (stride 0 along the repeated dimensions).
void copyStretched(std::string_view kernelName, const NDArrayRawView &input, const NDArrayMutableRawView &output) {
  if (output.scalarCount() == 0)
    return;
  std::optional<DenseRun> copy;
  const NDArrayUnownedView plain = withTrivialInterleave(input, copy);
  copyElementsSafely(output, broadcastView(kernelName, plain, output.shape()));
}

/// The sizes (input 1) and axes (input 2) of broadcast_in_dims, of equal
/// length.
std::pair<std::vector<int64_t>, std::vector<int64_t>> sizesAndAxes(const OperandList &operands) {
  std::vector<int64_t> sizes = parameterList(broadcastInDimsKernelName, operands, 1, ScalarType::uint32);
  std::vector<int64_t> axes = parameterList(broadcastInDimsKernelName, operands, 2, ScalarType::int32);
  if (sizes.size() != axes.size())
    fail(broadcastInDimsKernelName, "Expected sizes and axes to have the same length.");
  return {std::move(sizes), std::move(axes)};
}

/// The element count of a shape vector's operand: the product of its
/// extents (−1 when one is dynamic).
int64_t entryCount(std::span<const int64_t> shape) {
  int64_t count = 1;
  for (int64_t extent : shape) {
    if (extent < 0)
      return -1;
    count *= extent;
  }
  return count;
}

} // namespace

std::optional<Callable> resolveBroadcastKernels(const Kernel::ResolutionContext &context) {
  return resolveByOpName(context, entries);
}

// --- broadcast_in_dims ------------------------------------------------------------

void broadcastInDimsTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs,
                                  const Kernel::ExecutionContext &) {
  const std::string_view name = broadcastInDimsKernelName;
  asKernelError(name, [&] {
    Kernel::validateInputCount(name, 3, inputs.count());
    const TensorShapeAndType input = Kernel::requireNDArrayInput(name, 0, inputs);
    const auto [sizes, axes] = sizesAndAxes(inputs.operands());
    const int64_t rank = int64_t(input.shape.size());
    std::vector<int64_t> shape = input.shape;
    for (std::size_t i = 0; i < axes.size(); ++i) {
      const int64_t position = axes[i] < 0 ? axes[i] + rank : axes[i];
      if (position >= rank)
        fail(name, "Axis value " + std::to_string(axes[i]) + " exceeds output shape bounds (" +
                       std::to_string(rank) + ")");
      if (position < 0)
        fail(name, "Expected non-negative axes, but got " + std::to_string(position) + " at index " +
                       std::to_string(i) + ".");
      shape[std::size_t(position)] = sizes[i];
    }
    requireOutputSlot(name, outputs.count());
    outputs.setDescriptor(0, InferenceValue::Descriptor(denseArrayDescriptor(input.scalarType, shape)));
  });
}

void broadcastInDimsValueInference(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  const std::string_view name = broadcastInDimsKernelName;
  asKernelError(name, [&] {
    Kernel::validateInputCount(name, 3, inputs.count());
    Kernel::validateOutputCount(name, 1, outputs.count());
    const NDArrayRawView input = inputs.rawTensorView(0);
    const NDArrayMutableRawView output = outputs.mutableRawTensorView(0);
    auto [sizes, axes] = sizesAndAxes(inputs.operands());
    const int64_t rank = input.rank();
    for (int64_t &axis : axes)
      if (axis < 0)
        axis += rank;
    std::vector<int64_t> expected(input.shape().begin(), input.shape().end());
    if (!axes.empty()) {
      if (std::ssize(axes) > rank)
        fail(name, "Expected axes to have between 1 and " + std::to_string(rank) + " elements, but it has " +
                       std::to_string(axes.size()) + ".");
      int64_t previous = -1;
      for (std::size_t i = 0; i < axes.size(); ++i) {
        const int64_t axis = axes[i];
        if (axis < 0)
          fail(name, "Expected non-negative axes, but got " + std::to_string(axis) + " at index " +
                         std::to_string(i) + ".");
        if (axis >= rank)
          fail(name, "Axis value " + std::to_string(axis) + " exceeds input rank " + std::to_string(rank));
        if (axis <= previous)
          fail(name, "Axes values should not decrease.");
        previous = axis;
      }
      for (std::size_t i = 0; i < axes.size(); ++i) {
        const int64_t extent = input.shape()[std::size_t(axes[i])];
        if (extent != 1)
          fail(name, "Expected input dimension " + std::to_string(axes[i]) + " to be 1, but got " +
                         std::to_string(extent) + ".");
        expected[std::size_t(axes[i])] = sizes[i];
      }
    }
    requireOutput(name, output, input.scalarType(), expected);
    copyStretched(name, input, output);
  });
}

// --- broadcast_shapes ---------------------------------------------------------------

void broadcastShapesTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs,
                                  const Kernel::ExecutionContext &) {
  const std::string_view name = broadcastShapesKernelName;
  asKernelError(name, [&] {
    Kernel::validateInputCount(name, 2, inputs.count());
    const TensorShapeAndType first = Kernel::requireNDArrayInput(name, 0, inputs);
    const TensorShapeAndType second = Kernel::requireNDArrayInput(name, 1, inputs);
    const int64_t a = entryCount(first.shape), b = entryCount(second.shape);
    const int64_t length = (a < 0 || b < 0) ? -1 : std::max(a, b);
    requireOutputSlot(name, outputs.count());
    outputs.setDescriptor(0, InferenceValue::Descriptor(denseArrayDescriptor(first.scalarType, {length})));
  });
}

void broadcastShapesValueInference(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  const std::string_view name = broadcastShapesKernelName;
  asKernelError(name, [&] {
    Kernel::validateInputCount(name, 2, inputs.count());
    Kernel::validateOutputCount(name, 1, outputs.count());
    // A rank-0 shape vector reads as the single extent 1.
    const auto shapeVector = [&](int64_t index) {
      std::vector<int64_t> entries = parameterList(name, inputs.operands(), index, ScalarType::uint32);
      return inputs.rawTensorView(index).rank() == 0 ? std::vector<int64_t>{1} : entries;
    };
    const std::vector<int64_t> first = shapeVector(0), second = shapeVector(1);
    const NDArrayMutableRawView output = outputs.mutableRawTensorView(0);
    if (output.scalarType() != ScalarType::uint32)
      fail(name, scalarTypeMismatchMessage("output", 0, ScalarType::uint32, output.scalarType()));
    // Aligned at the end: equal extents, or an extent 1 that takes the
    // other's (so 0 against 1 gives 0, as everywhere in the runtime).
    const std::size_t w = std::max(first.size(), second.size());
    std::vector<uint32_t> shape(w);
    for (std::size_t k = 0; k < w; ++k) {
      const int64_t e = k < first.size() ? first[first.size() - 1 - k] : 1;
      const int64_t f = k < second.size() ? second[second.size() - 1 - k] : 1;
      if (e != f && e != 1 && f != 1)
        fail(name, "Invalid broadcasting indices: " + std::to_string(e) + " vs " + std::to_string(f));
      shape[w - 1 - k] = uint32_t(e == 1 ? f : e);
    }
    const std::vector<int64_t> length{int64_t(shape.size())};
    if (!std::ranges::equal(output.shape(), length))
      fail(name, shapeMismatchMessage("output", 0, length, output.shape()));
    if (shape.empty())
      return;
    NDArrayMutableRawView destination = output;
    destination.copyElements(NDArrayRawView(
        std::span<const std::byte>(reinterpret_cast<const std::byte *>(shape.data()), shape.size() * 4), 0,
        ScalarType::uint32, length));
  });
}

// --- broadcast_to -------------------------------------------------------------------

void broadcastToTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs,
                              const Kernel::ExecutionContext &) {
  const std::string_view name = broadcastToKernelName;
  asKernelError(name, [&] {
    Kernel::validateInputCount(name, 2, inputs.count());
    const TensorShapeAndType input = Kernel::requireNDArrayInput(name, 0, inputs);
    const std::vector<int64_t> target = parameterList(name, inputs.operands(), 1, ScalarType::uint32);
    if (target.size() < input.shape.size())
      fail(name, "Expected the output rank (" + std::to_string(target.size()) +
                     ") to be greater or equal to the input rank (" + std::to_string(input.shape.size()) + ").");
    requireOutputSlot(name, outputs.count());
    outputs.setDescriptor(0, InferenceValue::Descriptor(denseArrayDescriptor(input.scalarType, target)));
  });
}

void broadcastToValueInference(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  const std::string_view name = broadcastToKernelName;
  asKernelError(name, [&] {
    Kernel::validateInputCount(name, 2, inputs.count());
    Kernel::validateOutputCount(name, 1, outputs.count());
    const NDArrayRawView input = inputs.rawTensorView(0);
    const std::vector<int64_t> target = parameterList(name, inputs.operands(), 1, ScalarType::uint32);
    const NDArrayMutableRawView output = outputs.mutableRawTensorView(0);
    requireOutput(name, output, input.scalarType(), target);
    const int64_t rank = input.rank(), targetRank = int64_t(target.size());
    if (rank > targetRank)
      fail(name, "Expected the output rank (" + std::to_string(targetRank) +
                     ") to be greater or equal to the input rank (" + std::to_string(rank) + ").");
    // Aligned at the end, an input dimension either equals the target's or
    // is 1 and repeats.
    for (int64_t d = 0; d < rank; ++d) {
      const int64_t extent = input.shape()[std::size_t(d)];
      if (extent != target[std::size_t(targetRank - rank + d)] && extent != 1)
        fail(name, "Expected input dimension " + std::to_string(d) + " to be 1, but got " + std::to_string(extent) +
                       ".");
    }
    copyStretched(name, input, output);
  });
}

} // namespace TarselRuntime::Layout
