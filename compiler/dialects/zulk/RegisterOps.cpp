//===- RegisterOps.cpp - register and context ops -------------------------===//

#include "compiler/dialects/zulk/ZulkDialect.h"
#include "compiler/dialects/zulk/ZulkServices.h"

#include "mlir/IR/PatternMatch.h"

using namespace mlir;
using namespace mlir::zulk;

namespace {

/// The block number the lowering gave `op` when it flattened a region (0
/// when it gave none).
int64_t blockOf(Operation *op) {
  if (!op)
    return 0;
  auto number = dyn_cast_or_null<IntegerAttr>(op->getDiscardableAttr(kExecBlockAttrName));
  return number ? number.getInt() : 0;
}

/// True when every user of `value` lies in block `block`.
bool allUsersIn(Value value, int64_t block) {
  return llvm::all_of(value.getUsers(),
                      [&](Operation *user) { return blockOf(user) == block; });
}

/// Merges the two registers of a move when that is safe, so that the move
/// names one register twice and then disappears. A register that no op
/// defines is an I/O register and is never replaced; registers used in
/// other flattened blocks than their own are left apart.
struct FoldMove : public OpRewritePattern<MoveOp> {
  using OpRewritePattern::OpRewritePattern;

  LogicalResult matchAndRewrite(MoveOp move, PatternRewriter &rewriter) const override {
    Value src = move.getSrc();
    Value dst = move.getDst();
    if (src == dst) {
      rewriter.eraseOp(move);
      return success();
    }
    auto busy = [](Value value) { return value.hasNUsesOrMore(3); };
    if (busy(src) && busy(dst))
      return failure();
    Value from = busy(dst) ? dst : src;
    Value to = from == dst ? src : dst;
    if (!from.getDefiningOp())
      return rewriter.notifyMatchFailure(move, "Can't fold between I/O registers");
    if (from.getType() != to.getType())
      return failure();
    if (!allUsersIn(from, blockOf(from.getDefiningOp())) ||
        !allUsersIn(to, blockOf(to.getDefiningOp())))
      return failure();
    rewriter.replaceAllUsesWith(from, to);
    return success();
  }
};

} // namespace

void MoveOp::getCanonicalizationPatterns(RewritePatternSet &patterns,
                                         MLIRContext *context) {
  patterns.add<FoldMove>(context);
}
