//===- UnaryOps.h - declarations of the unary op family ---------*- C++ -*-===//
//
// Functions that the generated classes of UnaryOps.td call, beside the
// shared ones of TarselOpSupport.h. The family's op classes themselves are
// declared with every other op through TarselDialect.h.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSEL_UNARYOPS_H
#define TARSEL_COMPILER_DIALECTS_TARSEL_UNARYOPS_H

#include "mlir/IR/Location.h"
#include "mlir/IR/ValueRange.h"
#include "llvm/ADT/SmallVector.h"

#include <optional>

namespace mlir::tarsel {

/// The component rule of the complex part ops: operand 0's shaped type with
/// its complex element type replaced by the component type (shape and
/// encoding kept). Fails when there is no operand or it holds no complex
/// elements, reporting why when a location is given.
LogicalResult inferComplexPartResultType(std::optional<Location> location,
                                         ValueRange operands,
                                         SmallVectorImpl<Type> &inferred);

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_DIALECTS_TARSEL_UNARYOPS_H
