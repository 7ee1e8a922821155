//===- InlineDebugInfoLocationScopes.cpp - concrete location scopes -------===//

#include "compiler/dialects/debuginfo/DebugInfoPasses.h"
#include "compiler/dialects/debuginfo/LocationScopes.h"

namespace mlir::QUIB::DebugInfo {

#define GEN_PASS_DEF_INLINEDEBUGINFOLOCATIONSCOPES
#include "compiler/dialects/debuginfo/DebugInfoPasses.h.inc"

namespace {

struct InlineDebugInfoLocationScopes
    : impl::InlineDebugInfoLocationScopesBase<InlineDebugInfoLocationScopes> {
  void runOnOperation() override {
    // Pre-order: a function's location is concrete before its body's ops
    // resolve their scopes through it.
    SymbolTableCollection symbolTables;
    WalkResult result = getOperation()->walk<WalkOrder::PreOrder>([&](Operation *op) {
      return failed(updateLocationScope(op, symbolTables)) ? WalkResult::interrupt() : WalkResult::advance();
    });
    if (result.wasInterrupted())
      signalPassFailure();
  }
};

} // namespace

} // namespace mlir::QUIB::DebugInfo
