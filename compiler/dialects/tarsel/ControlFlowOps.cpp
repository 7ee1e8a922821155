//===- ControlFlowOps.cpp - semantics of the region terminators -----------===//

#include "compiler/dialects/tarsel/TarselDialect.h"

#include "mlir/Interfaces/ControlFlowInterfaces.h"

using namespace mlir;
using namespace mlir::tarsel;

MutableOperandRange YieldOp::getMutableSuccessorOperands(RegionSuccessor) {
  return getValuesMutable();
}

void YieldOp::getSuccessorRegions(ArrayRef<Attribute>,
                                  SmallVectorImpl<RegionSuccessor> &regions) {
  // The combiner regions of the reductions and the update function of
  // scatter_nd are not branch regions: their yields lead nowhere.
  auto parent = dyn_cast_or_null<RegionBranchOpInterface>((*this)->getParentOp());
  if (!parent)
    return;
  parent.getSuccessorRegions(cast<RegionBranchTerminatorOpInterface>(getOperation()),
                             regions);
}
