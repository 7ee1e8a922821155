// The unary loops of the complex types, for the ten ops with a complex rule:
// every part widened to double precision, the real-arithmetic formula of
// TarselNumerics/ComplexUnaryRules.h, each part rounded once back. The
// product and quotient loops serve five ops through the four functions they
// receive.

#include "TarselNumerics/ComplexUnaryRules.h"
#include "TarselRuntime/Kernels/Unary/UnaryDriver.h"
#include "TarselRuntime/Kernels/Unary/UnaryLoops.h"

#include <array>

namespace TarselRuntime::Unary {

namespace {

namespace Rules = TarselNumerics::Unary;

/// A formula parameterised by four double-precision functions.
using ParameterisedFormula = TarselNumerics::Complex<double> (*)(TarselNumerics::Complex<double>, DoubleFunction,
                                                                  DoubleFunction, DoubleFunction, DoubleFunction);

/// The product and quotient loops: one per type, serving several ops through
/// the functions they receive.
template <class C, ParameterisedFormula Formula>
void complexUnaryFunctionsLoop(std::string_view name, const NDArrayRawView &input, const NDArrayMutableRawView &output,
                               const std::array<DoubleFunction, 4> &f) {
  runUnaryLoop<C>(
      name, input, output,
      [f](C z) {
        return Rules::inDoublePrecision(z, [&f](auto w) { return Formula(w, f[0], f[1], f[2], f[3]); });
      },
      ElementCost::libraryCall);
}

/// The loop of a fixed formula.
template <class C, TarselNumerics::Complex<double> (*Formula)(TarselNumerics::Complex<double>)>
void complexUnaryFormulaLoop(std::string_view name, const NDArrayRawView &input, const NDArrayMutableRawView &output) {
  runUnaryLoop<C>(name, input, output, [](C z) { return Rules::inDoublePrecision(z, Formula); },
                  ElementCost::libraryCall);
}

// The loops, one per complex type.
template <class C> constexpr auto complexUnaryProductLoop = &complexUnaryFunctionsLoop<C, Rules::complexProduct>;
template <class C> constexpr auto complexUnaryQuotientLoop = &complexUnaryFunctionsLoop<C, Rules::complexQuotient>;
template <class C> constexpr auto complexUnaryCosLoop = &complexUnaryFormulaLoop<C, Rules::complexCos>;
template <class C> constexpr auto complexUnaryExpLoop = &complexUnaryFormulaLoop<C, Rules::complexExp>;
template <class C> constexpr auto complexUnaryLogLoop = &complexUnaryFormulaLoop<C, Rules::complexLog>;
template <class C> constexpr auto complexUnarySigmoidLoop = &complexUnaryFormulaLoop<C, Rules::complexSigmoid>;
template <class C> constexpr auto complexUnarySiluLoop = &complexUnaryFormulaLoop<C, Rules::complexSilu>;

} // namespace

template <UnaryOp Op, ScalarType S>
void complexUnaryLoop(const NDArrayRawView &input, const NDArrayMutableRawView &output) {
  static_assert(TarselNumerics::isComplex(S));
  using C = UnaryElement<S>;
  constexpr UnaryOpRow row = unaryOpRow(Op);
  static_assert(row.complex != ComplexRule::refused, "the op refuses complex inputs");
  if constexpr (row.complex == ComplexRule::product)
    complexUnaryProductLoop<C>(row.name, input, output, row.complexFunctions);
  else if constexpr (row.complex == ComplexRule::quotient)
    complexUnaryQuotientLoop<C>(row.name, input, output, row.complexFunctions);
  else if constexpr (row.complex == ComplexRule::cos)
    complexUnaryCosLoop<C>(row.name, input, output);
  else if constexpr (row.complex == ComplexRule::exp)
    complexUnaryExpLoop<C>(row.name, input, output);
  else if constexpr (row.complex == ComplexRule::log)
    complexUnaryLogLoop<C>(row.name, input, output);
  else if constexpr (row.complex == ComplexRule::sigmoid)
    complexUnarySigmoidLoop<C>(row.name, input, output);
  else {
    static_assert(row.complex == ComplexRule::silu);
    complexUnarySiluLoop<C>(row.name, input, output);
  }
}

// The ops with a complex rule, on the three complex types; the others have
// no complex loop.
#define TARSEL_COMPLEX_LOOPS(op)                                                                                  \
  template void complexUnaryLoop<UnaryOp::op, ScalarType::cfloat16>(const NDArrayRawView &,                      \
                                                                    const NDArrayMutableRawView &);              \
  template void complexUnaryLoop<UnaryOp::op, ScalarType::cfloat32>(const NDArrayRawView &,                      \
                                                                    const NDArrayMutableRawView &);              \
  template void complexUnaryLoop<UnaryOp::op, ScalarType::cfloat64>(const NDArrayRawView &,                      \
                                                                    const NDArrayMutableRawView &);
#define TARSEL_COMPLEX_refused(op)
#define TARSEL_COMPLEX_product(op) TARSEL_COMPLEX_LOOPS(op)
#define TARSEL_COMPLEX_quotient(op) TARSEL_COMPLEX_LOOPS(op)
#define TARSEL_COMPLEX_cos(op) TARSEL_COMPLEX_LOOPS(op)
#define TARSEL_COMPLEX_exp(op) TARSEL_COMPLEX_LOOPS(op)
#define TARSEL_COMPLEX_log(op) TARSEL_COMPLEX_LOOPS(op)
#define TARSEL_COMPLEX_sigmoid(op) TARSEL_COMPLEX_LOOPS(op)
#define TARSEL_COMPLEX_silu(op) TARSEL_COMPLEX_LOOPS(op)
#define TARSEL_UNARY_OP(op, Name, opName, realRule, single, dbl, integerRule, complexRule, ...)                   \
  TARSEL_COMPLEX_##complexRule(op)
#include "TarselRuntime/Kernels/Unary/UnaryOps.def"

} // namespace TarselRuntime::Unary
