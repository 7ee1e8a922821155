//===- RegisterDialects.h - every dialect of the compiler -------*- C++ -*-===//

#ifndef TARSEL_COMPILER_DIALECTS_REGISTERDIALECTS_H
#define TARSEL_COMPILER_DIALECTS_REGISTERDIALECTS_H

namespace mlir {
class DialectRegistry;
} // namespace mlir

namespace mlir::tarsel {

/// Adds every dialect of the compiler and its extensions to `registry`.
void registerTarselDialects(DialectRegistry &registry);

/// Registers the passes that the dialects define (`verify-intent-providers`).
void registerTarselDialectPasses();

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_DIALECTS_REGISTERDIALECTS_H
