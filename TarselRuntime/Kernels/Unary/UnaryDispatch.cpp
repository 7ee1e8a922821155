#include "TarselRuntime/Kernels/Unary/UnaryDispatch.h"

#include "TarselRuntime/Kernels/Unary/UnaryLoops.h"
#include "TarselRuntime/Support/KernelError.h"

#include <array>
#include <string>
#include <utility>

namespace TarselRuntime::Unary {

namespace {

constexpr std::size_t typeCount = TarselNumerics::scalarTypeCount;

template <UnaryOp Op, std::size_t I> constexpr UnaryLoop entry() {
  constexpr auto s = static_cast<ScalarType>(I);
  if constexpr (isRealUnaryType(s))
    return &realUnaryLoop<Op, s>;
  else if constexpr (isIntegerUnaryType(s))
    return &integerUnaryLoop<Op, s>;
  else if constexpr (TarselNumerics::isComplex(s) && unaryOpRow(Op).complex != ComplexRule::refused)
    return &complexUnaryLoop<Op, s>;
  else
    return nullptr;
}

template <UnaryOp Op, std::size_t... I>
constexpr std::array<UnaryLoop, sizeof...(I)> makeTable(std::index_sequence<I...>) {
  return {entry<Op, I>()...};
}

// Entry s of an op's table: its loop for the scalar type of raw value s.
template <UnaryOp Op> constexpr std::array<UnaryLoop, typeCount> loops = makeTable<Op>(std::make_index_sequence<typeCount>());

template <UnaryOp Op>
void dispatch(const NDArrayRawView &input, const NDArrayMutableRawView &output, ScalarType scalarType) {
  const auto index = static_cast<std::size_t>(scalarType);
  const UnaryLoop loop = index < typeCount ? loops<Op>[index] : nullptr;
  if (!loop)
    throw KernelError::unsupportedType(std::string(unaryOpName(Op)), scalarType);
  loop(input, output);
}

constexpr std::array<UnaryScalarTypeSwitch, unaryOpCount> switches{
#define TARSEL_UNARY_OP(op, ...) &dispatch<UnaryOp::op>,
#include "TarselRuntime/Kernels/Unary/UnaryOps.def"
};

} // namespace

UnaryScalarTypeSwitch unaryScalarTypeSwitch(UnaryOp op) noexcept { return switches[static_cast<std::size_t>(op)]; }

#define TARSEL_UNARY_OP(op, Name, ...)                                                                            \
  void dispatch##Name(const NDArrayRawView &input, const NDArrayMutableRawView &output, ScalarType scalarType) {  \
    dispatch<UnaryOp::op>(input, output, scalarType);                                                            \
  }
#include "TarselRuntime/Kernels/Unary/UnaryOps.def"

} // namespace TarselRuntime::Unary
