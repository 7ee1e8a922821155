#include "TarselRuntime/Kernels/Shape/ReshapeKernel.h"

#include "TarselRuntime/Arrays/DimensionArray.h"
#include "TarselRuntime/Arrays/LayoutIndexing.h"
#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Kernels/DenseDescriptor.h"
#include "TarselRuntime/Kernels/DenseRun.h"
#include "TarselRuntime/Kernels/KernelPhases.h"
#include "TarselRuntime/Kernels/Shape/ShapeParameters.h"
#include "TarselRuntime/Support/KernelError.h"

#include <algorithm>
#include <array>
#include <string>

namespace TarselRuntime::Shape {

namespace {

[[noreturn]] void fail(std::string_view kernelName, std::string message) {
  throw KernelError::invalidParameters(std::string(kernelName), std::move(message));
}

constexpr std::array<KernelPhases, 1> phases{{{reshapeKernelName, reshapeTypeInference, reshapeValueInference}}};

/// The product of the entries (1 for none); a product that does not fit in
/// 64 bits is refused.
int64_t elementCount(std::string_view kernelName, std::span<const int64_t> shape) {
  int64_t count = 1;
  for (int64_t extent : shape)
    if (__builtin_mul_overflow(count, extent, &count))
      fail(kernelName, "The element count of shape " + formatIntList(shape) + " does not fit in 64 bits.");
  return count;
}

/// The elements of a dense view in another shape of the same count, densely
/// laid out.
NDArrayUnownedView denseViewAs(const NDArrayUnownedView &view, std::span<const int64_t> shape) {
  return NDArrayUnownedView::unchecked(view.storage(), view.scalarType(), DimensionArray(shape), denseStrides(shape),
                                       DimensionArray::repeating(1, shape.size()));
}

} // namespace

std::optional<Callable> resolveReshapeKernel(const Kernel::ResolutionContext &context) {
  return resolveKernelPhases(context, phases);
}

std::vector<int64_t> inferReshapeOutputShape(std::string_view kernelName, std::span<const int64_t> inputShape,
                                             std::span<const int64_t> requested) {
  const auto unknown = std::ranges::count_if(requested, [](int64_t extent) { return extent < 0; });
  std::vector<int64_t> shape(requested.begin(), requested.end());
  if (unknown == 0) {
    if (elementCount(kernelName, requested) != elementCount(kernelName, inputShape))
      fail(kernelName, "The output shape must have the same number of elements as the input shape. Got " +
                           formatIntList(inputShape) + " -> " + formatIntList(requested));
    return shape;
  }
  if (unknown > 1)
    fail(kernelName, "The output shape must have at most one unknown dimension, but it has " +
                         std::to_string(unknown) + ".");
  const int64_t inputCount = elementCount(kernelName, inputShape);
  if (!inputShape.empty() && inputCount <= 0)
    fail(kernelName, "Input shape can not be empty when inferring an unknown dimension.");
  // Zero entries and the unknown one are left out of the known product; a
  // count that does not divide evenly is refused by the value phase.
  std::vector<int64_t> known;
  std::ranges::copy_if(requested, std::back_inserter(known), [](int64_t extent) { return extent >= 1; });
  const int64_t knownCount = elementCount(kernelName, known);
  *std::ranges::find_if(shape, [](int64_t extent) { return extent < 0; }) = inputCount / knownCount;
  return shape;
}

NDArrayDescriptor reshapeOutputDescriptor(std::span<const int64_t> inputShape, ScalarType scalarType,
                                          const NDArrayRawView &shapeParameter) {
  if (shapeParameter.rank() != 1)
    fail(reshapeKernelName, "Expected shape parameter to be 1-dimensional, but got rank " +
                                std::to_string(shapeParameter.rank()) + ".");
  if (!isShapeEntryType(shapeParameter.scalarType()))
    fail(reshapeKernelName, "Expected shape parameter to be int16, int32, uint16, or uint32. Got " +
                                std::string(TarselNumerics::name(shapeParameter.scalarType())) + ".");
  const std::vector<int64_t> requested = readIntegerEntries(shapeParameter, shapeParameter.shape()[0]);
  return denseArrayDescriptor(scalarType, inferReshapeOutputShape(reshapeKernelName, inputShape, requested));
}

void reshapeTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs, const Kernel::ExecutionContext &) {
  asKernelError(reshapeKernelName, [&] {
    Kernel::validateInputCount(reshapeKernelName, 2, inputs.count());
    Kernel::validateOutputCount(reshapeKernelName, 1, outputs.count());
    const std::optional<TensorShapeAndType> input = inputs.tensorShapeAndType(0);
    if (!input)
      fail(reshapeKernelName, "Expected first input to be a tensor.");
    const std::optional<NDArrayRawView> shapeParameter = inputs.operands().rawTensorViewIfPresent(1);
    if (!shapeParameter)
      fail(reshapeKernelName, "Expected shape parameter to be available during type inference (param intent).");
    const NDArrayDescriptor output = reshapeOutputDescriptor(input->shape, input->scalarType, *shapeParameter);
    outputs.setDescriptor(0, InferenceValue::Descriptor(output));
  });
}

void reshapeValueInference(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  asKernelError(reshapeKernelName, [&] {
    Kernel::validateInputCount(reshapeKernelName, 2, inputs.count());
    Kernel::validateOutputCount(reshapeKernelName, 1, outputs.count());
    copyReshapedBytes(inputs.rawTensorView(0), outputs.mutableRawTensorView(0));
  });
}

void copyReshapedBytes(const NDArrayRawView &input, const NDArrayMutableRawView &output) {
  asKernelError(reshapeKernelName, [&] {
    if (input.scalarType() != output.scalarType())
      fail(reshapeKernelName, "Input and output scalar types must match. Got input: " +
                                  std::string(TarselNumerics::name(input.scalarType())) +
                                  ", output: " + std::string(TarselNumerics::name(output.scalarType())));
    const int64_t count = elementCount(reshapeKernelName, input.shape());
    const int64_t outputCount = elementCount(reshapeKernelName, output.shape());
    if (count != outputCount)
      fail(reshapeKernelName, "Input and output must have the same number of elements. Got input: " +
                                  std::to_string(count) + ", output: " + std::to_string(outputCount));
    if (count == 0)
      return;
    // A dense side is seen in the other side's shape (the same elements in
    // the same row-major order), so that a strided input meets an output of
    // its own shape, which the copy walks in tiles.
    NDArrayMutableRawView target = output;
    NDArrayRawView source = input;
    const bool denseInput = input._view().isContiguous(), denseOutput = output._view().isContiguous();
    if (denseOutput && !denseInput)
      target = NDArrayMutableRawView(denseViewAs(output._view(), input.shape()));
    else if (denseInput && !denseOutput)
      source = NDArrayRawView(denseViewAs(input._view(), output.shape()));
    // Dense views that share bytes move as one overlap-safe block; any other
    // pair that shares bytes goes through a copy of the input, so that no
    // element is overwritten before it is read.
    if (!(denseInput && denseOutput) && viewsOverlap(input._view(), output._view())) {
      const DenseRun copy = DenseRun::scratch(input.scalarType(), count);
      copy.view().copyElements(input);
      target.copyElements(copy.view().readView());
      return;
    }
    target.copyElements(source);
  });
}

} // namespace TarselRuntime::Shape
