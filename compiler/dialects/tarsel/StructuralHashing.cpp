//===- StructuralHashing.cpp - hashing models of builtin kinds ------------===//

#include "compiler/dialects/tarsel/StructuralHashing.h"

void mlir::tarsel::registerHashableModels(MLIRContext *) {
  // No builtin kind has a hashing model yet: every attribute and type is
  // hashed through its printed form until the models are attached here.
}
