//===- BinaryOps.cpp - two-operand elementwise ops, batch matmul, where ---===//
//
// Inference rules, checks, folds and canonicalization of the ops of
// BinaryOps.td and BroadcastingOps.td.
//
//===----------------------------------------------------------------------===//

#include "compiler/dialects/tarsel/ShapeHelpers.h"
#include "compiler/dialects/tarsel/TarselDialect.h"
#include "compiler/dialects/tarsel/TarselOpSupport.h"

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/PatternMatch.h"
#include "mlir/IR/TypeUtilities.h"

using namespace mlir;
using namespace mlir::tarsel;

//===----------------------------------------------------------------------===//
// Inference rules
//===----------------------------------------------------------------------===//

void mlir::tarsel::inferSameShapeBinaryResultType(ValueRange operands,
                                                  SmallVectorImpl<Type> &inferred,
                                                  Type elementType) {
  Type lhs = operands[0].getType();
  Type element = elementType ? elementType : getElementTypeOrSelf(lhs);
  auto lhsRanked = dyn_cast<RankedTensorType>(lhs);
  if (!lhsRanked) {
    inferred.push_back(UnrankedTensorType::get(element));
    return;
  }
  SmallVector<int64_t> shape(lhsRanked.getShape());
  auto rhsRanked = dyn_cast<RankedTensorType>(operands[1].getType());
  if (rhsRanked && rhsRanked.getRank() == lhsRanked.getRank()) {
    for (auto [extent, other] : llvm::zip(shape, rhsRanked.getShape()))
      if (ShapedType::isDynamic(extent))
        extent = other;
  }
  inferred.push_back(RankedTensorType::get(shape, element));
}

LogicalResult mlir::tarsel::inferBroadcastBinaryResultType(
    std::optional<Location> location, ValueRange operands,
    SmallVectorImpl<Type> &inferred, Type elementType) {
  Type lhs = operands[0].getType();
  Type element = elementType ? elementType : getElementTypeOrSelf(lhs);
  auto lhsRanked = dyn_cast<RankedTensorType>(lhs);
  auto rhsRanked = dyn_cast<RankedTensorType>(operands[1].getType());
  if (!lhsRanked || !rhsRanked) {
    inferred.push_back(UnrankedTensorType::get(element));
    return success();
  }
  FailureOr<SmallVector<int64_t>> shape =
      computeBroadcastedShape(lhsRanked.getShape(), rhsRanked.getShape());
  if (failed(shape))
    return emitOptionalError(location,
                             "Expected inputs to have broadcastable shapes.");
  inferred.push_back(RankedTensorType::get(*shape, element));
  return success();
}

LogicalResult mlir::tarsel::inferBinaryResultType(
    std::optional<Location> location, ValueRange operands,
    SmallVectorImpl<Type> &inferred, bool broadcast, Type elementType) {
  if (operands.size() != 2)
    return emitOptionalError(location, "expected exactly 2 operands");
  if (broadcast)
    return inferBroadcastBinaryResultType(location, operands, inferred,
                                          elementType);
  inferSameShapeBinaryResultType(operands, inferred, elementType);
  return success();
}

