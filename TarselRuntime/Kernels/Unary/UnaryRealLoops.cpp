// The unary loops of the six real floating-point types: one per fixed rule
// and element type, and one per type that the sixteen library-function ops
// share, which receives the function.

#include "TarselNumerics/RealUnaryRules.h"
#include "TarselRuntime/Kernels/Unary/UnaryDriver.h"
#include "TarselRuntime/Kernels/Unary/UnaryLoops.h"

namespace TarselRuntime::Unary {

namespace {

namespace Rules = TarselNumerics::Unary;

template <class T>
void realUnaryFunctionLoop(std::string_view name, const NDArrayRawView &input, const NDArrayMutableRawView &output,
                           Rules::WorkingFunction<T> function) {
  runUnaryLoop<T>(name, input, output, [function](T x) { return Rules::applyFunction(x, function); },
                  ElementCost::libraryCall);
}

// The fixed-rule loops, one per element type.
template <class T>
constexpr auto realUnaryRoundLoop = &unaryRuleLoop<T, Rules::roundToNearestEven<T>, ElementCost::light>;
template <class T> constexpr auto realUnarySiluLoop = &unaryRuleLoop<T, Rules::silu<T>, ElementCost::libraryCall>;
template <class T>
constexpr auto realUnarySigmoidLoop = &unaryRuleLoop<T, Rules::sigmoid<T>, ElementCost::libraryCall>;
template <class T>
constexpr auto realUnaryRsqrtLoop = &unaryRuleLoop<T, Rules::reciprocalSquareRoot<T>, ElementCost::light>;
template <class T> constexpr auto realUnaryReluLoop = &unaryRuleLoop<T, Rules::relu<T>, ElementCost::light>;
template <class T> constexpr auto realUnaryAbsLoop = &unaryRuleLoop<T, Rules::absoluteValue<T>, ElementCost::light>;

/// The loop of a fixed-rule op.
template <class T> constexpr auto fixedRuleLoop(RealRule rule) {
  switch (rule) {
  case RealRule::round: return realUnaryRoundLoop<T>;
  case RealRule::silu: return realUnarySiluLoop<T>;
  case RealRule::sigmoid: return realUnarySigmoidLoop<T>;
  case RealRule::rsqrt: return realUnaryRsqrtLoop<T>;
  case RealRule::relu: return realUnaryReluLoop<T>;
  case RealRule::abs:
  case RealRule::function: break;
  }
  return realUnaryAbsLoop<T>;
}

} // namespace

template <UnaryOp Op, ScalarType S>
void realUnaryLoop(const NDArrayRawView &input, const NDArrayMutableRawView &output) {
  static_assert(isRealUnaryType(S));
  using T = UnaryElement<S>;
  constexpr UnaryOpRow row = unaryOpRow(Op);
  if constexpr (row.real != RealRule::function)
    fixedRuleLoop<T>(row.real)(row.name, input, output);
  else if constexpr (std::is_same_v<T, double>)
    realUnaryFunctionLoop<T>(row.name, input, output, row.doubleFunction);
  else
    realUnaryFunctionLoop<T>(row.name, input, output, row.singleFunction);
}

// Every op on every real type.
#define TARSEL_REAL_LOOP(op, S)                                                                                   \
  template void realUnaryLoop<UnaryOp::op, ScalarType::S>(const NDArrayRawView &, const NDArrayMutableRawView &);
#define TARSEL_UNARY_OP(op, ...)                                                                                  \
  TARSEL_REAL_LOOP(op, float64)                                                                                   \
  TARSEL_REAL_LOOP(op, float32)                                                                                   \
  TARSEL_REAL_LOOP(op, float16)                                                                                   \
  TARSEL_REAL_LOOP(op, bfloat16)                                                                                  \
  TARSEL_REAL_LOOP(op, float8e4m3fn)                                                                              \
  TARSEL_REAL_LOOP(op, float8e5m2)
#include "TarselRuntime/Kernels/Unary/UnaryOps.def"
#undef TARSEL_REAL_LOOP

} // namespace TarselRuntime::Unary
