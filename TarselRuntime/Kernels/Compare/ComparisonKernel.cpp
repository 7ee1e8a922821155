#include "TarselRuntime/Kernels/Compare/ComparisonKernel.h"

#include "TarselRuntime/Kernel/Broadcast.h"
#include "TarselRuntime/Kernel/KernelOperands.h"
#include "TarselRuntime/Kernels/Compare/ComparisonLoops.h"
#include "TarselRuntime/Kernels/OpNameResolver.h"
#include "TarselRuntime/Kernels/Unary/UnaryKernel.h"
#include "TarselRuntime/Support/KernelError.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace TarselRuntime::Compare {

namespace {

template <Rule R>
void inferType(Kernel::InputTypes inputs, Kernel::OutputTypes outputs, const Kernel::ExecutionContext &) {
  constexpr std::string_view name = kernelName(R);
  Kernel::validateInputCount(name, 2, inputs.count());
  TensorShapeAndType lhs = Kernel::requireNDArrayInput(name, 0, inputs);
  TensorShapeAndType rhs = Kernel::requireNDArrayInput(name, 1, inputs);
  if (lhs.scalarType != rhs.scalarType)
    throw KernelError::invalidParameters(std::string(name), "Expected inputs to have the same type.");
  const DimensionArray shape = broadcastShapes(name, lhs.shape, rhs.shape);
  if (outputs.count() < 1)
    Kernel::validateOutputCount(name, 1, outputs.count());
  outputs.setDescriptor(0, InferenceValue::Descriptor(Unary::unaryOutputDescriptor(
                               ScalarType::bool_, std::vector<int64_t>(shape.begin(), shape.end()))));
}

template <Rule R>
void inferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  constexpr std::string_view name = kernelName(R);
  Kernel::validateInputCount(name, 2, inputs.count());
  Kernel::validateOutputCount(name, 1, outputs.count());
  const NDArrayRawView lhs = inputs.rawTensorView(0);
  const NDArrayRawView rhs = inputs.rawTensorView(1);
  const NDArrayMutableRawView output = outputs.mutableRawTensorView(0);
  const CompareLoop loop = comparisonLoop(R, lhs.scalarType());
  if (!loop)
    throw KernelError::unsupportedType(std::string(name), lhs.scalarType());
  loop(lhs, rhs, output);
}

template <Rule R> constexpr OpNameEntry entry(std::string_view opName) {
  return {opName, &inferType<R>, &inferValue<R>};
}

constexpr std::array<OpNameEntry, 6> entries{{
    entry<Rule::equal>("tarsel.equal"),
    entry<Rule::equal>("tarsel.decomposable.broadcasting_equal"),
    entry<Rule::notEqual>("tarsel.not_equal"),
    entry<Rule::notEqual>("tarsel.decomposable.broadcasting_not_equal"),
    entry<Rule::greater>("tarsel.greater"),
    entry<Rule::greater>("tarsel.decomposable.broadcasting_greater"),
}};

} // namespace

std::optional<Callable> resolveComparisonKernel(const Kernel::ResolutionContext &context) {
  return resolveByOpName(context, entries);
}

} // namespace TarselRuntime::Compare