LogicalResult mlir::tarsel::inferBatchMatmulResultType(
    std::optional<Location> location, ValueRange operands,
    SmallVectorImpl<Type> &inferred, bool broadcast) {
  if (operands.size() != 2)
    return emitOptionalError(location,
                             "expected exactly 2 operands for batch_matmul op");
  auto x = dyn_cast<RankedTensorType>(operands[0].getType());
  if (!x)
    return emitOptionalError(location, "x must be a ranked tensor");
  auto y = dyn_cast<RankedTensorType>(operands[1].getType());
  if (!y)
    return emitOptionalError(location, "y must be a ranked tensor");
  int64_t rx = x.getRank(), ry = y.getRank();
  if (!broadcast && rx != ry)
    return emitOptionalError(location, "x, y must have the same rank");
  if (rx < 2 || ry < 2)
    return emitOptionalError(location, "x, y must be at least rank 2");
  ArrayRef<int64_t> xs = x.getShape(), ys = y.getShape();
  auto incompatible = [](int64_t a, int64_t b) {
    return !ShapedType::isDynamic(a) && !ShapedType::isDynamic(b) && a != b;
  };
  SmallVector<int64_t> shape;
  if (broadcast) {
    if (incompatible(xs[rx - 1], ys[ry - 2]))
      return emitOptionalError(location, "x, y has incompatible shape");
    FailureOr<SmallVector<int64_t>> batch =
        computeBroadcastedShape(xs.drop_back(2), ys.drop_back(2));
    if (failed(batch))
      return emitOptionalError(
          location, "x and y do not have broadcast compatible batch dimensions.");
    shape = std::move(*batch);
  } else {
    for (int64_t i = 0; i < rx - 2; ++i) {
      if (incompatible(xs[i], ys[i]))
        return emitOptionalError(location, "x, y has incompatible shape");
      shape.push_back(ShapedType::isDynamic(ys[i]) ? xs[i] : ys[i]);
    }
    if (incompatible(xs[rx - 1], ys[ry - 2]))
      return emitOptionalError(location, "x, y has incompatible shape");
  }
  shape.push_back(xs[rx - 2]);
  shape.push_back(ys[ry - 1]);
  inferred.push_back(RankedTensorType::get(shape, x.getElementType()));
  return success();
}

LogicalResult mlir::tarsel::inferWhereResultType(
    std::optional<Location> location, ValueRange operands,
    SmallVectorImpl<Type> &inferred, bool broadcast) {
  if (operands.size() != 3)
    return emitOptionalError(location, "expected exactly 3 operands");
  auto condition = dyn_cast<RankedTensorType>(operands[0].getType());
  if (!condition)
    return emitOptionalError(location, "condition must be a ranked tensor");
  auto conditionElement = dyn_cast<IntegerType>(condition.getElementType());
  if (!conditionElement || conditionElement.getWidth() != 1)
    return emitOptionalError(location, "condition must be a boolean tensor");
  auto a = dyn_cast<RankedTensorType>(operands[1].getType());
  auto b = dyn_cast<RankedTensorType>(operands[2].getType());
  if (!a || !b)
    return emitOptionalError(location, "a and b must be ranked tensors");
  if (!broadcast) {
    if (a != b)
      return emitOptionalError(location, "a and b must have the same type");
    if (condition.hasStaticShape() && a.hasStaticShape() &&
        condition.getShape() != a.getShape())
      return emitOptionalError(location,
                               "condition shape must exactly match input shapes");
    inferred.push_back(a);
    return success();
  }
  if (a.getElementType() != b.getElementType())
    return emitOptionalError(location, "a and b must have the same element type");
  FailureOr<SmallVector<int64_t>> shape =
      computeBroadcastedShape(condition.getShape(), a.getShape());
  if (succeeded(shape))
    shape = computeBroadcastedShape(*shape, b.getShape());
  if (failed(shape))
    return emitOptionalError(
        location, "condition shape and input shapes must be broadcastable to each other");
  inferred.push_back(RankedTensorType::get(*shape, a.getElementType()));
  return success();
}

//===----------------------------------------------------------------------===//
// Checks
//===----------------------------------------------------------------------===//

bool mlir::tarsel::batchMatmulOperandsAgree(Operation *op, bool broadcast) {
  auto x = dyn_cast<RankedTensorType>(op->getOperand(0).getType());
  auto y = dyn_cast<RankedTensorType>(op->getOperand(1).getType());
  if (!x || !y)
    return true;
  SmallVector<Type, 1> inferred;
  return succeeded(inferBatchMatmulResultType(
      std::nullopt, op->getOperands(), inferred, broadcast));
}

LogicalResult mlir::tarsel::verifyNotBooleanInputs(Operation *op) {
  if (getElementTypeOrSelf(op->getOperand(0).getType()).isSignlessInteger(1))
    return emitError(op->getLoc(), "operation is not defined for boolean inputs");
  return success();
}

LogicalResult DivideOp::verify() { return verifyNotBooleanInputs(*this); }
LogicalResult FloorDivideOp::verify() { return verifyNotBooleanInputs(*this); }
LogicalResult ModuloOp::verify() { return verifyNotBooleanInputs(*this); }
LogicalResult PowOp::verify() { return verifyNotBooleanInputs(*this); }

