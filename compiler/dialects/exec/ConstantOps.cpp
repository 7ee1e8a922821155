//===- ConstantOps.cpp - global constants and undefined values ------------===//

#include "compiler/dialects/exec/ExecDialect.h"
#include "compiler/dialects/exec/RemoveUnusedOp.h"

using namespace mlir;
using namespace mlir::QUIB::Compiler::Exec;

void UndefOp::getCanonicalizationPatterns(RewritePatternSet &patterns, MLIRContext *context) {
  patterns.add<RemoveUnusedOp<UndefOp>>(context);
}
