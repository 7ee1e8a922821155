//===- TarselInliner.cpp - the model dialect's inliner --------------------===//

#include "compiler/dialects/tarsel/TarselInliner.h"
#include "compiler/dialects/debuginfo/LocationScopes.h"
#include "compiler/dialects/tarsel/TarselCreation.h"
#include "compiler/dialects/tarsel/TarselDialect.h"

#include "mlir/Transforms/InliningUtils.h"

using namespace mlir;
using namespace mlir::tarsel;

namespace {

/// A callee body the inliner can take: exactly one block. A declaration has
/// nothing to inline, and MLIR's inliner has no way to wire the terminators
/// of several blocks into a call of this dialect.
bool hasSingleBlock(Region &body) { return llvm::hasSingleElement(body); }

/// The parameter declarations the call site sees in the scope that the graph
/// shares with it: those visible at the innermost parameter scope around the
/// call that is the graph or encloses it. Empty when there is none.
std::optional<SmallVector<param::ParamDeclAttr>> declsSharedWithCallSite(Operation *call,
                                                                          GraphOp graph) {
  for (Operation *op = call->getParentOp(); op; op = op->getParentOp()) {
    auto scope = llvm::dyn_cast<param::ParamScopeOpInterface>(op);
    if (scope && (op == graph || op->isProperAncestor(graph)))
      return scope.collectVisibleParamDecls();
  }
  return std::nullopt;
}

/// A graph is inlined when it declares no parameters of its own, the call
/// site sees the same declarations as the graph, it has a one-block body and
/// is marked neither `externalize` nor `no_inline`.
bool isLegalToInlineGraph(Operation *call, GraphOp graph) {
  if (!graph.getParamDecls().empty())
    return false;
  SmallVector<param::ParamDeclAttr> visible = param::collectVisibleParamDecls(graph);
  if (!visible.empty()) {
    // Without an enclosing scope at the call site there is nothing that
    // could give the declarations their values: refuse.
    std::optional<SmallVector<param::ParamDeclAttr>> shared =
        declsSharedWithCallSite(call, graph);
    if (!shared || !llvm::equal(visible, *shared))
      return false;
  }
  if (!hasSingleBlock(graph.getBodyRegion()) || graph.getExternalize())
    return false;
  return !graph.getNoInline();
}

/// An imported function is inlined when it has a one-block body, is marked
/// neither `no_inline` nor `extern_c`, and each of its returns gives one value
/// per declared result (the call's results are replaced by these values).
bool isLegalToInlineFunc(udml::FuncOp func) {
  if (func.getNoInline() || func.getExternC() || !hasSingleBlock(func.getBody()))
    return false;
  size_t results = func.getFunctionType().getNumResults();
  return func.getBody().front().getTerminator() &&
         func.getBody().front().getTerminator()->getNumOperands() == results;
}

struct TarselInlinerInterface : public DialectInlinerInterface {
  using DialectInlinerInterface::DialectInlinerInterface;

  bool isLegalToInline(Operation *call, Operation *callable,
                       bool /*wouldBeCloned*/) const final {
    if (auto graph = llvm::dyn_cast<GraphOp>(callable))
      return isLegalToInlineGraph(call, graph);
    if (auto func = llvm::dyn_cast<udml::FuncOp>(callable))
      return isLegalToInlineFunc(func);
    return false;
  }

  bool isLegalToInline(Region *, Region *, bool, IRMapping &) const final { return true; }

  bool isLegalToInline(Operation *, Region *, bool, IRMapping &) const final { return true; }

  // A graph may return a more precise type than it declares (a static extent
  // for a dynamic one); the call's users keep the declared type through a
  // cast.
  void handleTerminator(Operation *op, ValueRange valuesToRepl) const final {
    OpBuilder builder(op);
    for (auto [value, replacement] : llvm::zip(valuesToRepl, op->getOperands())) {
      if (replacement.getType() != value.getType())
        replacement = makeCastOpWithType(builder, op->getLoc(), value.getType(), replacement);
      value.replaceAllUsesWith(replacement);
    }
  }

  Operation *materializeCallConversion(OpBuilder &builder, Value input, Type resultType,
                                       Location loc) const final {
    return makeCastOpWithType(builder, loc, resultType, input);
  }

  void processInlinedCallBlocks(
      Operation *call, iterator_range<Region::iterator> inlinedBlocks) const final {
    QUIB::DebugInfo::updateInlinedLocations(call, inlinedBlocks);
  }
};

} // namespace

std::unique_ptr<DialectInterface> mlir::tarsel::createTarselInlinerInterface(Dialect *dialect) {
  return std::make_unique<TarselInlinerInterface>(dialect);
}
