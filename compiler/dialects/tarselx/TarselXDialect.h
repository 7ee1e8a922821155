//===- TarselXDialect.h - the hardware-constraint dialect -------*- C++ -*-===//
//
// The dialect `tarselx`: the `hw_constraints` and `image_constraints`
// encodings, the `hw_constraints` marker type, and the four ops that copy,
// view and cast tensors under hardware constraints.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSELX_TARSELXDIALECT_H
#define TARSEL_COMPILER_DIALECTS_TARSELX_TARSELXDIALECT_H

#include "compiler/dialects/tarsel/TarselDialect.h"

#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/Dialect.h"
#include "mlir/IR/DialectImplementation.h"
#include "mlir/IR/OpDefinition.h"
#include "mlir/IR/OpImplementation.h"
#include "mlir/Interfaces/InferTypeOpInterface.h"
#include "mlir/Interfaces/SideEffectInterfaces.h"
#include "llvm/ADT/SmallVector.h"

#include <optional>

namespace mlir {
class DialectRegistry;
} // namespace mlir

namespace mlir::QUIB::Compiler::TarselX {

/// Reads a list of sizes separated by `x` (`1x64x1`, `?` for dynamic, empty
/// allowed, no trailing `x`).
FailureOr<llvm::SmallVector<int64_t>> parseDimList(AsmParser &parser);
void printDimList(AsmPrinter &printer, llvm::ArrayRef<int64_t> dims);

/// A ranked tensor whose encoding is a `hw_constraints` attribute or a
/// parameter reference.
bool isConstrainedTensorType(Type type);
/// A ranked tensor whose encoding is absent or none of the constraint
/// encodings nor a parameter reference.
bool isUnconstrainedTensorType(Type type);

/// The custom form shared by the four ops.
ParseResult parseConstraintOp(OpAsmParser &parser, OperationState &result);
void printConstraintOp(OpAsmPrinter &printer, Operation *op);

/// Adds the dialect `tarselx` to `registry`.
void registerTarselXDialect(DialectRegistry &registry);

} // namespace mlir::QUIB::Compiler::TarselX

#include "compiler/dialects/tarselx/TarselXDialect.h.inc"
#include "compiler/dialects/tarselx/TarselXEnums.h.inc"

#define GET_ATTRDEF_CLASSES
#include "compiler/dialects/tarselx/TarselXAttrs.h.inc"

#define GET_TYPEDEF_CLASSES
#include "compiler/dialects/tarselx/TarselXTypes.h.inc"

#define GET_OP_CLASSES
#include "compiler/dialects/tarselx/TarselXOps.h.inc"

namespace mlir::QUIB::Compiler::TarselX {

/// The storage of a ranked tensor type: its element count (the largest
/// offset a view may reach), then the stride of each dimension. Laid out by
/// its `hw_constraints` encoding when it has one, dense row-major otherwise;
/// the dynamic marker from the innermost dynamic extent outwards. Nothing
/// when a value does not fit a signed 64-bit integer or the encoding does
/// not fit the type.
std::optional<llvm::SmallVector<int64_t>> getTensorSizeAndStrides(RankedTensorType type);

} // namespace mlir::QUIB::Compiler::TarselX

#endif // TARSEL_COMPILER_DIALECTS_TARSELX_TARSELXDIALECT_H
