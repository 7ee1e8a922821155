#include "TarselRuntime/Kernels/Compare/ComparisonKernel.h"

#include "TarselNumerics/BFloat16.h"
#include "TarselRuntime/Kernel/Broadcast.h"
#include "TarselRuntime/Kernel/KernelOperands.h"
#include "TarselRuntime/Kernels/OpNameResolver.h"
#include "TarselRuntime/Kernels/Unary/UnaryKernel.h"
#include "TarselRuntime/Support/KernelError.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace TarselRuntime::Compare {

namespace {

enum class Rule { equal, notEqual, greater };

constexpr std::string_view kernelName(Rule rule) {
  switch (rule) {
  case Rule::equal: return "tarsel.equal";
  case Rule::notEqual: return "tarsel.not_equal";
  case Rule::greater: return "tarsel.greater";
  }
  return {};
}

/// The value a rule compares: half-precision types widen exactly to binary32.
template <class T> auto comparable(T x) {
  if constexpr (std::is_same_v<T, _Float16> || std::is_same_v<T, TarselNumerics::BFloat16>)
    return static_cast<float>(x);
  else
    return x;
}

template <Rule R> struct Compare {
  template <class T> bool operator()(T a, T b) const {
    const auto x = comparable(a), y = comparable(b);
    if constexpr (R == Rule::equal)
      return x == y;
    else if constexpr (R == Rule::notEqual)
      return x != y;
    else
      return x > y;
  }
};

template <Rule R, class T>
void compareLoop(const NDArrayRawView &a, const NDArrayRawView &b, const NDArrayMutableRawView &output) {
  constexpr std::string_view name = kernelName(R);
  // Output first, so that its type and layout are refused before the inputs'.
  const NDArrayMutableView<bool> out = output.view<bool>(name);
  const NDArrayView<T> lhs = a.view<T>(name);
  const NDArrayView<T> rhs = b.view<T>(name);
  broadcastElementwise(name, out, Compare<R>{}, lhs, rhs);
}

using CompareLoop = void (*)(const NDArrayRawView &, const NDArrayRawView &, const NDArrayMutableRawView &);

template <Rule R> CompareLoop loopFor(ScalarType type) {
  using BF16 = TarselNumerics::BFloat16;
  switch (type) {
  case ScalarType::bool_: return &compareLoop<R, bool>;
  case ScalarType::int8: return &compareLoop<R, int8_t>;
  case ScalarType::int16: return &compareLoop<R, int16_t>;
  case ScalarType::int32: return &compareLoop<R, int32_t>;
  case ScalarType::int64: return &compareLoop<R, int64_t>;
  case ScalarType::uint8: return &compareLoop<R, uint8_t>;
  case ScalarType::uint16: return &compareLoop<R, uint16_t>;
  case ScalarType::uint32: return &compareLoop<R, uint32_t>;
  case ScalarType::uint64: return &compareLoop<R, uint64_t>;
  case ScalarType::float16: return &compareLoop<R, _Float16>;
  case ScalarType::bfloat16: return &compareLoop<R, BF16>;
  case ScalarType::float32: return &compareLoop<R, float>;
  case ScalarType::float64: return &compareLoop<R, double>;
  default: return nullptr;
  }
}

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
  const CompareLoop loop = loopFor<R>(lhs.scalarType());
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
