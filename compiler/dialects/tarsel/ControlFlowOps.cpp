//===- ControlFlowOps.cpp - semantics of structured control flow ----------===//

#include "compiler/dialects/tarsel/TarselDialect.h"

#include "mlir/IR/PatternMatch.h"
#include "mlir/Interfaces/ControlFlowInterfaces.h"

using namespace mlir;
using namespace mlir::tarsel;

/// The successors of `terminator` as its direct parent reports them for the
/// terminator's region. A parent that does not branch between regions (a
/// reduction's combiner, the update function of scatter_nd, an isolated
/// group) has none, and neither has a terminator outside any op.
static void getSuccessorsFromParent(Operation *terminator,
                                    SmallVectorImpl<RegionSuccessor> &regions) {
  auto parent = dyn_cast_or_null<RegionBranchOpInterface>(terminator->getParentOp());
  if (!parent)
    return;
  parent.getSuccessorRegions(cast<RegionBranchTerminatorOpInterface>(terminator),
                             regions);
}

/// The region that holds the terminator `point` branches from; null when
/// `point` is the parent.
static Region *regionOf(RegionBranchPoint point) {
  Operation *terminator = point.getTerminatorPredecessorOrNull();
  return terminator ? terminator->getParentRegion() : nullptr;
}

/// A successor that enters `region`, its inputs the entry block's arguments
/// (none when the region is empty).
static RegionSuccessor entering(Region &region) {
  if (region.empty())
    return RegionSuccessor(&region);
  return RegionSuccessor(&region, region.front().getArguments());
}

//===----------------------------------------------------------------------===//
// tarsel.yield
//===----------------------------------------------------------------------===//

MutableOperandRange YieldOp::getMutableSuccessorOperands(RegionSuccessor) {
  return getValuesMutable();
}

void YieldOp::getSuccessorRegions(ArrayRef<Attribute>,
                                  SmallVectorImpl<RegionSuccessor> &regions) {
  getSuccessorsFromParent(getOperation(), regions);
}

//===----------------------------------------------------------------------===//
// tarsel.condition
//===----------------------------------------------------------------------===//

MutableOperandRange ConditionOp::getMutableSuccessorOperands(RegionSuccessor) {
  return getArgsMutable();
}

void ConditionOp::getSuccessorRegions(ArrayRef<Attribute>,
                                      SmallVectorImpl<RegionSuccessor> &regions) {
  getSuccessorsFromParent(getOperation(), regions);
}

//===----------------------------------------------------------------------===//
// tarsel.if
//===----------------------------------------------------------------------===//

LogicalResult IfOp::verify() {
  if (getNumResults() != 0 && getElseRegion().empty())
    return emitOpError("must have an else block if defining values");
  return success();
}

void IfOp::getSuccessorRegions(RegionBranchPoint point,
                               SmallVectorImpl<RegionSuccessor> &regions) {
  // Both branches lead back to the op, their yielded values its results.
  if (!point.isParent()) {
    regions.push_back(RegionSuccessor(getOperation(), getResults()));
    return;
  }
  // Entering, either branch may run whatever the condition: without an else
  // branch control may go straight back to the op.
  regions.push_back(entering(getThenRegion()));
  if (getElseRegion().empty())
    regions.push_back(RegionSuccessor(getOperation(), getResults()));
  else
    regions.push_back(entering(getElseRegion()));
}

void IfOp::getCanonicalizationPatterns(RewritePatternSet &, MLIRContext *) {
  // The rewrite of an if with a constant condition comes with the dialect's
  // canonicalization patterns; until then the op has none.
}

//===----------------------------------------------------------------------===//
// tarsel.while
//===----------------------------------------------------------------------===//

OperandRange WhileOp::getEntrySuccessorOperands(RegionSuccessor) {
  return getInits();
}

void WhileOp::getSuccessorRegions(RegionBranchPoint point,
                                  SmallVectorImpl<RegionSuccessor> &regions) {
  Region *from = regionOf(point);
  // Entering, and after each run of the body, the condition region runs.
  if (!from || from == &getAfter()) {
    regions.push_back(entering(getBefore()));
    return;
  }
  // From the condition region: leave the loop, or run the body.
  regions.push_back(RegionSuccessor(getOperation(), getResults()));
  regions.push_back(entering(getAfter()));
}
