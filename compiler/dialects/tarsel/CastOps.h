//===- CastOps.h - declarations of the cast op family -----------*- C++ -*-===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSEL_CASTOPS_H
#define TARSEL_COMPILER_DIALECTS_TARSEL_CASTOPS_H

#include "mlir/IR/Types.h"

namespace mlir::tarsel {

/// True when the element type of `middle` (the type itself when not shaped)
/// holds every value of the element type of `source` exactly, so that a cast
/// chain source -> middle -> result gives what source -> result gives:
/// integers of the same signedness and no narrower, or unsigned into wider
/// signed (the Boolean counts as unsigned 1-bit); floats with no fewer
/// exponent and mantissa bits and the special values of the source;
/// integers into a float whose significand and range hold them all; complex
/// types part by part, a real source into a complex middle by its real part.
/// False for every other pair, float into integer among them.
bool canSkipIntermediateCast(Type middle, Type source);

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_DIALECTS_TARSEL_CASTOPS_H
