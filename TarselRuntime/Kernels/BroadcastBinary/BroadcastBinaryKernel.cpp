#include "TarselRuntime/Kernels/BroadcastBinary/BroadcastBinaryKernel.h"

#include "TarselRuntime/Kernel/Broadcast.h"
#include "TarselRuntime/Kernels/BroadcastBinary/BroadcastBinaryBody.h"
#include "TarselRuntime/Kernels/BroadcastBinary/BroadcastBinaryLoops.h"
#include "TarselRuntime/Kernels/OpNameResolver.h"
#include "TarselRuntime/Kernels/Unary/UnaryKernel.h"
#include "TarselRuntime/Support/KernelError.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace TarselRuntime::BroadcastBinary {

namespace {

constexpr std::string_view plainName(BinaryOp op) {
  switch (op) {
  case BinaryOp::add: return "tarsel.add";
  case BinaryOp::sub: return "tarsel.sub";
  case BinaryOp::mul: return "tarsel.mul";
  case BinaryOp::divide: return "tarsel.divide";
  case BinaryOp::floorDivide: return "tarsel.floor_divide";
  case BinaryOp::modulo: return "tarsel.modulo";
  case BinaryOp::pow: return "tarsel.pow";
  case BinaryOp::minimum: return "tarsel.minimum";
  case BinaryOp::maximum: return "tarsel.maximum";
  }
  return {};
}

template <BinaryOp Op>
void inferType(Kernel::InputTypes inputs, Kernel::OutputTypes outputs, const Kernel::ExecutionContext &) {
  inferBinaryElementwiseType(inputs, outputs, plainName(Op));
}

template <BinaryOp Op>
void inferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  runBinaryElementwiseKernel(inputs, outputs, plainName(Op), Op);
}

template <BinaryOp Op> constexpr OpNameEntry entry(std::string_view name) {
  return {name, &inferType<Op>, &inferValue<Op>};
}

constexpr std::array<OpNameEntry, 18> entries{{
    entry<BinaryOp::add>("tarsel.add"),
    entry<BinaryOp::add>("tarsel.decomposable.broadcasting_add"),
    entry<BinaryOp::sub>("tarsel.sub"),
    entry<BinaryOp::sub>("tarsel.decomposable.broadcasting_sub"),
    entry<BinaryOp::mul>("tarsel.mul"),
    entry<BinaryOp::mul>("tarsel.decomposable.broadcasting_mul"),
    entry<BinaryOp::divide>("tarsel.divide"),
    entry<BinaryOp::divide>("tarsel.decomposable.broadcasting_divide"),
    entry<BinaryOp::floorDivide>("tarsel.floor_divide"),
    entry<BinaryOp::floorDivide>("tarsel.decomposable.broadcasting_floor_divide"),
    entry<BinaryOp::pow>("tarsel.pow"),
    entry<BinaryOp::pow>("tarsel.decomposable.broadcasting_pow"),
    entry<BinaryOp::maximum>("tarsel.maximum"),
    entry<BinaryOp::maximum>("tarsel.decomposable.broadcasting_maximum"),
    entry<BinaryOp::minimum>("tarsel.minimum"),
    entry<BinaryOp::minimum>("tarsel.decomposable.broadcasting_minimum"),
    entry<BinaryOp::modulo>("tarsel.modulo"),
    entry<BinaryOp::modulo>("tarsel.decomposable.broadcasting_modulo"),
}};

BinaryLoop loopFor(BinaryOp op, ScalarType scalarType) {
  if (BinaryLoop loop = integerBinaryLoop(op, scalarType))
    return loop;
  if (BinaryLoop loop = floatingBinaryLoop(op, scalarType))
    return loop;
  return complexBinaryLoop(op, scalarType);
}

} // namespace

std::optional<Callable> resolveFastBinaryKernel(const Kernel::ResolutionContext &context) noexcept {
  try {
    return resolveByOpName(context, entries);
  } catch (...) {
    // A fast entry never fails resolution: a symbol it cannot read is one it
    // does not claim, and the reference list is asked next.
    return std::nullopt;
  }
}

NDArrayDescriptor binaryElementwiseOutputDescriptor(const TensorShapeAndType &first,
                                                    const TensorShapeAndType &second,
                                                    std::string_view kernelName) {
  if (first.scalarType != second.scalarType)
    throw KernelError::invalidParameters(std::string(kernelName), "Expected inputs to have the same type.");
  const DimensionArray shape = broadcastShapes(kernelName, first.shape, second.shape);
  return Unary::unaryOutputDescriptor(first.scalarType, std::vector<int64_t>(shape.begin(), shape.end()));
}

void inferBinaryElementwiseType(Kernel::InputTypes inputs, Kernel::OutputTypes outputs,
                                std::string_view kernelName) {
  if (inputs.count() != 2)
    throw KernelError::invalidParameters(std::string(kernelName), "Expected two inputs.");
  const std::optional<TensorShapeAndType> first = inputs.tensorShapeAndType(0);
  const std::optional<TensorShapeAndType> second = inputs.tensorShapeAndType(1);
  if (!first || !second)
    throw KernelError::invalidParameters(std::string(kernelName), "Expected operands to be tensors.");
  const NDArrayDescriptor descriptor = binaryElementwiseOutputDescriptor(*first, *second, kernelName);
  // A call without an output has nowhere to put the type: refused as a
  // missing output.
  if (outputs.count() < 1)
    Kernel::validateOutputCount(kernelName, 1, outputs.count());
  outputs.setDescriptor(0, InferenceValue::Descriptor(descriptor));
}

void CallFaults::throwIfAny(std::string_view kernelName) const {
  if (divisionByZero_.load(std::memory_order_relaxed))
    throw KernelError::invalidParameters(std::string(kernelName), "Integer division by zero.");
  if (overflow_.load(std::memory_order_relaxed))
    throw KernelError::invalidParameters(std::string(kernelName), "Integer division overflow.");
}

void runBinaryElementwiseKernel(Kernel::Inputs inputs, Kernel::Outputs outputs, std::string_view kernelName,
                                BinaryOp op) {
  Kernel::validateInputCount(kernelName, 2, inputs.count());
  Kernel::validateOutputCount(kernelName, 1, outputs.count());
  asKernelError(kernelName, [&] {
    const NDArrayRawView first = inputs.rawTensorView(0);
    const NDArrayRawView second = inputs.rawTensorView(1);
    const NDArrayMutableRawView output = outputs.mutableRawTensorView(0);
    const BinaryLoop loop = loopFor(op, first.scalarType());
    if (!loop)
      throw KernelError::unsupportedType(std::string(kernelName), first.scalarType());
    loop(kernelName, first, second, output);
  });
}

} // namespace TarselRuntime::BroadcastBinary
