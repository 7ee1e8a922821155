//===- VerifyUniqueDebugInfoRecordOps.cpp - one record op per id ----------===//

#include "compiler/dialects/debuginfo/DebugInfoPasses.h"

#include "llvm/ADT/DenseMap.h"

namespace mlir::QUIB::DebugInfo {

#define GEN_PASS_DEF_VERIFYUNIQUEDEBUGINFORECORDOPS
#include "compiler/dialects/debuginfo/DebugInfoPasses.h.inc"

namespace {

struct VerifyUniqueDebugInfoRecordOps
    : impl::VerifyUniqueDebugInfoRecordOpsBase<VerifyUniqueDebugInfoRecordOps> {
  void runOnOperation() override {
    // The program's debug information is keyed by record ids.
    llvm::DenseMap<uint64_t, Operation *> firstWithId;
    WalkResult result = getOperation()->walk([&](RecordOp record) {
      const uint64_t id = record.getId();
      auto [entry, inserted] = firstWithId.try_emplace(id, record.getOperation());
      if (inserted)
        return WalkResult::advance();
      InFlightDiagnostic error = record.emitError() << "Duplicate RecordOp id: " << id;
      error.attachNote(entry->second->getLoc()) << "previous op here";
      return WalkResult::interrupt();
    });
    if (result.wasInterrupted())
      signalPassFailure();
  }
};

} // namespace

} // namespace mlir::QUIB::DebugInfo
