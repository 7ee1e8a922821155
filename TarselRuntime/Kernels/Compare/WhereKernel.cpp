#include "TarselRuntime/Kernels/Compare/WhereKernel.h"

#include "TarselRuntime/Kernel/KernelOperands.h"
#include "TarselRuntime/Kernels/Compare/WhereDispatch.h"
#include "TarselRuntime/Kernels/OpNameResolver.h"
#include "TarselRuntime/Kernels/Unary/UnaryKernel.h"
#include "TarselRuntime/Support/KernelError.h"

#include <array>
#include <string>

namespace TarselRuntime::Compare {

namespace {

void inferType(Kernel::InputTypes inputs, Kernel::OutputTypes outputs, const Kernel::ExecutionContext &) {
  Kernel::validateInputCount(whereName, 3, inputs.count());
  TensorShapeAndType trueValues = Kernel::requireNDArrayInput(whereName, 1, inputs);
  const TensorShapeAndType falseValues = Kernel::requireNDArrayInput(whereName, 2, inputs);
  if (trueValues != falseValues)
    throw KernelError::invalidParameters(std::string(whereName),
                                         "true_values and false_values must have matching shape and scalar type");
  if (outputs.count() < 1)
    Kernel::validateOutputCount(whereName, 1, outputs.count());
  outputs.setDescriptor(0, InferenceValue::Descriptor(
                               Unary::unaryOutputDescriptor(trueValues.scalarType, std::move(trueValues.shape))));
}

void inferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  Kernel::validateInputCount(whereName, 3, inputs.count());
  Kernel::validateOutputCount(whereName, 1, outputs.count());
  const NDArrayRawView condition = inputs.rawTensorView(0);
  const NDArrayRawView trueValues = inputs.rawTensorView(1);
  const NDArrayRawView falseValues = inputs.rawTensorView(2);
  const NDArrayMutableRawView output = outputs.mutableRawTensorView(0);
  if (trueValues.scalarType() != falseValues.scalarType())
    throw KernelError::invalidParameters(
        std::string(whereName), "true_values type " + std::string(TarselNumerics::name(trueValues.scalarType())) +
                                    " does not match false_values type " +
                                    std::string(TarselNumerics::name(falseValues.scalarType())));
  dispatchWhere(condition, trueValues, falseValues, output, trueValues.scalarType());
}

constexpr std::array<OpNameEntry, 1> entries{{{whereName, &inferType, &inferValue}}};

} // namespace

std::optional<Callable> resolveWhereKernel(const Kernel::ResolutionContext &context) {
  return resolveInferenceByOpName(context, entries);
}

} // namespace TarselRuntime::Compare
