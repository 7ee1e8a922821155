//===- ResolveJumpLabels.cpp - label names to chain positions -------------===//
//
// Jumps and branches name their destination by a label while a program is
// built; the program file stores positions in the chain. Three phases: each
// label marks the op after it with `exec.label` and goes (a label at the end
// of its chain stays, marked with its own name); each jump and branch takes
// the position of the first op marked with its label; the labels at chain
// ends go.
//
//===----------------------------------------------------------------------===//

#include "compiler/passes/zulk/ZulkPasses.h"

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/PatternMatch.h"
#include "mlir/Transforms/GreedyPatternRewriteDriver.h"

namespace mlir::QUIB::Compiler::ZULK {
#define GEN_PASS_DEF_RESOLVEJUMPLABELS
#include "compiler/passes/zulk/Passes.h.inc"
} // namespace mlir::QUIB::Compiler::ZULK

using namespace mlir;
using namespace mlir::zulk;

namespace mlir::QUIB::Compiler::ZULK {

/// The attribute that marks the target of a label.
constexpr llvm::StringLiteral kExecLabelAttrName = "exec.label";

struct CollapseLabelPattern : OpRewritePattern<LabelOp> {
  CollapseLabelPattern(MLIRContext *context) : OpRewritePattern(context) {
    setDebugName("mlir::QUIB::Compiler::ZULK::CollapseLabelPattern");
  }
  LogicalResult matchAndRewrite(LabelOp label, PatternRewriter &rewriter) const override {
    Operation *next = label->getNextNode();
    if (!next) {
      label->setAttr(kExecLabelAttrName, label.getSymNameAttr());
      return failure();
    }
    if (!next->hasAttr(kExecLabelAttrName))
      rewriter.modifyOpInPlace(next,
                               [&] { next->setAttr(kExecLabelAttrName, label.getSymNameAttr()); });
    rewriter.eraseOp(label);
    return success();
  }
};

template <typename OpT>
struct ResolveControlFlowOpPattern : OpRewritePattern<OpT> {
  ResolveControlFlowOpPattern(MLIRContext *context) : OpRewritePattern<OpT>(context) {
    this->setDebugName(std::is_same_v<OpT, JumpOp>
                           ? "mlir::QUIB::Compiler::ZULK::ResolveControlFlowOpPattern<JumpOp>"
                           : "mlir::QUIB::Compiler::ZULK::ResolveControlFlowOpPattern<BranchOp>");
  }
  LogicalResult matchAndRewrite(OpT op, PatternRewriter &rewriter) const override {
    auto label = dyn_cast<StringAttr>(op.getDest());
    if (!label)
      return failure();
    Block &chain = op->getParentOp()->getRegion(0).front();
    uint32_t position = 0;
    for (Operation &candidate : chain) {
      if (candidate.getAttr(kExecLabelAttrName) == label) {
        Builder builder(op.getContext());
        rewriter.modifyOpInPlace(op, [&] {
          op.setDestAttr(builder.getIntegerAttr(
              builder.getIntegerType(32, /*isSigned=*/false), position));
        });
        return success();
      }
      ++position;
    }
    return rewriter.notifyMatchFailure(op, "failed to find a target op for label " +
                                               label.getValue());
  }
};

struct RemoveEndOfChainLabelPattern : OpRewritePattern<LabelOp> {
  RemoveEndOfChainLabelPattern(MLIRContext *context) : OpRewritePattern(context) {
    setDebugName("mlir::QUIB::Compiler::ZULK::RemoveEndOfChainLabelPattern");
  }
  LogicalResult matchAndRewrite(LabelOp label, PatternRewriter &rewriter) const override {
    if (label->getNextNode())
      return failure();
    rewriter.eraseOp(label);
    return success();
  }
};

namespace {

struct ResolveJumpLabels : impl::ResolveJumpLabelsBase<ResolveJumpLabels> {
  void runOnOperation() override {
    FunctionOp function = getOperation();
    MLIRContext *context = &getContext();
    auto runPhase = [&](RewritePatternSet &&patterns, StringRef failureText) {
      FrozenRewritePatternSet frozen(std::move(patterns));
      bool converged = true;
      for (Region &region : function->getRegions())
        converged &= succeeded(applyPatternsGreedily(region, frozen));
      if (!converged) {
        function.emitOpError(failureText);
        signalPassFailure();
      }
      return converged;
    };
    RewritePatternSet collapse(context);
    collapse.add<CollapseLabelPattern>(context);
    if (!runPhase(std::move(collapse), "failed to collapse labels to subsequent ops"))
      return;
    RewritePatternSet resolve(context);
    resolve.add<ResolveControlFlowOpPattern<JumpOp>, ResolveControlFlowOpPattern<BranchOp>>(context);
    if (!runPhase(std::move(resolve), "failed to resolve control flow jump targets to indices"))
      return;
    RewritePatternSet remove(context);
    remove.add<RemoveEndOfChainLabelPattern>(context);
    runPhase(std::move(remove), "failed to remove end-of-chain labels");
  }
};

} // namespace
} // namespace mlir::QUIB::Compiler::ZULK
