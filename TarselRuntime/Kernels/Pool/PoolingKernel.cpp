#include "TarselRuntime/Kernels/Pool/PoolingKernel.h"

#include "TarselRuntime/Kernels/BuiltinOperands.h"
#include "TarselRuntime/Kernels/DenseDescriptor.h"
#include "TarselRuntime/Kernels/OpNameResolver.h"
#include "TarselRuntime/Kernels/Shape/ShapeParameters.h"
#include "TarselRuntime/Support/CheckedArithmetic.h"
#include "TarselRuntime/Support/KernelError.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace TarselRuntime::Pool {

namespace {

/// What sets the four ops apart.
struct PoolOp {
  const char *name;
  bool max;
  std::size_t axes; // pooled axes: 2 or 3

  int64_t inputCount() const { return max ? 5 : 4; }
  int64_t rank() const { return int64_t(axes) + 2; }
};

constexpr PoolOp maxPool2D{maxPool2DKernelName, true, 2}, maxPool3D{maxPool3DKernelName, true, 3},
    sumPool2D{sumPool2DKernelName, false, 2}, sumPool3D{sumPool3DKernelName, false, 3};

[[noreturn]] void fail(const PoolOp &op, std::string message) {
  throw KernelError::invalidParameters(op.name, std::move(message));
}

std::string typeName(ScalarType type) { return std::string(TarselNumerics::name(type)); }

/// The kernel sizes, strides and dilations, one entry per pooled axis.
struct PoolParameters {
  std::vector<int64_t> kernel, stride, dilation;
};

/// The first `op.axes` entries of a uint32 parameter array.
std::vector<int64_t> readParameter(const PoolOp &op, const NDArrayRawView &parameter, const char *label) {
  if (parameter.scalarType() != ScalarType::uint32 || parameter.scalarCount() < int64_t(op.axes))
    fail(op, std::string("Expected ") + label + " to be a uint32 array of at least " + std::to_string(op.axes) +
                 " elements.");
  return Shape::readIntegerEntries(parameter, int64_t(op.axes));
}

void checkStrides(const PoolOp &op, const std::vector<int64_t> &strides) {
  if (std::ranges::any_of(strides, [](int64_t s) { return s < 1; }))
    fail(op, "Stride values must be positive");
}

/// A dilation of 0 would never advance along a window.
void checkDilations(const PoolOp &op, const std::vector<int64_t> &dilations) {
  if (std::ranges::any_of(dilations, [](int64_t d) { return d < 1; }))
    fail(op, "Dilation values must be positive");
}

/// The parameters of a value call, checked as type inference checks them.
PoolParameters readValueParameters(const PoolOp &op, const Kernel::Inputs &inputs) {
  PoolParameters p{readParameter(op, inputs.rawTensorView(1), "kernel_sizes"),
                   readParameter(op, inputs.rawTensorView(2), "strides"),
                   readParameter(op, inputs.rawTensorView(3), "dilation")};
  checkStrides(op, p.stride);
  checkDilations(op, p.dilation);
  return p;
}

/// The parameter at `position` during type inference: "<label> must be
/// available" when only its type is known.
std::vector<int64_t> readAvailableParameter(const PoolOp &op, const Kernel::InputTypes &inputs, int64_t position,
                                            const char *label) {
  const std::optional<NDArrayRawView> parameter = inputs.operands().rawTensorViewIfPresent(position);
  if (!parameter)
    fail(op, std::string(label) + " must be available");
  return readParameter(op, *parameter, label);
}

bool readCeilMode(const PoolOp &op, const Kernel::InputTypes &inputs) {
  const std::optional<NDArrayRawView> ceilMode = inputs.operands().rawTensorViewIfPresent(4);
  if (!ceilMode)
    fail(op, "ceil_mode must be available");
  const std::byte *start = ceilMode->_view().startAddress();
  if (ceilMode->scalarType() != ScalarType::bool_ || ceilMode->scalarCount() < 1 || !start)
    fail(op, "Expected ceil_mode to be a bool array of one element.");
  return *start != std::byte{0};
}

void checkRank(const PoolOp &op, int64_t rank) {
  if (rank != op.rank())
    fail(op, "Expected input of rank " + std::to_string(op.rank()) + ", but got rank " + std::to_string(rank) + ".");
}

void inferType(const PoolOp &op, const Kernel::InputTypes &inputs, const Kernel::OutputTypes &outputs) {
  asKernelError(op.name, [&] {
    Kernel::validateInputCount(op.name, op.inputCount(), inputs.count());
    const std::optional<TensorShapeAndType> input = inputs.tensorShapeAndType(0);
    if (!input)
      fail(op, "Expected input tensor at index 0");
    checkRank(op, std::ssize(input->shape));
    PoolParameters p;
    p.kernel = readAvailableParameter(op, inputs, 1, "kernel_sizes");
    p.stride = readAvailableParameter(op, inputs, 2, "strides");
    checkStrides(op, p.stride);
    p.dilation = readAvailableParameter(op, inputs, 3, "dilation");
    checkDilations(op, p.dilation);
    const bool ceilMode = op.max && readCeilMode(op, inputs);

    std::vector<int64_t> shape{input->shape[0], input->shape[1]};
    for (std::size_t a = 0; a < op.axes; ++a) {
      const int64_t x = input->shape[a + 2];
      // A dynamic input extent gives a dynamic output extent.
      const int64_t extent = x < 0 ? -1 : pooledExtent(op.max, ceilMode, x, p.kernel[a], p.stride[a], p.dilation[a]);
      const bool refused = op.name == std::string_view(maxPool2DKernelName) ? extent <= 0 : extent < 0;
      if (x >= 0 && refused)
        fail(op, "Invalid parameters produce non-positive output dimensions");
      shape.push_back(extent);
    }
    requireOutputSlot(op.name, outputs.count());
    outputs.setDescriptor(0, InferenceValue::Descriptor(denseArrayDescriptor(input->scalarType, std::move(shape))));
  });
}

void inferValue(const PoolOp &op, const Kernel::Inputs &inputs, const Kernel::Outputs &outputs) {
  asKernelError(op.name, [&] {
    Kernel::validateInputCount(op.name, op.inputCount(), inputs.count());
    Kernel::validateOutputCount(op.name, 1, outputs.count());
    const NDArrayRawView input = inputs.rawTensorView(0);
    const NDArrayMutableRawView output = outputs.mutableRawTensorView(0);
    const PoolParameters p = readValueParameters(op, inputs);

    const ScalarType type = output.scalarType();
    const PoolLoop loop = op.max ? maxPoolLoop(type) : sumPoolLoop(type, op.axes == 2);
    if (!loop)
      throw KernelError::unsupportedType(op.name, type);
    if (input.scalarType() != type)
      fail(op, "Expected the input to have the output's scalar type " + typeName(type) + ", but it has " +
                   typeName(input.scalarType()) + ".");
    checkRank(op, input.rank());
    if (output.rank() != op.rank() || output.shape()[0] != input.shape()[0] || output.shape()[1] != input.shape()[1])
      fail(op, "Expected the output to be of rank " + std::to_string(op.rank()) +
                   " with the input's first two extents.");
    if (!output._view().hasTrivialInterleave())
      fail(op, "Raw view must have trivial interleave to be converted to typed view");

    PoolWindow window;
    const std::size_t first = 3 - op.axes;
    for (std::size_t a = 0; a < op.axes; ++a) {
      window.kernel[first + a] = p.kernel[a];
      window.stride[first + a] = p.stride[a];
      window.dilation[first + a] = p.dilation[a];
    }
    loop(input, output, window);
  });
}

/// The phases of one op, as the resolver binds them.
template <const PoolOp &Op>
void typeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs, const Kernel::ExecutionContext &) {
  inferType(Op, inputs, outputs);
}
template <const PoolOp &Op>
void valueInference(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  inferValue(Op, inputs, outputs);
}

constexpr std::array<OpNameEntry, 4> entries{{
    {maxPool2DKernelName, typeInference<maxPool2D>, valueInference<maxPool2D>},
    {maxPool3DKernelName, typeInference<maxPool3D>, valueInference<maxPool3D>},
    {sumPool2DKernelName, typeInference<sumPool2D>, valueInference<sumPool2D>},
    {sumPool3DKernelName, typeInference<sumPool3D>, valueInference<sumPool3D>},
}};

} // namespace

std::optional<Callable> resolvePoolingKernel(const Kernel::ResolutionContext &context) {
  return resolveByOpName(context, entries);
}

int64_t pooledExtent(bool maxOp, bool ceilMode, int64_t x, int64_t k, int64_t s, int64_t d) {
  const int64_t q = checkedSub(checkedSub(x, checkedMul(d, checkedSub(k, 1))), 1);
  if (!maxOp)
    return q / s + 1;
  const double quotient = double(q) / double(s);
  return int64_t(ceilMode ? std::ceil(quotient) : std::floor(quotient)) + 1;
}

} // namespace TarselRuntime::Pool
