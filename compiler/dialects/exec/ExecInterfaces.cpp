//===- ExecInterfaces.cpp - checks and answers of the op interfaces -------===//

#include "compiler/dialects/exec/ExecDialect.h"

using namespace mlir;
using namespace mlir::QUIB::Compiler::Exec;

#include "compiler/dialects/exec/ExecOpInterfaces.cpp.inc"

ArrayAttr mlir::QUIB::Compiler::Exec::getUniformIntents(Operation *op,
                                                        udml::Intent intent) {
  MLIRContext *context = op->getContext();
  SmallVector<Attribute> intents(op->getNumResults(),
                                 udml::IntentAttr::get(context, intent));
  return ArrayAttr::get(context, intents);
}

SmallVector<MemoryEffects::EffectInstance, 1>
mlir::QUIB::Compiler::Exec::getIntentEffects(ArrayAttr intents, unsigned index) {
  SmallVector<MemoryEffects::EffectInstance, 1> effects;
  if (!intents || index >= intents.size())
    return effects;
  auto intent = dyn_cast<udml::IntentAttr>(intents[index]);
  if (!intent)
    return effects;
  switch (intent.getValue()) {
  case udml::Intent::Return:
    effects.emplace_back(MemoryEffects::Allocate::get());
    break;
  case udml::Intent::InOut:
    effects.emplace_back(MemoryEffects::Read::get());
    effects.emplace_back(MemoryEffects::Write::get());
    break;
  case udml::Intent::Out:
    effects.emplace_back(MemoryEffects::Write::get());
    break;
  case udml::Intent::In:
  case udml::Intent::Param:
  case udml::Intent::Metadata:
    break;
  }
  return effects;
}

LogicalResult mlir::QUIB::Compiler::Exec::verifyOutputIntentOp(Operation *op) {
  auto intentOp = dyn_cast<OutputIntentOpInterface>(op);
  if (!intentOp)
    return op->emitOpError("not an intent qualified op");
  ArrayAttr intents = intentOp.getOutputIntents();
  size_t count = intents ? intents.size() : 0;
  if (count != op->getNumResults())
    return op->emitOpError() << "inconsistent output intents (" << count
                             << "), should be equal to the number of results ("
                             << op->getNumResults() << ")";
  return success();
}

LogicalResult mlir::QUIB::Compiler::Exec::verifyDPSOp(Operation *op) {
  auto dpsOp = dyn_cast<DPSOpInterface>(op);
  if (!dpsOp)
    return op->emitOpError("not a DPS op");
  MutableOperandRange inOuts = dpsOp.getInOutsMutable();
  if (inOuts.size() != op->getNumResults() ||
      !llvm::equal(OperandRange(inOuts).getTypes(), op->getResultTypes()))
    return op->emitOpError("should be in DPS form, meaning it should produce a "
                           "result for each InOut value");
  return success();
}

LogicalResult mlir::QUIB::Compiler::Exec::verifyKernelBackedOp(Operation *op) {
  return success(isa<OutputIntentOpInterface>(op));
}

bool mlir::QUIB::Compiler::Exec::isInferenceInvariantOp(
    Operation *op, const llvm::DenseSet<Value> &invariants) {
  if (!llvm::all_of(op->getOperands(),
                    [&](Value operand) { return invariants.contains(operand); }))
    return false;
  return llvm::none_of(op->getUsers(), [](Operation *user) {
    auto escaping = dyn_cast<ConditionallyEscapingOpInterface>(user);
    return escaping && escaping.isEscaping();
  });
}
