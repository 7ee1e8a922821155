//===- ExecInterfaces.h - checks and answers of the op interfaces -*- C++ -*-===//
//
// What the execution dialect's op interfaces run and answer by default: the
// checks they add to verification, the effects of an intent, the default
// inference invariance, and the intents of ops that produce every result
// alike. Declared before the generated interface classes, which call them.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_EXEC_EXECINTERFACES_H
#define TARSEL_COMPILER_DIALECTS_EXEC_EXECINTERFACES_H

#include "compiler/dialects/udml/UdmlDialect.h"

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/OpDefinition.h"
#include "mlir/IR/Operation.h"
#include "mlir/Interfaces/SideEffectInterfaces.h"
#include "llvm/ADT/DenseSet.h"
#include "llvm/ADT/SmallVector.h"

namespace mlir::QUIB::Compiler::Exec {

/// One `intent` per result of `op`, as an array of `udml.intent` attributes.
ArrayAttr getUniformIntents(Operation *op, udml::Intent intent);

/// The memory effects of producing the result whose intent is entry `index`
/// of `intents`: `return` allocates, `inout` reads then writes, `out`
/// writes, the other intents have none. Each is on the default resource and
/// names no value. An index past the array, or an entry that is not an
/// intent, has none.
SmallVector<MemoryEffects::EffectInstance, 1> getIntentEffects(ArrayAttr intents,
                                                              unsigned index);

/// Fails with "not an intent qualified op" unless `op` implements
/// `OutputIntentOpInterface`, and when its number of intents differs from
/// its number of results.
LogicalResult verifyOutputIntentOp(Operation *op);

/// Fails with "not a DPS op" unless `op` implements `DPSOpInterface`, and
/// when its InOut operands and its results differ in number or, pairwise, in
/// type.
LogicalResult verifyDPSOp(Operation *op);

/// Fails, without a report, unless `op` implements `OutputIntentOpInterface`:
/// a kernel call needs the intents of its outputs.
LogicalResult verifyKernelBackedOp(Operation *op);

/// True when every operand of `op` is in `invariants` and no user of its
/// results reports that it escapes.
bool isInferenceInvariantOp(Operation *op, const llvm::DenseSet<Value> &invariants);

} // namespace mlir::QUIB::Compiler::Exec

#endif // TARSEL_COMPILER_DIALECTS_EXEC_EXECINTERFACES_H
