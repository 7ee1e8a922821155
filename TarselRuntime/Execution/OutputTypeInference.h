#pragma once
// The parts of output type inference that do not run the program: the type
// by which a caller's value is described to a type-inference function, and
// the merge of an inferred output type with the type the function declares.

#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Kernel/Operand.h"
#include "TarselRuntime/Program/OperandType.h"

namespace TarselRuntime {

/// The type that describes `value` to a register declared as a type: for an
/// array, the descriptor of its layout (scalar type, shape, strides as
/// alignments, interleave and ordering); for an image, its width, height and
/// pixel format. Any other operand is refused with TarselError
/// (invalidValue) "Cannot convert operand of type <kind> to
/// ValueDescriptor".
OperandType typeDescribingValue(const Operand &value);

/// The descriptor of an output whose type was inferred. An inferred image
/// replaces the declared one; an inferred array gives its scalar type and
/// shape, and the declared array its alignments, interleave and ordering.
/// Refused with TarselError (invalidValue): kinds that differ ("Type
/// inference gave operand kind mismatched with expected output kind:
/// inferred <kind>, static <kind>") and ranks that differ ("Type inference
/// must preserve rank: inferred <rank>, static <rank>").
InferenceValue::Descriptor mergeInferredDescriptor(const InferenceValue::Descriptor &inferred,
                                                   const InferenceValue::Descriptor &declared);

} // namespace TarselRuntime
