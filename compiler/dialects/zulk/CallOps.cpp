//===- CallOps.cpp - the call op ------------------------------------------===//

#include "compiler/dialects/zulk/ZulkDialect.h"
#include "compiler/dialects/zulk/ZulkServices.h"


using namespace mlir;
using namespace mlir::zulk;

LogicalResult CallOp::verifySymbolUses(SymbolTableCollection &tables) {
  if (lookupProgramSymbol(*this, getCalleeAttr(), tables))
    return success();
  return emitOpError("expected a valid '")
         << SymbolOp::getOperationName() << "' as the callee";
}

Operation::operand_range CallOp::getArgOperands() { return getOperands(); }

MutableOperandRange CallOp::getArgOperandsMutable() {
  return MutableOperandRange(getOperation());
}

CallInterfaceCallable CallOp::getCallableForCallee() { return getCalleeAttr(); }

void CallOp::setCalleeFromCallable(CallInterfaceCallable callee) {
  setCalleeAttr(cast<FlatSymbolRefAttr>(cast<SymbolRefAttr>(callee)));
}
