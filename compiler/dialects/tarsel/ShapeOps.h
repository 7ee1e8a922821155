//===- ShapeOps.h - declarations of the shape op family ---------*- C++ -*-===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSEL_SHAPEOPS_H
#define TARSEL_COMPILER_DIALECTS_TARSEL_SHAPEOPS_H

#include "mlir/IR/Value.h"

namespace mlir::tarsel {

/// True when `value`, the result of an op whose operand 0 is the input and
/// operand 1 the shape (a reshape or a broadcast_to), has the input's shape
/// for certain: the shape is a constant and the input is static with the
/// result's shape, or the shape is a `tarsel.concat` of one-element
/// constants, one per input dimension, each equal to that static size.
/// Warns "input and outputs must be ranked tensors" when either is not a
/// ranked tensor.
bool isNoopReshape(Value value);

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_DIALECTS_TARSEL_SHAPEOPS_H
