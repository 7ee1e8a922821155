//===- ValueOps.cpp - context slots, scalars and type queries -------------===//

#include "compiler/dialects/exec/ExecDialect.h"

#include "mlir/IR/PatternMatch.h"

using namespace mlir;
using namespace mlir::QUIB::Compiler::Exec;

//===----------------------------------------------------------------------===//
// exec.context_insert
//===----------------------------------------------------------------------===//

namespace mlir::QUIB::Compiler::Exec {
namespace {

/// Drops the insertion of the value just extracted from the same slot of the
/// same context: the context it yields is the one it was given. An insert
/// that changes the context's type stays, as its users expect that type.
struct IdentityInsertPattern : public OpRewritePattern<ContextInsertOp> {
  using OpRewritePattern::OpRewritePattern;

  LogicalResult matchAndRewrite(ContextInsertOp insert, PatternRewriter &rewriter) const override {
    auto extract = insert.getValue().getDefiningOp<ContextExtractOp>();
    if (!extract)
      return rewriter.notifyMatchFailure(insert, "doesn't insert extracted identity value");
    if (extract.getContext() != insert.getContext())
      return rewriter.notifyMatchFailure(insert, "extract/insert context is different");
    if (!APInt::isSameValue(extract.getSlotIndex(), insert.getSlotIndex()))
      return rewriter.notifyMatchFailure(insert, "extract/insert slot index is different");
    if (insert.getType() != insert.getContext().getType())
      return rewriter.notifyMatchFailure(insert, "insert changes the context type");
    rewriter.replaceOp(insert, insert.getContext());
    return success();
  }
};

} // namespace
} // namespace mlir::QUIB::Compiler::Exec

void ContextInsertOp::getCanonicalizationPatterns(RewritePatternSet &patterns,
                                                  MLIRContext *context) {
  patterns.add<IdentityInsertPattern>(context);
}

//===----------------------------------------------------------------------===//
// exec.scalar
//===----------------------------------------------------------------------===//

OpFoldResult ScalarOp::fold(FoldAdaptor) { return getValueAttr(); }

//===----------------------------------------------------------------------===//
// exec.get_type
//===----------------------------------------------------------------------===//

/// The meta type of each operand's type.
LogicalResult GetTypeOp::inferReturnTypes(MLIRContext *, std::optional<Location>,
                                          ValueRange operands, DictionaryAttr, OpaqueProperties,
                                          RegionRange, SmallVectorImpl<Type> &inferredReturnTypes) {
  for (Value operand : operands)
    inferredReturnTypes.push_back(MetaType::get(operand.getContext(), operand.getType()));
  return success();
}

/// The declared meta type may wrap another type than the operand's (a more
/// precise shape, for example): refining only appends the inferred types and
/// accepts the declared ones as they are.
LogicalResult GetTypeOp::refineReturnTypes(MLIRContext *context, std::optional<Location> location,
                                           ValueRange operands, DictionaryAttr attributes,
                                           OpaqueProperties properties, RegionRange regions,
                                           SmallVectorImpl<Type> &returnTypes) {
  return inferReturnTypes(context, location, operands, attributes, properties, regions,
                          returnTypes);
}

namespace mlir::QUIB::Compiler::Exec {
namespace {

/// Asks the destination for the type of a value that a destination-passing
/// op writes into it (intent `out`): the query then no longer waits for the
/// op. The new query keeps the old one's result type, which its users
/// expect.
struct GetTypeOriginPattern : public OpRewritePattern<GetTypeOp> {
  using OpRewritePattern::OpRewritePattern;

  LogicalResult matchAndRewrite(GetTypeOp query, PatternRewriter &rewriter) const override {
    auto result = dyn_cast<OpResult>(query.getValue());
    if (!result)
      return rewriter.notifyMatchFailure(query, "is not a result of an operation");
    Operation *producer = result.getOwner();
    auto dps = dyn_cast<DPSOpInterface>(producer);
    auto intentOp = dyn_cast<OutputIntentOpInterface>(producer);
    if (!dps || !intentOp)
      return rewriter.notifyMatchFailure(query, "is not a result of DPS op");
    unsigned index = result.getResultNumber();
    ArrayAttr intents = intentOp.getOutputIntents();
    auto intent = intents && index < intents.size() ? dyn_cast<udml::IntentAttr>(intents[index])
                                                    : udml::IntentAttr();
    MutableOperandRange destinations = dps.getInOutsMutable();
    if (!intent || intent.getValue() != udml::Intent::Out || index >= destinations.size())
      return rewriter.notifyMatchFailure(query, "can only go over <Out> intent");
    Value destination = OperandRange(destinations)[index];
    rewriter.replaceOpWithNewOp<GetTypeOp>(query, query.getType(), destination);
    return success();
  }
};

} // namespace
} // namespace mlir::QUIB::Compiler::Exec

void GetTypeOp::getCanonicalizationPatterns(RewritePatternSet &patterns, MLIRContext *context) {
  patterns.add<GetTypeOriginPattern>(context);
}
