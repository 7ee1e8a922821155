//===- VerifyIntentProviders.cpp - intent counts of every provider --------===//

#include "compiler/dialects/udml/UdmlPasses.h"

#include "mlir/IR/BuiltinOps.h"

namespace mlir::udml {
#define GEN_PASS_DEF_VERIFYINTENTPROVIDERS
#include "compiler/dialects/udml/UdmlPasses.h.inc"
} // namespace mlir::udml

using namespace mlir;
using namespace mlir::udml;

namespace {

struct VerifyIntentProviders
    : public udml::impl::VerifyIntentProvidersBase<VerifyIntentProviders> {
  void runOnOperation() override {
    SymbolTableCollection symbolTables;
    WalkResult result = getOperation()->walk([&](IntentProviderOpInterface provider) {
      Operation *op = provider.getOperation();
      size_t inputs = op->getNumOperands();
      size_t outputs = op->getNumResults();
      if (auto function = llvm::dyn_cast<FunctionOpInterface>(op)) {
        inputs = function.getNumArguments();
        outputs = function.getNumResults();
      }
      size_t inputIntents = provider.getInputIntents(&symbolTables).size();
      if (inputIntents != inputs) {
        op->emitOpError() << "number of input intents (" << inputIntents
                          << ") doesn't match number of operands (" << inputs << ")";
        return WalkResult::interrupt();
      }
      size_t outputIntents = provider.getOutputIntents(&symbolTables).size();
      if (outputIntents != outputs) {
        op->emitOpError() << "number of output intents (" << outputIntents
                          << ") doesn't match number of results (" << outputs << ")";
        return WalkResult::interrupt();
      }
      return WalkResult::advance();
    });
    if (result.wasInterrupted())
      signalPassFailure();
  }
};

} // namespace
