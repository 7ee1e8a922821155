#include "TarselRuntime/Kernels/Unary/UnaryKernel.h"

#include "TarselRuntime/Kernels/OpNameResolver.h"

#include <array>
#include <numeric>
#include <utility>

namespace TarselRuntime::Unary {

namespace {

template <UnaryOp Op>
void inferType(Kernel::InputTypes inputs, Kernel::OutputTypes outputs, const Kernel::ExecutionContext &) {
  unaryTypeInference(unaryOpName(Op), std::move(inputs), std::move(outputs));
}

template <UnaryOp Op>
void inferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  unaryValueInference(unaryOpName(Op), unaryScalarTypeSwitch(Op), std::move(inputs), std::move(outputs));
}

constexpr std::array<OpNameEntry, unaryOpCount> entries{{
#define TARSEL_UNARY_OP(op, Name, opName, ...) {opName, &inferType<UnaryOp::op>, &inferValue<UnaryOp::op>},
#include "TarselRuntime/Kernels/Unary/UnaryOps.def"
}};

} // namespace

std::optional<Callable> resolveUnaryKernel(const Kernel::ResolutionContext &context) {
  return resolveByOpName(context, entries);
}

NDArrayDescriptor unaryOutputDescriptor(ScalarType scalarType, std::vector<int64_t> shape) {
  const std::size_t rank = shape.size();
  std::vector<int64_t> ordering(rank);
  std::iota(ordering.begin(), ordering.end(), int64_t(0));
  return NDArrayDescriptor(scalarType, std::move(shape), {}, std::vector<int64_t>(rank, 1), std::move(ordering));
}

void unaryTypeInference(std::string_view name, Kernel::InputTypes inputs, Kernel::OutputTypes outputs) {
  Kernel::validateInputCount(name, 1, inputs.count());
  TensorShapeAndType input = Kernel::requireNDArrayInput(name, 0, inputs);
  // Only output 0 gets a type; further outputs are refused by the value
  // phase.
  if (outputs.count() < 1)
    Kernel::validateOutputCount(name, 1, outputs.count());
  outputs.setDescriptor(0, InferenceValue::Descriptor(unaryOutputDescriptor(input.scalarType, std::move(input.shape))));
}

void unaryValueInference(std::string_view name, UnaryScalarTypeSwitch dispatch, Kernel::Inputs inputs,
                         Kernel::Outputs outputs) {
  Kernel::validateInputCount(name, 1, inputs.count());
  Kernel::validateOutputCount(name, 1, outputs.count());
  const NDArrayRawView input = inputs.rawTensorView(0);
  const NDArrayMutableRawView output = outputs.mutableRawTensorView(0);
  dispatch(input, output, input.scalarType());
}

} // namespace TarselRuntime::Unary