//===----------------------------------------------------------------------===//
// Folds
//===----------------------------------------------------------------------===//

OpFoldResult AndOp::fold(FoldAdaptor) {
  return getLhs() == getRhs() ? getLhs() : Value();
}

OpFoldResult OrOp::fold(FoldAdaptor) {
  return getLhs() == getRhs() ? getLhs() : Value();
}

/// A splat of `value` in a static tensor of `shapedType`'s shape with
/// `element` elements, or null when the shape is not static.
static Attribute splatOf(Type shapedType, Type element, int64_t value) {
  auto ranked = dyn_cast<RankedTensorType>(shapedType);
  if (!ranked || !ranked.hasStaticShape() || !isa<IntegerType>(element))
    return {};
  auto type = RankedTensorType::get(ranked.getShape(), element);
  return DenseElementsAttr::get(type, ArrayRef<Attribute>{IntegerAttr::get(element, value)});
}

OpFoldResult XorOp::fold(FoldAdaptor) {
  if (getLhs() != getRhs())
    return {};
  return splatOf(getType(), getElementTypeOrSelf(getType()), 0);
}

// x == x is true except for a floating-point NaN, so only integer and
// boolean operands fold.
OpFoldResult EqualOp::fold(FoldAdaptor) {
  if (getLhs() != getRhs() || !isa<IntegerType>(getElementTypeOrSelf(getLhs())))
    return {};
  return splatOf(getType(), IntegerType::get(getContext(), 1), 1);
}

//===----------------------------------------------------------------------===//
// Canonicalization
//===----------------------------------------------------------------------===//

/// Replaces `op` over i1 operands by the logical op `To` of its operands.
template <typename To, typename From>
static LogicalResult rewriteBooleanToLogical(From op, PatternRewriter &rewriter) {
  if (!getElementTypeOrSelf(op.getLhs().getType()).isSignlessInteger(1))
    return rewriter.notifyMatchFailure(op, "already in canonical form");
  rewriter.replaceOpWithNewOp<To>(op, op.getType(), op.getLhs(), op.getRhs());
  return success();
}

namespace {
/// Boolean arithmetic as the logical op that computes the same.
template <typename From, typename To>
struct BooleanArithmeticToLogical : OpRewritePattern<From> {
  using OpRewritePattern<From>::OpRewritePattern;
  LogicalResult matchAndRewrite(From op, PatternRewriter &rewriter) const override {
    return rewriteBooleanToLogical<To>(op, rewriter);
  }
};
} // namespace

void AddOp::getCanonicalizationPatterns(RewritePatternSet &results,
                                        MLIRContext *context) {
  results.add<BooleanArithmeticToLogical<AddOp, OrOp>>(context);
}

void MulOp::getCanonicalizationPatterns(RewritePatternSet &results,
                                        MLIRContext *context) {
  results.add<BooleanArithmeticToLogical<MulOp, AndOp>>(context);
}

LogicalResult MaximumOp::canonicalize(MaximumOp op, PatternRewriter &rewriter) {
  return rewriteBooleanToLogical<OrOp>(op, rewriter);
}

LogicalResult MinimumOp::canonicalize(MinimumOp op, PatternRewriter &rewriter) {
  return rewriteBooleanToLogical<AndOp>(op, rewriter);
}

// The constant-fusion patterns of these ops are not built yet.
void DivideOp::getCanonicalizationPatterns(RewritePatternSet &, MLIRContext *) {}
void SubOp::getCanonicalizationPatterns(RewritePatternSet &, MLIRContext *) {}
void BroadcastingAdd::getCanonicalizationPatterns(RewritePatternSet &, MLIRContext *) {}
void BroadcastingDivide::getCanonicalizationPatterns(RewritePatternSet &, MLIRContext *) {}
void BroadcastingMul::getCanonicalizationPatterns(RewritePatternSet &, MLIRContext *) {}
void BroadcastingSub::getCanonicalizationPatterns(RewritePatternSet &, MLIRContext *) {}
