//===- QuantizationOps.h - declarations of the quantization ops -*- C++ -*-===//
//
// Functions that the generated classes of QuantizationOps.td call.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSEL_QUANTIZATIONOPS_H
#define TARSEL_COMPILER_DIALECTS_TARSEL_QUANTIZATIONOPS_H

#include "mlir/IR/Types.h"
#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/ADT/SmallVector.h"

namespace mlir::tarsel {

/// The refinement of the statistics ops: it never fails. When `infer`
/// succeeds and its types are not compatible with `returnTypes`, they
/// replace them; when it fails the declared types stay.
LogicalResult refineStatisticsResultTypes(
    SmallVectorImpl<Type> &returnTypes,
    llvm::function_ref<LogicalResult(SmallVectorImpl<Type> &)> infer);

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_DIALECTS_TARSEL_QUANTIZATIONOPS_H
