//===- ZulkPasses.h - passes of the program dialect -------------*- C++ -*-===//

#ifndef TARSEL_COMPILER_PASSES_ZULK_ZULKPASSES_H
#define TARSEL_COMPILER_PASSES_ZULK_ZULKPASSES_H

#include "compiler/dialects/zulk/ZulkDialect.h"

#include "mlir/Pass/Pass.h"

namespace mlir::QUIB::Compiler::ZULK {

#define GEN_PASS_DECL
#include "compiler/passes/zulk/Passes.h.inc"

#define GEN_PASS_REGISTRATION
#include "compiler/passes/zulk/Passes.h.inc"

} // namespace mlir::QUIB::Compiler::ZULK

#endif // TARSEL_COMPILER_PASSES_ZULK_ZULKPASSES_H
