#include "TarselRuntime/Kernels/Compare/NotKernel.h"

#include "TarselRuntime/Kernel/Broadcast.h"
#include "TarselRuntime/Kernel/KernelOperands.h"
#include "TarselRuntime/Kernels/OpNameResolver.h"
#include "TarselRuntime/Kernels/Unary/UnaryKernel.h"
#include "TarselRuntime/Support/KernelError.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace TarselRuntime::Compare {

namespace {

constexpr std::string_view notName = "tarsel.not";

std::string shapeText(std::span<const int64_t> shape) {
  std::string text = "[";
  for (std::size_t i = 0; i < shape.size(); ++i)
    text += (i ? ", " : "") + std::to_string(shape[i]);
  return text + "]";
}

template <class T> void negate(const NDArrayRawView &input, const NDArrayMutableRawView &output) {
  const NDArrayMutableView<T> out = output.view<T>(notName);
  const NDArrayView<T> in = input.view<T>(notName);
  if (!std::ranges::equal(input.shape(), output.shape()))
    throw KernelError::invalidParameters(std::string(notName), "Expected an output of shape " +
                                                                   shapeText(input.shape()) + ", but got " +
                                                                   shapeText(output.shape()) + ".");
  broadcastElementwise(notName, out, [](T x) { return static_cast<T>(x == T(0)); }, in);
}

void inferType(Kernel::InputTypes inputs, Kernel::OutputTypes outputs, const Kernel::ExecutionContext &) {
  Kernel::validateInputCount(notName, 1, inputs.count());
  TensorShapeAndType input = Kernel::requireNDArrayInput(notName, 0, inputs);
  if (outputs.count() < 1)
    Kernel::validateOutputCount(notName, 1, outputs.count());
  outputs.setDescriptor(
      0, InferenceValue::Descriptor(Unary::unaryOutputDescriptor(input.scalarType, std::move(input.shape))));
}

void inferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  Kernel::validateInputCount(notName, 1, inputs.count());
  Kernel::validateOutputCount(notName, 1, outputs.count());
  const NDArrayRawView input = inputs.rawTensorView(0);
  const NDArrayMutableRawView output = outputs.mutableRawTensorView(0);
  switch (input.scalarType()) {
  case ScalarType::bool_: return negate<bool>(input, output);
  case ScalarType::int8: return negate<int8_t>(input, output);
  case ScalarType::uint8: return negate<uint8_t>(input, output);
  default: throw KernelError::unsupportedType(std::string(notName), input.scalarType());
  }
}

constexpr std::array<OpNameEntry, 1> entries{{{notName, &inferType, &inferValue}}};

} // namespace

std::optional<Callable> resolveNotKernel(const Kernel::ResolutionContext &context) {
  return resolveInferenceByOpName(context, entries);
}

} // namespace TarselRuntime::Compare
