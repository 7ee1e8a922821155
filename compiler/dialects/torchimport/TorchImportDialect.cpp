//===- TorchImportDialect.cpp - the Torch import dialect ------------------===//

#include "compiler/dialects/torchimport/TorchImportDialect.h"

#include "compiler/dialects/debuginfo/DebugInfoDialect.h"

#include "mlir/IR/DialectRegistry.h"
#include "mlir/Transforms/InliningUtils.h"

using namespace mlir;
using namespace mlir::QUIB::Compiler::TorchImport;

#include "compiler/dialects/torchimport/TorchImportDialect.cpp.inc"

namespace {

/// Calls, regions and every op of the dialect may be inlined. The yielded
/// values of an inlined single-block region replace the substituted values
/// position by position, as far as both lists go.
struct TorchImportInlinerInterface : DialectInlinerInterface {
  using DialectInlinerInterface::DialectInlinerInterface;

  bool isLegalToInline(Operation *, Operation *, bool) const final { return true; }
  bool isLegalToInline(Region *, Region *, bool, IRMapping &) const final { return true; }
  bool isLegalToInline(Operation *, Region *, bool, IRMapping &) const final { return true; }

  void handleTerminator(Operation *terminator, ValueRange valuesToReplace) const final {
    for (auto [replaced, yielded] : llvm::zip(valuesToReplace, terminator->getOperands()))
      replaced.replaceAllUsesWith(yielded);
  }
};

/// A stack trace as debug-info metadata: the array of its frames.
struct StackTraceMetadataModel
    : QUIB::DebugInfo::MetadataAttrInterface::ExternalModel<StackTraceMetadataModel,
                                                      TorchImport_StackTraceAttr> {
  Attribute getMetadataAttrValue(Attribute attr) const {
    auto trace = cast<TorchImport_StackTraceAttr>(attr);
    SmallVector<Attribute> frames(trace.getStackTrace().begin(), trace.getStackTrace().end());
    return ArrayAttr::get(attr.getContext(), frames);
  }
};

} // namespace

void TorchImportDialect::initialize() {
  registerAttributes();
  registerTypes();
  addOperations<
#define GET_OP_LIST
#include "compiler/dialects/torchimport/TorchImportOps.cpp.inc"
      >();
  addInterfaces<TorchImportInlinerInterface>();
  // The model can only be attached once the attribute is registered above.
  TorchImport_StackTraceAttr::attachInterface<StackTraceMetadataModel>(*getContext());
  allowUnknownOperations();
  allowUnknownTypes();
}

void mlir::QUIB::Compiler::TorchImport::registerTorchImportDialect(DialectRegistry &registry) {
  registry.insert<TorchImportDialect>();
}
