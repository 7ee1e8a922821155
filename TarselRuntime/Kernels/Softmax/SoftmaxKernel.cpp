#include "TarselRuntime/Kernels/Softmax/SoftmaxKernel.h"

#include "TarselRuntime/Arrays/ScalarValue.h"
#include "TarselRuntime/Kernels/BuiltinOperands.h"
#include "TarselRuntime/Kernels/DenseDescriptor.h"
#include "TarselRuntime/Kernels/OpNameResolver.h"
#include "TarselRuntime/Kernels/Softmax/SoftmaxLoops.h"
#include "TarselRuntime/Support/KernelError.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace TarselRuntime::Softmax {

namespace {

[[noreturn]] void fail(std::string message) {
  throw KernelError::invalidParameters(softmaxKernelName, std::move(message));
}

constexpr std::array<OpNameEntry, 1> entries{{{softmaxKernelName, softmaxTypeInference, softmaxValueInference}}};

std::string typeName(ScalarType type) { return std::string(TarselNumerics::name(type)); }

/// The axis operand: a scalar read as an integer of its own type (so an
/// int32 −1 stays −1), or the first element of an int32 array.
int64_t readAxis(const Kernel::Inputs &inputs) {
  if (const std::optional<Scalar> scalar = inputs.scalar(1)) {
    const std::optional<int64_t> axis = scalarIntegerValue(*scalar);
    if (!axis)
      fail("Expected the axis to be an integer, but it has scalar type " + typeName(scalar->scalarType) + ".");
    return *axis;
  }
  const NDArrayRawView axis = inputs.rawTensorView(1);
  if (axis.scalarType() != ScalarType::int32)
    fail("Expected the axis to be an int32 array, but it has scalar type " + typeName(axis.scalarType()) + ".");
  const std::byte *start = axis._view().startAddress();
  if (axis.scalarCount() < 1 || !start)
    fail("Expected the axis array to hold an element.");
  int32_t value;
  std::memcpy(&value, start, sizeof value);
  return value;
}

} // namespace

std::optional<Callable> resolveSoftmaxKernel(const Kernel::ResolutionContext &context) {
  return resolveByOpName(context, entries);
}

void softmaxTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs, const Kernel::ExecutionContext &) {
  asKernelError(softmaxKernelName, [&] {
    Kernel::validateInputCount(softmaxKernelName, 2, inputs.count());
    const std::optional<TensorShapeAndType> input = inputs.tensorShapeAndType(0);
    if (!input)
      fail("Expected first input to be a tensor.");
    requireOutputSlot(softmaxKernelName, outputs.count());
    outputs.setDescriptor(0, InferenceValue::Descriptor(denseArrayDescriptor(input->scalarType, input->shape)));
  });
}

void softmaxValueInference(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  asKernelError(softmaxKernelName, [&] {
    Kernel::validateInputCount(softmaxKernelName, 2, inputs.count());
    Kernel::validateOutputCount(softmaxKernelName, 1, outputs.count());
    const NDArrayRawView input = inputs.rawTensorView(0);
    const NDArrayMutableRawView output = outputs.mutableRawTensorView(0);
    const int64_t axis = readAxis(inputs), rank = input.rank();
    if (axis < -2 * rank || axis >= rank)
      fail("Axis " + std::to_string(axis) + " is out of range for an input of rank " + std::to_string(rank) + ".");
    softmax(input, output, axis < 0 ? axis + rank : axis);
  });
}

void softmax(const NDArrayRawView &input, const NDArrayMutableRawView &output, int64_t axis) {
  const int64_t rank = input.rank();
  const int64_t given = axis;
  if (axis < 0)
    axis += rank;
  if (axis < 0 || axis >= rank)
    fail("Axis " + std::to_string(given) + " is out of range for an input of rank " + std::to_string(rank) + ".");
  const SoftmaxLoop loop = softmaxLoop(input.scalarType());
  if (!loop)
    throw KernelError::unsupportedType(softmaxKernelName, input.scalarType());
  if (output.scalarType() != input.scalarType())
    fail("Expected the output to have scalar type " + typeName(input.scalarType()) + ", but it has " +
         typeName(output.scalarType()) + ".");
  if (!std::ranges::equal(input.shape(), output.shape()))
    fail("Expected the output to have the input's shape.");
  if (!output._view().hasTrivialInterleave())
    fail("Raw view must have trivial interleave to be converted to typed view");
  loop(input, output, axis);
}

} // namespace TarselRuntime::Softmax
