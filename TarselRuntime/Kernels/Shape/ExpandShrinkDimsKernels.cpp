#include "TarselRuntime/Kernels/Shape/ExpandShrinkDimsKernels.h"

#include "TarselRuntime/Arrays/NDArrayStorage.h"
#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Kernels/BuiltinOperands.h"
#include "TarselRuntime/Kernels/DenseDescriptor.h"
#include "TarselRuntime/Kernels/KernelPhases.h"
#include "TarselRuntime/Kernels/Shape/ReshapeKernel.h"
#include "TarselRuntime/Support/CheckedArithmetic.h"
#include "TarselRuntime/Support/IntArraySort.h"
#include "TarselRuntime/Support/KernelError.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>

namespace TarselRuntime::Shape {

namespace {

[[noreturn]] void fail(std::string_view kernelName, std::string message) {
  throw KernelError::invalidParameters(std::string(kernelName), std::move(message));
}

constexpr std::array<KernelPhases, 1> expandPhases{
    {{expandDimsKernelName, expandDimsTypeInference, expandDimsValueInference}}};
constexpr std::array<KernelPhases, 1> shrinkPhases{
    {{shrinkDimsKernelName, shrinkDimsTypeInference, shrinkDimsValueInference}}};

using ShapeRule = std::vector<int64_t> (*)(std::span<const int64_t>, std::span<const int64_t>);

/// The bytes of storage from the view's first element to the end of its
/// storage: the whole rest of a shared array's buffer, else the bytes its
/// elements reach.
int64_t storageBytesFromStart(const NDArrayUnownedView &view) {
  if (!view.startAddress())
    return 0;
  if (const NDArraySharedStorageBox *box = view.multiStorageBox())
    return std::max<int64_t>(box->bufferSize() - view.storage().offset, 0);
  return std::max<int64_t>(view.byteRange().end, 0);
}

void dimensionsTypeInference(const char *kernelName, ShapeRule rule, const Kernel::InputTypes &inputs,
                             const Kernel::OutputTypes &outputs) {
  asKernelError(kernelName, [&] {
    Kernel::validateInputCount(kernelName, 2, inputs.count());
    const std::optional<TensorShapeAndType> input = inputs.tensorShapeAndType(0);
    if (!input)
      fail(kernelName, "Expected first input to be a tensor.");
    const std::optional<NDArrayRawView> axes = inputs.operands().rawTensorViewIfPresent(1);
    if (!axes)
      fail(kernelName, "Expected axes to be available during type inference.");
    std::vector<int64_t> shape = rule(input->shape, readAxes(*axes));
    requireOutputSlot(kernelName, outputs.count());
    outputs.setDescriptor(0, InferenceValue::Descriptor(denseArrayDescriptor(input->scalarType, std::move(shape))));
  });
}

void dimensionsValueInference(const char *kernelName, const Kernel::Inputs &inputs, const Kernel::Outputs &outputs) {
  asKernelError(kernelName, [&] {
    Kernel::validateInputCount(kernelName, 2, inputs.count());
    Kernel::validateOutputCount(kernelName, 1, outputs.count());
    copyReshapedBytes(inputs.rawTensorView(0), outputs.mutableRawTensorView(0));
  });
}

/// `axis`, counted from the end when negative, which must lie in [0, rank)
/// ("Axis <a> out of range for <which> rank <rank>.", with the counted axis).
int64_t normalizedAxis(std::string_view kernelName, int64_t axis, int64_t rank, const char *which) {
  const int64_t position = axis < 0 ? checkedAdd(axis, rank) : axis;
  if (position < 0 || position >= rank)
    fail(kernelName, "Axis " + std::to_string(position) + " out of range for " + which + " rank " +
                         std::to_string(rank) + ".");
  return position;
}

} // namespace

std::optional<Callable> resolveExpandDimsKernel(const Kernel::ResolutionContext &context) {
  return resolveKernelPhases(context, expandPhases);
}

std::optional<Callable> resolveShrinkDimsKernel(const Kernel::ResolutionContext &context) {
  return resolveKernelPhases(context, shrinkPhases);
}

void expandDimsTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs, const Kernel::ExecutionContext &) {
  dimensionsTypeInference(expandDimsKernelName, expandDimsShape, inputs, outputs);
}

void shrinkDimsTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs, const Kernel::ExecutionContext &) {
  dimensionsTypeInference(shrinkDimsKernelName, shrinkDimsShape, inputs, outputs);
}

void expandDimsValueInference(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  dimensionsValueInference(expandDimsKernelName, inputs, outputs);
}

void shrinkDimsValueInference(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  dimensionsValueInference(shrinkDimsKernelName, inputs, outputs);
}

std::vector<int64_t> readAxes(const NDArrayRawView &axes) {
  if (axes.scalarType() != ScalarType::int32)
    fail(axesKernelName,
         "Expected axes to be int32, got " + std::string(TarselNumerics::name(axes.scalarType())) + ".");
  const int64_t count = axes.rank() == 0 ? 1 : axes.shape()[0];
  // The values are read one after another from the first element, whatever
  // the strides: all of them must lie in the array's storage (an empty or
  // broadcast array may hold fewer bytes than its first extent asks for).
  const int64_t available = storageBytesFromStart(axes._view());
  if (count > available / int64_t(sizeof(int32_t)))
    fail(axesKernelName, "Expected " + std::to_string(count) + " int32 axes in the axes storage, but it holds " +
                             std::to_string(available) + " bytes.");
  std::vector<int32_t> values(std::size_t(count), 0);
  if (count > 0)
    std::memcpy(values.data(), axes._view().startAddress(), values.size() * sizeof(int32_t));
  return std::vector<int64_t>(values.begin(), values.end());
}

std::vector<int64_t> expandDimsShape(std::span<const int64_t> shape, std::span<const int64_t> axes) {
  const int64_t outputRank = checkedAdd(std::ssize(shape), std::ssize(axes));
  std::vector<int64_t> normalized;
  for (int64_t axis : axes)
    normalized.push_back(normalizedAxis(expandDimsKernelName, axis, outputRank, "output"));
  intArraySort(normalized, std::less<>());
  // Each axis inserts its own dimension, repeated ones included ([0, 0] on
  // [3] gives [1, 1, 3]), in ascending order.
  std::vector<int64_t> result(shape.begin(), shape.end());
  for (int64_t position : normalized) {
    if (position > std::ssize(result))
      fail(expandDimsKernelName, "Axis " + std::to_string(position) +
                                     " cannot be inserted into a shape of rank " + std::to_string(result.size()) + ".");
    result.insert(result.begin() + position, 1);
  }
  return result;
}

std::vector<int64_t> shrinkDimsShape(std::span<const int64_t> shape, std::span<const int64_t> axes) {
  const int64_t rank = std::ssize(shape);
  std::vector<int64_t> normalized;
  for (int64_t axis : axes) {
    const int64_t position = normalizedAxis(shrinkDimsKernelName, axis, rank, "input");
    if (shape[std::size_t(position)] != 1)
      fail(shrinkDimsKernelName, "Can only shrink dims with size 1, but dim " + std::to_string(position) +
                                     " has size " + std::to_string(shape[std::size_t(position)]) + ".");
    normalized.push_back(position);
  }
  intArraySort(normalized, std::greater<>());
  // A repeated axis would remove a dimension it has not checked.
  if (const auto repeated = std::ranges::adjacent_find(normalized); repeated != normalized.end())
    fail(shrinkDimsKernelName, "Axis " + std::to_string(*repeated) + " is given more than once.");
  // Highest position first, so that no removal moves a later one.
  std::vector<int64_t> result(shape.begin(), shape.end());
  for (int64_t position : normalized)
    result.erase(result.begin() + position);
  return result;
}

} // namespace TarselRuntime::Shape
