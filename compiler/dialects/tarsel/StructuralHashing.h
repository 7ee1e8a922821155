//===- StructuralHashing.h - hashing models of builtin kinds ----*- C++ -*-===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSEL_STRUCTURALHASHING_H
#define TARSEL_COMPILER_DIALECTS_TARSEL_STRUCTURALHASHING_H

namespace mlir {
class MLIRContext;
} // namespace mlir

namespace mlir::tarsel {

/// Attaches the structural-hashing models of builtin attributes and types
/// to `context`. The model dialect calls it while it initializes.
void registerHashableModels(MLIRContext *context);

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_DIALECTS_TARSEL_STRUCTURALHASHING_H
