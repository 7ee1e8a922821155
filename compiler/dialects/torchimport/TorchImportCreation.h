//===- TorchImportCreation.h - creation functions of the ops ----*- C++ -*-===//
//
// The `makeTorchImport_YieldOp...` functions (see
// compiler/dialects/OpCreation.h for the forms).
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_TORCHIMPORT_TORCHIMPORTCREATION_H
#define TARSEL_COMPILER_DIALECTS_TORCHIMPORT_TORCHIMPORTCREATION_H

#include "compiler/dialects/OpCreation.h"
#include "compiler/dialects/torchimport/TorchImportDialect.h"

namespace mlir::QUIB::Compiler::TorchImport {

TARSEL_OP_CREATION_FUNCTIONS(TorchImport_YieldOp)

} // namespace mlir::QUIB::Compiler::TorchImport

#endif // TARSEL_COMPILER_DIALECTS_TORCHIMPORT_TORCHIMPORTCREATION_H
