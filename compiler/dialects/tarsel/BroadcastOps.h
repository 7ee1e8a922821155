//===- BroadcastOps.h - declarations of the broadcast op family -*- C++ -*-===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSEL_BROADCASTOPS_H
#define TARSEL_COMPILER_DIALECTS_TARSEL_BROADCASTOPS_H

#include "mlir/IR/Value.h"
#include "llvm/ADT/SmallVector.h"

#include <cstdint>
#include <optional>

namespace mlir::tarsel {

/// The sizes a shape vector holds for certain: a constant's elements read as
/// unsigned 32-bit numbers, or the shape of the ranked operand of the
/// `tarsel.get_shape` that produces `shape` (dynamic sizes included).
std::optional<SmallVector<int64_t>> getConstantShapeValues(Value shape);

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_DIALECTS_TARSEL_BROADCASTOPS_H
