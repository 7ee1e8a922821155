//===- QuantizationChecks.h - operand rules of quantization -----*- C++ -*-===//
//
// The shared rules of the quantization operands (input, scale, the two
// offsets and the axis) that `tarsel.quantize` and `tarsel.dequantize`
// verify, and the non-unit-dimension test that tells per-axis from
// per-tensor scales.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSEL_QUANTIZATIONCHECKS_H
#define TARSEL_COMPILER_DIALECTS_TARSEL_QUANTIZATIONCHECKS_H

#include "mlir/IR/BuiltinTypeInterfaces.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/Value.h"
#include "llvm/ADT/STLFunctionalExtras.h"

namespace mlir::tarsel {

/// Starts an error diagnostic on the checked op (its `emitOpError`).
using QuantizationErrorEmitter = llvm::function_ref<InFlightDiagnostic()>;

/// Checks, in order, and reports the first broken rule through `emitError`:
/// the offsets agree in rank and length, the scale agrees with `offset1`,
/// the axis is a scalar, a single-element vector or (per tensor) the vector
/// [0, 1, ..., rank-1] with scalar scale and offsets, a constant axis of a
/// per-axis scale lies within the input's rank and the scale has the input's
/// length there, and a constant scale holds no negative value (zero passes).
/// `offset2` may be null. Checks needing a constant axis are skipped for a
/// computed one.
LogicalResult verifyQuantizationParameters(QuantizationErrorEmitter emitError,
                                           Value input, Value scale,
                                           Value offset1, Value offset2,
                                           Value axis);

/// True when `type` is ranked and some dimension is not 1 (a dynamic one
/// included).
bool hasNonUnitDim(ShapedType type);

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_DIALECTS_TARSEL_QUANTIZATIONCHECKS_H
