//===- CallOps.cpp - the call op ------------------------------------------===//

#include "compiler/dialects/zulk/ZulkDialect.h"

#include "mlir/IR/BuiltinOps.h"

using namespace mlir;
using namespace mlir::zulk;

LogicalResult CallOp::verifySymbolUses(SymbolTableCollection &tables) {
  auto module = (*this)->getParentOfType<ModuleOp>();
  if (module && isa_and_nonnull<SymbolOp>(
                    tables.lookupSymbolIn(module, getCalleeAttr())))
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
