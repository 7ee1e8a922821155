#include "TarselRuntime/Kernels/Conv/Conv2DKernel.h"

#include "TarselRuntime/Kernels/Conv/Conv2DDirect.h"
#include "TarselRuntime/Kernels/Conv/Conv2DGemm.h"
#include "TarselRuntime/Kernels/Conv/ConvElements.h"
#include "TarselRuntime/Kernels/Conv/ConvParameters.h"
#include "TarselRuntime/Kernels/DenseDescriptor.h"
#include "TarselRuntime/Kernels/OpNameResolver.h"
#include "TarselRuntime/Support/KernelError.h"

#include <array>
#include <string>
#include <vector>

namespace TarselRuntime::Conv {

namespace {

[[noreturn]] void refuse(std::string message) {
  throw KernelError::invalidParameters(std::string(conv2dKernelName), std::move(message));
}

/// 5 inputs, else 6; a count that is neither is refused with the message of
/// the six-input check.
int64_t checkInputCount(int64_t count) {
  if (count != 5)
    Kernel::validateInputCount(conv2dKernelName, 6, count);
  return count;
}

void checkRank(std::span<const int64_t> shape, const char *what) {
  if (shape.size() != 4)
    refuse(std::string(what) + " must have rank 4, got " + std::to_string(shape.size()));
}

/// The output extent of type inference: dynamic when the input or kernel
/// extent is, refused when below 1.
int64_t inferredExtent(int64_t extent, int64_t kernel, int64_t stride, int64_t pad, int64_t dilation,
                       const char *axis) {
  if (extent < 0 || kernel < 0)
    return -1;
  const std::optional<int64_t> out = convolutionOutputExtent(extent, kernel, stride, pad, dilation);
  if (!out)
    refuse("Conv2D: output extent leaves the 64-bit range");
  if (*out < 1)
    refuse(std::string("Conv2D: output ") + axis + " is non-positive; input too small for kernel/dilation");
  return *out;
}

/// The operands and parameters of a value call, read in the kernel's order.
struct ValueOperands {
  NDArrayRawView input, weight;
  Conv2DParameters parameters;
};

ValueOperands readValueOperands(const Kernel::Inputs &inputs, const Kernel::Outputs &outputs) {
  const int64_t count = checkInputCount(inputs.count());
  Conv2DParameters p;
  if (count == 6) {
    const std::array<int64_t, 2> pads = readInt32Padding<2>(inputs, 3, conv2dKernelName);
    p.padH = pads[0];
    p.padW = pads[1];
  }
  Kernel::validateOutputCount(conv2dKernelName, 1, outputs.count());
  ValueOperands operands{inputs.rawTensorView(0), inputs.rawTensorView(1), p};
  const int64_t dilationIndex = count == 6 ? 4 : 3;
  const std::array<int64_t, 2> stride = readIntPair(inputs.rawTensorView(2), conv2dKernelName, "stride");
  const std::array<int64_t, 2> dilation =
      readIntPair(inputs.rawTensorView(dilationIndex), conv2dKernelName, "dilation");
  operands.parameters.strideH = stride[0];
  operands.parameters.strideW = stride[1];
  operands.parameters.dilationH = dilation[0];
  operands.parameters.dilationW = dilation[1];
  operands.parameters.groupCount =
      readIntScalar(inputs.rawTensorView(dilationIndex + 1), conv2dKernelName, "groups");
  return operands;
}

/// Multiply-adds of one group, saturated at the largest 64-bit value.
int64_t groupWork(int64_t mg, int64_t cg, int64_t kh, int64_t kw, int64_t oh, int64_t ow) {
  int64_t work = 1;
  for (const int64_t factor : {mg, cg, kh, kw, oh, ow})
    if (__builtin_mul_overflow(work, factor, &work))
      return INT64_MAX;
  return work;
}

constexpr std::array<OpNameEntry, 1> fastEntries{{
    {conv2dKernelName, &conv2dTypeInference, &conv2dValueInference},
}};
constexpr std::array<OpNameEntry, 1> referenceEntries{{
    {conv2dKernelName, &conv2dTypeInference, &conv2dReferenceValueInference},
}};

} // namespace

void conv2dTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs, const Kernel::ExecutionContext &) {
  const int64_t count = checkInputCount(inputs.count());
  Conv2DParameters p;
  if (count == 6) {
    const std::array<int64_t, 2> pads = readInt32Padding<2>(Kernel::Inputs(inputs.operands()), 3, conv2dKernelName);
    p.padH = pads[0];
    p.padW = pads[1];
  }
  const TensorShapeAndType input = Kernel::requireNDArrayInput(conv2dKernelName, 0, inputs);
  const TensorShapeAndType weight = Kernel::requireNDArrayInput(conv2dKernelName, 1, inputs);
  const std::optional<NDArrayRawView> stride = inputs.operands().rawTensorViewIfPresent(2);
  if (!stride)
    refuse("stride not available during type inference");
  const std::array<int64_t, 2> strides = readIntPair(*stride, conv2dKernelName, "stride");
  const std::optional<NDArrayRawView> dilation = inputs.operands().rawTensorViewIfPresent(count == 6 ? 4 : 3);
  if (!dilation)
    refuse("dilation not available during type inference");
  const std::array<int64_t, 2> dilations = readIntPair(*dilation, conv2dKernelName, "dilation");
  // The extents below divide by the strides.
  if (strides[0] < 1 || strides[1] < 1)
    refuse("stride must be positive");
  checkRank(input.shape, "input");
  checkRank(weight.shape, "weight");
  std::vector<int64_t> shape{input.shape[0], weight.shape[0],
                             inferredExtent(input.shape[2], weight.shape[2], strides[0], p.padH, dilations[0], "height"),
                             inferredExtent(input.shape[3], weight.shape[3], strides[1], p.padW, dilations[1], "width")};
  outputs.setDescriptor(0, InferenceValue::Descriptor(denseArrayDescriptor(input.scalarType, std::move(shape))));
}

