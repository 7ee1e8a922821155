//===- TorchImportDialect.h - the Torch import dialect ----------*- C++ -*-===//
//
// The dialect `TorchImport` of graphs imported from Torch: the tuple type,
// the stack-trace attribute (usable as debug-info metadata) and the `_yield`
// terminator. Every other `TorchImport.<name>` op is accepted unregistered.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_TORCHIMPORT_TORCHIMPORTDIALECT_H
#define TARSEL_COMPILER_DIALECTS_TORCHIMPORT_TORCHIMPORTDIALECT_H

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/Dialect.h"
#include "mlir/IR/DialectImplementation.h"
#include "mlir/IR/ExtensibleDialect.h"
#include "mlir/IR/OpDefinition.h"
#include "mlir/IR/OpImplementation.h"

namespace mlir {
class DialectRegistry;
} // namespace mlir

#include "compiler/dialects/torchimport/TorchImportDialect.h.inc"

#define GET_ATTRDEF_CLASSES
#include "compiler/dialects/torchimport/TorchImportAttrs.h.inc"

#define GET_TYPEDEF_CLASSES
#include "compiler/dialects/torchimport/TorchImportTypes.h.inc"

#define GET_OP_CLASSES
#include "compiler/dialects/torchimport/TorchImportOps.h.inc"

namespace mlir::QUIB::Compiler::TorchImport {

/// Adds the dialect `TorchImport` to `registry`.
void registerTorchImportDialect(DialectRegistry &registry);

} // namespace mlir::QUIB::Compiler::TorchImport

#endif // TARSEL_COMPILER_DIALECTS_TORCHIMPORT_TORCHIMPORTDIALECT_H
