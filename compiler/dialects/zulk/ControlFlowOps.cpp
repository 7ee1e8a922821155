//===- ControlFlowOps.cpp - jump, branch and label ops --------------------===//

#include "compiler/dialects/zulk/ZulkDialect.h"

#include "mlir/IR/PatternMatch.h"

using namespace mlir;
using namespace mlir::zulk;

namespace {

/// The first `zulk.label` of `region`, in region order, named `name`.
LabelOp findLabel(Region &region, StringAttr name) {
  for (Block &block : region)
    for (auto label : block.getOps<LabelOp>())
      if (label.getSymNameAttr() == name)
        return label;
  return nullptr;
}

/// True when `dest` names a place of the region holding `op`: a label (or an
/// op labelled by a discardable `zulk.label`), or a position from the first
/// op to one past the last.
bool isValidDestination(Operation *op, Attribute dest) {
  Region &region = *op->getBlock()->getParent();
  if (auto name = dyn_cast<StringAttr>(dest)) {
    if (findLabel(region, name))
      return true;
    for (Block &block : region)
      for (Operation &other : block)
        if (other.getDiscardableAttr("zulk.label") == name)
          return true;
    return false;
  }
  uint64_t count = 0;
  for (Block &block : region)
    count += block.getOperations().size();
  return cast<IntegerAttr>(dest).getValue().getZExtValue() <= count;
}

LogicalResult verifyDestination(Operation *op, Attribute dest) {
  if (isValidDestination(op, dest))
    return success();
  return emitError(op->getLoc(), "jump/branch has invalid destination label");
}

/// Moves a destination naming a label directly followed by another label to
/// that next label; repeated, it reaches the last label of the run. A jump
/// to the label right behind it is erased.
template <typename OpT>
struct RetargetToLastLabel : public OpRewritePattern<OpT> {
  using OpRewritePattern<OpT>::OpRewritePattern;

  LogicalResult matchAndRewrite(OpT op, PatternRewriter &rewriter) const override {
    auto dest = dyn_cast<StringAttr>(op.getDest());
    if (!dest)
      return failure();
    if constexpr (std::is_same_v<OpT, JumpOp>) {
      auto next = dyn_cast_or_null<LabelOp>(op->getNextNode());
      if (next && next.getSymNameAttr() == dest) {
        rewriter.eraseOp(op);
        return success();
      }
    }
    LabelOp label = findLabel(*op->getParentRegion(), dest);
    if (!label)
      return failure();
    auto following = dyn_cast_or_null<LabelOp>(label->getNextNode());
    if (!following)
      return failure();
    rewriter.modifyOpInPlace(op, [&] { op.setDestAttr(following.getSymNameAttr()); });
    return success();
  }
};

} // namespace

LogicalResult JumpOp::verify() { return verifyDestination(*this, getDest()); }

LogicalResult BranchOp::verify() { return verifyDestination(*this, getDest()); }

void JumpOp::getCanonicalizationPatterns(RewritePatternSet &patterns,
                                         MLIRContext *context) {
  patterns.add<RetargetToLastLabel<JumpOp>>(context);
}

void BranchOp::getCanonicalizationPatterns(RewritePatternSet &patterns,
                                           MLIRContext *context) {
  patterns.add<RetargetToLastLabel<BranchOp>>(context);
}
