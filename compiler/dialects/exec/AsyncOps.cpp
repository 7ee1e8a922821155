//===- AsyncOps.cpp - awaits and barriers ---------------------------------===//

#include "compiler/dialects/exec/ExecDialect.h"

using namespace mlir;
using namespace mlir::QUIB::Compiler::Exec;

//===----------------------------------------------------------------------===//
// exec.async.await
//===----------------------------------------------------------------------===//

void AsyncAwaitOp::getSuccessorRegions(RegionBranchPoint point,
                                       SmallVectorImpl<RegionSuccessor> &regions) {
  getSingleRegionSuccessors(*this, point, regions);
}

/// Only the awaited values enter the body; the `outs` stay outside.
OperandRange AsyncAwaitOp::getEntrySuccessorOperands(RegionSuccessor) { return getAwaitables(); }

/// Along an edge an awaitable value becomes its awaited contents (entering
/// the body) or awaited contents become an awaitable result (leaving it):
/// exactly one side is awaitable, and its awaited type is the other side.
bool AsyncAwaitOp::areTypesCompatible(Type lhs, Type rhs) {
  auto lhsAwaitable = dyn_cast<AwaitableType>(lhs);
  auto rhsAwaitable = dyn_cast<AwaitableType>(rhs);
  if (lhsAwaitable && !rhsAwaitable)
    return lhsAwaitable.getAwaitedType() == rhs;
  if (rhsAwaitable && !lhsAwaitable)
    return rhsAwaitable.getAwaitedType() == lhs;
  return false;
}

//===----------------------------------------------------------------------===//
// exec.barrier
//===----------------------------------------------------------------------===//

MutableOperandRange BarrierOp::getInOutsMutable() { return getStreamMutable(); }

/// The op name without the dialect: "barrier".
StringAttr BarrierOp::getKernelName() {
  return StringAttr::get(getContext(), getOperation()->getName().stripDialect());
}