void conv2dEntry(const NDArrayRawView &input, const NDArrayRawView &weight, const Conv2DParameters &p,
                 const NDArrayMutableRawView &output) {
  checkConv2DScalarTypes(input, weight, output);
  const ScalarType type = input.scalarType();
  checkConv2DRank(input, "input");
  checkConv2DRank(weight, "weight");
  checkConv2DRank(output, "output");
  if (p.strideH < 1 || p.strideW < 1)
    refuse("stride must be positive");
  if (p.dilationH < 1 || p.dilationW < 1)
    refuse("dilation must be positive");
  if (p.groupCount < 1)
    refuse("groupCount must be positive");
  const int64_t C = input.shape()[1], Cout = weight.shape()[0], weightChannels = weight.shape()[1];
  const std::string groups = std::to_string(p.groupCount);
  if (C % p.groupCount != 0)
    refuse("input channels (" + std::to_string(C) + ") not divisible by groupCount (" + groups + ")");
  if (Cout % p.groupCount != 0)
    refuse("output channels (" + std::to_string(Cout) + ") not divisible by groupCount (" + groups + ")");
  if (weightChannels != C / p.groupCount)
    refuse("weight input channels (" + std::to_string(weightChannels) + ") must equal input channels / groupCount (" +
           std::to_string(C / p.groupCount) + ")");
  if (!visitConvElement(type, [](auto) {})) {
    conv2dDirect(input, weight, p, output); // refuses the type
    return;
  }
  checkConv2DOutput(input, weight, p, output);
  const std::span<const int64_t> wShape = weight.shape(), outShape = output.shape();
  // The output's spatial extents equal the formula's (checked above).
  const int64_t work =
      groupWork(Cout / p.groupCount, C / p.groupCount, wShape[2], wShape[3], outShape[2], outShape[3]);
  if (work >= conv2dGemmThreshold)
    conv2dGEMM(input, weight, p, output);
  else
    conv2dDirect(input, weight, p, output);
}

void conv2dValueInference(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  const ValueOperands operands = readValueOperands(inputs, outputs);
  conv2dEntry(operands.input, operands.weight, operands.parameters, outputs.mutableRawTensorView(0));
}

void conv2dReferenceValueInference(Kernel::Inputs inputs, Kernel::Outputs outputs,
                                   const Kernel::ExecutionContext &) {
  const ValueOperands operands = readValueOperands(inputs, outputs);
  if (operands.parameters.groupCount < 1)
    refuse("groupCount must be positive, got " + std::to_string(operands.parameters.groupCount) + ".");
  conv2dDirect(operands.input, operands.weight, operands.parameters, outputs.mutableRawTensorView(0));
}

std::optional<Callable> conv2dFastResolver(const Kernel::ResolutionContext &context) {
  return resolveByOpName(context, fastEntries);
}

std::optional<Callable> conv2dReferenceResolver(const Kernel::ResolutionContext &context) {
  return resolveByOpName(context, referenceEntries);
}

} // namespace TarselRuntime::Conv
