// The compiler's contexts: every dialect the compiler reads, writes or lowers
// through, loaded at creation.
#ifndef QUIBC_COMPILERCONTEXT_H
#define QUIBC_COMPILERCONTEXT_H

#include "mlir/IR/DialectRegistry.h"
#include "mlir/IR/MLIRContext.h"

#include <memory>

namespace mlir::quibc {

/// Inserts the compiler's dialects and their registry extensions. This is the
/// one list of the compiler's dialects; it grows as dialects land.
void buildCompilerDialectRegistry(DialectRegistry &registry);

/// A new context with every dialect of the registry loaded.
std::unique_ptr<MLIRContext> createCompilerContext();

/// The process-wide `disable-constant-folding` flag (created on first use).
bool isConstantFoldingDisabled();

} // namespace mlir::quibc

#endif
