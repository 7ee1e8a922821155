//===- UdmlDialect.cpp - the import dialect and its inliner ---------------===//

#include "compiler/dialects/udml/UdmlDialect.h"
#include "compiler/dialects/debuginfo/LocationScopes.h"

#include "mlir/IR/Builders.h"
#include "mlir/Transforms/InliningUtils.h"

using namespace mlir;
using namespace mlir::udml;

#include "compiler/dialects/udml/UdmlDialect.cpp.inc"

namespace {

/// True when every `udml.return` of `func` returns one value per result of
/// `call`, each of the result's type. Inlining replaces the call's results
/// by these values, so any other shape would leave uses of the erased call.
bool returnsMatchCall(FuncOp func, Operation *call) {
  bool matches = true;
  func.getBody().walk([&](ReturnOp ret) {
    if (ret->getNumOperands() != call->getNumResults() ||
        !llvm::equal(ret->getOperandTypes(), call->getResultTypes()))
      matches = false;
  });
  return matches;
}

struct UdmlInlinerInterface : public DialectInlinerInterface {
  using DialectInlinerInterface::DialectInlinerInterface;

  bool isLegalToInline(Operation *call, Operation *callable,
                       bool wouldBeCloned) const final {
    auto func = llvm::dyn_cast<FuncOp>(callable);
    if (!func || func.getBody().empty() || func.getNoInline() || func.getExternC())
      return false;
    return returnsMatchCall(func, call);
  }

  bool isLegalToInline(Region *, Region *, bool, IRMapping &) const final {
    return true;
  }

  bool isLegalToInline(Operation *, Region *, bool, IRMapping &) const final {
    return true;
  }

  void handleTerminator(Operation *op, ValueRange valuesToRepl) const final {
    size_t count = std::min<size_t>(valuesToRepl.size(), op->getNumOperands());
    for (size_t i = 0; i < count; ++i)
      valuesToRepl[i].replaceAllUsesWith(op->getOperand(i));
  }

  void processInlinedCallBlocks(
      Operation *call, iterator_range<Region::iterator> inlinedBlocks) const final {
    QUIB::DebugInfo::updateInlinedLocations(call, inlinedBlocks);
  }
};

} // namespace

void UDMLDialect::initialize() {
  addInterfaces<UdmlInlinerInterface>();
  addOperations<
#define GET_OP_LIST
#include "compiler/dialects/udml/UdmlOps.cpp.inc"
      >();
  registerAttributes();
  registerTypes();
}
