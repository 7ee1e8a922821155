// The unary loops of the integer types of 8 to 128 bits: sinh and sigmoid
// through single precision, relu and abs of signed integers, the identity
// copy (round, and relu and abs of unsigned integers), and the refusal of a
// non-empty input by the seventeen ops without integer arithmetic.

#include "TarselNumerics/IntegerUnaryRules.h"
#include "TarselRuntime/Kernels/Unary/UnaryDriver.h"
#include "TarselRuntime/Kernels/Unary/UnaryLoops.h"
#include "TarselRuntime/Support/KernelError.h"

#include <string>

namespace TarselRuntime::Unary {

namespace {

namespace Rules = TarselNumerics::Unary;

/// Checks the operands as every loop does, then refuses any element at all:
/// an empty input succeeds and writes nothing.
template <class I>
void rejectIntegerUnaryInput(std::string_view name, const NDArrayRawView &input, const NDArrayMutableRawView &output) {
  if (checkUnaryOperands<I>(name, input, output) != 0)
    throw KernelError::unsupportedType(std::string(name), input.scalarType());
}

template <class I> constexpr I identity(I x) { return x; }

// The computing loops, one per element type; the copy serves round, and
// relu and abs of unsigned integers.
template <class I> constexpr auto unaryCopyLoop = &unaryRuleLoop<I, identity<I>, ElementCost::light>;
template <class I>
constexpr auto integerSinhLoop = &unaryRuleLoop<I, Rules::integerSinh<I>, ElementCost::libraryCall>;
template <class I>
constexpr auto integerSigmoidLoop = &unaryRuleLoop<I, Rules::integerSigmoid<I>, ElementCost::libraryCall>;
template <class I> constexpr auto integerReluLoop = &unaryRuleLoop<I, Rules::integerRelu<I>, ElementCost::light>;
template <class I> constexpr auto integerAbsLoop = &unaryRuleLoop<I, Rules::integerAbs<I>, ElementCost::light>;

} // namespace

template <UnaryOp Op, ScalarType S>
void integerUnaryLoop(const NDArrayRawView &input, const NDArrayMutableRawView &output) {
  static_assert(isIntegerUnaryType(S));
  using I = UnaryElement<S>;
  constexpr IntegerRule rule = unaryOpRow(Op).integer;
  constexpr std::string_view name = unaryOpName(Op);
  // relu and abs leave unsigned integers as they are.
  constexpr bool copies =
      rule == IntegerRule::copy || (std::is_unsigned_v<I> && (rule == IntegerRule::relu || rule == IntegerRule::abs));
  if constexpr (rule == IntegerRule::reject)
    rejectIntegerUnaryInput<I>(name, input, output);
  else if constexpr (copies)
    unaryCopyLoop<I>(name, input, output);
  else if constexpr (rule == IntegerRule::sinh)
    integerSinhLoop<I>(name, input, output);
  else if constexpr (rule == IntegerRule::sigmoid)
    integerSigmoidLoop<I>(name, input, output);
  else if constexpr (rule == IntegerRule::relu)
    integerReluLoop<I>(name, input, output);
  else {
    static_assert(rule == IntegerRule::abs);
    integerAbsLoop<I>(name, input, output);
  }
}

// Every op on every integer type.
#define TARSEL_INTEGER_LOOP(op, S)                                                                                \
  template void integerUnaryLoop<UnaryOp::op, ScalarType::S>(const NDArrayRawView &, const NDArrayMutableRawView &);
#define TARSEL_UNARY_OP(op, ...)                                                                                  \
  TARSEL_INTEGER_LOOP(op, int8)                                                                                   \
  TARSEL_INTEGER_LOOP(op, int16)                                                                                  \
  TARSEL_INTEGER_LOOP(op, int32)                                                                                  \
  TARSEL_INTEGER_LOOP(op, int64)                                                                                  \
  TARSEL_INTEGER_LOOP(op, int128)                                                                                 \
  TARSEL_INTEGER_LOOP(op, uint8)                                                                                  \
  TARSEL_INTEGER_LOOP(op, uint16)                                                                                 \
  TARSEL_INTEGER_LOOP(op, uint32)                                                                                 \
  TARSEL_INTEGER_LOOP(op, uint64)                                                                                 \
  TARSEL_INTEGER_LOOP(op, uint128)
#include "TarselRuntime/Kernels/Unary/UnaryOps.def"
#undef TARSEL_INTEGER_LOOP

} // namespace TarselRuntime::Unary
