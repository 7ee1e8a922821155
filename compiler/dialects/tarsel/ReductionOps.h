//===- ReductionOps.h - declarations of the reduction op family -*- C++ -*-===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSEL_REDUCTIONOPS_H
#define TARSEL_COMPILER_DIALECTS_TARSEL_REDUCTIONOPS_H

#include "compiler/dialects/tarsel/AxisOperands.h"

#include "mlir/IR/Operation.h"

namespace mlir::tarsel {

/// True unless operand 1 of `op` (the axes) has a static length above the
/// rank of operand 0 (the input).
bool axesFitInputRank(Operation *op);

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_DIALECTS_TARSEL_REDUCTIONOPS_H
