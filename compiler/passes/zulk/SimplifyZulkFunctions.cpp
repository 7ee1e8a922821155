//===- SimplifyZulkFunctions.cpp - fewer regions and invocations ----------===//
//
// Erases invocations of empty regions, retargets an invocation of a region
// that only forwards to another region of the same kind, inlines a region
// that one synchronous invocation uses, and erases regions that nothing
// invokes ("default_entrypoint" stays). The patterns keep a RegionTable in
// step with what they erase and retarget.
//
//===----------------------------------------------------------------------===//

#include "compiler/passes/zulk/ZulkPasses.h"

#include "compiler/dialects/zulk/RegionTable.h"
#include "compiler/dialects/zulk/ZulkServices.h"

#include "mlir/IR/PatternMatch.h"
#include "mlir/Transforms/GreedyPatternRewriteDriver.h"

namespace mlir::QUIB::Compiler::ZULK {
#define GEN_PASS_DEF_SIMPLIFYZULKFUNCTIONS
#include "compiler/passes/zulk/Passes.h.inc"
} // namespace mlir::QUIB::Compiler::ZULK

using namespace mlir;
using namespace mlir::zulk;

namespace mlir::QUIB::Compiler::ZULK {

template <typename OpT>
struct InvokeRegionRemovalPattern : OpRewritePattern<OpT> {
  InvokeRegionRemovalPattern(MLIRContext *context, RegionTable &table)
      : OpRewritePattern<OpT>(context), table(table) {
    this->setDebugName(std::is_same_v<OpT, InvokeRegionOp>
                           ? "mlir::QUIB::Compiler::ZULK::InvokeRegionRemovalPattern<InvokeRegionOp>"
                           : "mlir::QUIB::Compiler::ZULK::InvokeRegionRemovalPattern<"
                             "AsyncInvokeRegionOp>");
  }

  LogicalResult matchAndRewrite(OpT invoke, PatternRewriter &rewriter) const override {
    auto found = table.regions.find(invoke.getRegionName());
    if (found == table.regions.end())
      return rewriter.notifyMatchFailure(invoke, "Target region does not exist");
    Region &body = found->second->getRegion(0);
    if (body.empty() || (body.hasOneBlock() && body.front().empty())) {
      table.removeUser(invoke);
      rewriter.eraseOp(invoke);
      return success();
    }
    Block &first = body.front();
    if (llvm::hasSingleElement(first))
      if (auto inner = dyn_cast<OpT>(first.front())) {
        // Renamed in place: the invocation is not revisited in this sweep, so
        // a region that forwards to itself cannot loop inside one iteration.
        table.retargetUser(invoke, inner.getRegionName());
        invoke.setRegionNameAttr(inner.getRegionNameAttr());
        return success();
      }
    return rewriter.notifyMatchFailure(invoke, "Target region is non-empty");
  }

  RegionTable &table;
};

struct UnusedRegionRemovalPattern : OpRewritePattern<RegionOp> {
  UnusedRegionRemovalPattern(MLIRContext *context, RegionTable &table)
      : OpRewritePattern(context), table(table) {
    setDebugName("mlir::QUIB::Compiler::ZULK::UnusedRegionRemovalPattern");
  }

  LogicalResult matchAndRewrite(RegionOp region, PatternRewriter &rewriter) const override {
    StringRef name = region.getName();
    if (name == kDefaultEntrypoint)
      return rewriter.notifyMatchFailure(region, "Region is an entrypoint");
    auto users = table.users.find(name);
    if (users == table.users.end() || users->second.empty()) {
      // The invocations inside the region go with it: the table must not
      // keep pointers to them.
      region.getRegion().walk([&](Operation *op) {
        if (isa<InvokeRegionOp, AsyncInvokeRegionOp>(op))
          table.removeUser(op);
      });
      auto entry = table.regions.find(name);
      if (entry != table.regions.end() && entry->second == region.getOperation())
        table.eraseRegion(name);
      rewriter.eraseOp(region);
      return success();
    }
    auto invoke = users->second.size() == 1 ? dyn_cast<InvokeRegionOp>(users->second.front())
                                            : InvokeRegionOp();
    // A region that invokes itself cannot be moved into its own invocation.
    if (!invoke || region->isAncestor(invoke))
      return rewriter.notifyMatchFailure(region, "Region has uses");
    for (Operation &op : llvm::make_early_inc_range(region.getBody()))
      rewriter.moveOpBefore(&op, invoke);
    return success();
  }

  RegionTable &table;
};

namespace {

struct SimplifyZulkFunctions : impl::SimplifyZulkFunctionsBase<SimplifyZulkFunctions> {
  void runOnOperation() override {
    FunctionOp function = getOperation();
    MLIRContext *context = &getContext();
    RegionTable table(function);
    RewritePatternSet patterns(context);
    patterns.add<InvokeRegionRemovalPattern<InvokeRegionOp>,
                 InvokeRegionRemovalPattern<AsyncInvokeRegionOp>, UnusedRegionRemovalPattern>(
        context, table);
    FrozenRewritePatternSet frozen(std::move(patterns));
    for (Region &region : function->getRegions())
      if (failed(applyPatternsGreedily(region, frozen)))
        signalPassFailure();
  }
};

} // namespace
} // namespace mlir::QUIB::Compiler::ZULK
