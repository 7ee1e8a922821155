//===- ReplaceLocationsWithDebugInfo.cpp - debug-info locations everywhere ===//

#include "compiler/dialects/debuginfo/DebugInfoPasses.h"
#include "compiler/dialects/debuginfo/LocationTranslation.h"

namespace mlir::QUIB::DebugInfo {

#define GEN_PASS_DEF_REPLACELOCATIONSWITHDEBUGINFO
#include "compiler/dialects/debuginfo/DebugInfoPasses.h.inc"

namespace {

/// True when some op (block arguments and nested locations aside) already
/// has a debug-info location.
bool hasDebugInfoLocation(ModuleOp module) {
  return module
      ->walk([](Operation *op) {
        return isa<LocationAttr>(op->getLoc()) ? WalkResult::interrupt() : WalkResult::advance();
      })
      .wasInterrupted();
}

struct ReplaceLocationsWithDebugInfo
    : impl::ReplaceLocationsWithDebugInfoBase<ReplaceLocationsWithDebugInfo> {
  using Base::Base;

  void runOnOperation() override {
    ModuleOp module = getOperation();
    if (applyIfDebugInfoPresent && !hasDebugInfoLocation(module))
      return;
    if (failed(replaceLocationsWithDebugInfo(module, "QUIB", /*optimized=*/false)))
      signalPassFailure();
  }
};

} // namespace

} // namespace mlir::QUIB::DebugInfo
