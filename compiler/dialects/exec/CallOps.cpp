//===- CallOps.cpp - the kernel call --------------------------------------===//

#include "compiler/dialects/exec/ExecDialect.h"

using namespace mlir;
using namespace mlir::QUIB::Compiler::Exec;

/// A dispatched call returns one task and allocates it.
LogicalResult CallOp::verify() {
  if (!getIsDispatch())
    return success();
  for (Attribute intent : getOutputIntents())
    if (cast<udml::IntentAttr>(intent).getValue() != udml::Intent::Return)
      return emitOpError("must only have 'return' output intents");
  if (getNumResults() != 1 || !isa<TaskType>(getResult(0).getType()))
    return emitOpError("must return a single !exec.task<...> when dispatching");
  return success();
}

bool CallOp::isEscaping() { return getIsDispatch(); }

MutableOperandRange CallOp::getInOutsMutable() { return getOutputsMutable(); }
