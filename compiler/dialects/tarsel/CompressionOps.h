//===- CompressionOps.h - declarations of the compression ops ---*- C++ -*-===//
//
// Functions that the generated classes of CompressionOps.td call.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSEL_COMPRESSIONOPS_H
#define TARSEL_COMPILER_DIALECTS_TARSEL_COMPRESSIONOPS_H

#include "mlir/IR/ValueRange.h"

namespace mlir::tarsel {

/// True when the operands of a lookup-table op are three and the third,
/// `vector_axis`, comes from a constant-like op.
bool hasConstantVectorAxis(ValueRange operands);

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_DIALECTS_TARSEL_COMPRESSIONOPS_H
