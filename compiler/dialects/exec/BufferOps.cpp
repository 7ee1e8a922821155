//===- BufferOps.cpp - buffers and their views ----------------------------===//

#include "compiler/dialects/exec/ExecDialect.h"
#include "compiler/dialects/exec/RemoveUnusedOp.h"

#include "mlir/IR/PatternMatch.h"
#include "mlir/IR/SymbolTable.h"

using namespace mlir;
using namespace mlir::QUIB::Compiler::Exec;

//===----------------------------------------------------------------------===//
// exec.alloc
//===----------------------------------------------------------------------===//

/// A memref whose shape is not fully known takes its shape at run time from
/// the meta-type operand.
LogicalResult AllocOp::verify() {
  auto memref = dyn_cast<MemRefType>(getType());
  if (memref && !memref.hasStaticShape() && !getMetaType())
    return emitOpError("dynamic-shape memref result requires a meta_type operand to specify "
                       "the runtime shape");
  return success();
}

void AllocOp::getCanonicalizationPatterns(RewritePatternSet &patterns, MLIRContext *context) {
  patterns.add<RemoveUnusedOp<AllocOp>>(context);
}

//===----------------------------------------------------------------------===//
// exec.alloc_const
//===----------------------------------------------------------------------===//

ArrayAttr AllocConstOp::getOutputIntents() {
  return getUniformIntents(getOperation(), udml::Intent::Return);
}

/// The constant's buffer exists already: producing it has no effect.
SmallVector<MemoryEffects::EffectInstance, 1> AllocConstOp::getResultEffects(unsigned) {
  return {};
}

LogicalResult AllocConstOp::verifySymbolUses(SymbolTableCollection &symbolTable) {
  auto constant = symbolTable.lookupNearestSymbolFrom<ConstOp>(*this, getNameAttr());
  if (!constant)
    return emitOpError() << "'" << getName() << "' does not reference a valid global constant";
  Type valueType = constant.getValue().getType();
  if (getType() != valueType)
    return emitOpError() << "result type " << getType() << " does not match type " << valueType
                         << " of the global const @" << getName();
  return success();
}

//===----------------------------------------------------------------------===//
// exec.alloc_view
//===----------------------------------------------------------------------===//

ArrayAttr AllocViewOp::getOutputIntents() {
  return getUniformIntents(getOperation(), udml::Intent::Return);
}

/// A view allocates nothing: it reads the buffer of its source.
SmallVector<MemoryEffects::EffectInstance, 1> AllocViewOp::getResultEffects(unsigned) { return {}; }

/// The view stays in its source's memory space. A type adaptation keeps the
/// element type and the leading extents; any other view has a static memref
/// type. The offset is not checked against the sizes.
LogicalResult AllocViewOp::verify() {
  Type sourceType = getSource().getType();
  auto source = dyn_cast<MemRefType>(sourceType);
  auto result = dyn_cast<MemRefType>(getType());
  if (source && result && source.getMemorySpace() != result.getMemorySpace())
    return emitOpError("incompatible memory space between source and result types");
  if (getIsTypeAdaptation()) {
    if (!areViewTypesCompatible(sourceType, getType()))
      return emitOpError("op is marked with TypeAdaptation but types are not compatible");
    return success();
  }
  if (!result || !result.hasStaticShape())
    return emitOpError("encountered ViewOp with dynamic shape");
  return success();
}

namespace mlir::QUIB::Compiler::Exec {
namespace {

/// Replaces a view at offset 0 that keeps its source's type by the source.
struct TrivialViewsPattern : public OpRewritePattern<AllocViewOp> {
  using OpRewritePattern::OpRewritePattern;

  LogicalResult matchAndRewrite(AllocViewOp view, PatternRewriter &rewriter) const override {
    if (!view.getOffset().isZero() || view.getType() != view.getSource().getType())
      return rewriter.notifyMatchFailure(view, "not a trivial view");
    rewriter.replaceOp(view, view.getSource());
    return success();
  }
};

/// Takes a view of a view that keeps its own source's type to that source,
/// at the sum of both offsets (saturating, as signed 64-bit numbers).
struct CombineViewsPattern : public OpRewritePattern<AllocViewOp> {
  using OpRewritePattern::OpRewritePattern;

  LogicalResult matchAndRewrite(AllocViewOp view, PatternRewriter &rewriter) const override {
    auto base = view.getSource().getDefiningOp<AllocViewOp>();
    if (!base)
      return rewriter.notifyMatchFailure(view, "Base is not a view");
    if (base.getSource().getType() != base.getType())
      return rewriter.notifyMatchFailure(view, "BaseView and CurrentView base types are different");
    APInt offset = base.getOffset().sextOrTrunc(64).sadd_sat(view.getOffset().sextOrTrunc(64));
    rewriter.modifyOpInPlace(view, [&] {
      view.getSourceMutable().assign(base.getSource());
      view.setOffset(offset);
    });
    return success();
  }
};

/// A view of an allocation nothing else uses becomes an allocation of the
/// view's type. A view whose type has no static shape needs a runtime shape
/// that no operand gives, so it stays a view.
struct ViewOfAllocPattern : public OpRewritePattern<AllocViewOp> {
  using OpRewritePattern::OpRewritePattern;

  LogicalResult matchAndRewrite(AllocViewOp view, PatternRewriter &rewriter) const override {
    auto alloc = view.getSource().getDefiningOp<AllocOp>();
    if (!alloc || !alloc->hasOneUse())
      return rewriter.notifyMatchFailure(view, "Base is not a single-use alloc");
    auto memref = dyn_cast<MemRefType>(view.getType());
    if (memref && !memref.hasStaticShape())
      return rewriter.notifyMatchFailure(view, "View type has no static shape");
    rewriter.replaceOpWithNewOp<AllocOp>(view, view.getType());
    return success();
  }
};

} // namespace
} // namespace mlir::QUIB::Compiler::Exec

void AllocViewOp::getCanonicalizationPatterns(RewritePatternSet &patterns, MLIRContext *context) {
  patterns.add<TrivialViewsPattern, CombineViewsPattern, ViewOfAllocPattern>(context);
}

//===----------------------------------------------------------------------===//
// exec.copy
//===----------------------------------------------------------------------===//

MutableOperandRange CopyOp::getInOutsMutable() { return getDestinationMutable(); }

StringAttr CopyOp::getKernelName() {
  return kernelNameForType(getLoc(), getSource().getType(), "copy");
}

//===----------------------------------------------------------------------===//
// exec.dealloc
//===----------------------------------------------------------------------===//

/// Operands, attributes, a colon and one type per operand. The type list may
/// be empty: a colon followed by something that is not a type ends it.
ParseResult DeallocOp::parse(OpAsmParser &parser, OperationState &result) {
  SmallVector<OpAsmParser::UnresolvedOperand> operands;
  SmallVector<Type> types;
  SMLoc location = parser.getCurrentLocation();
  if (parser.parseOperandList(operands) || parser.parseOptionalAttrDict(result.attributes) ||
      parser.parseColon())
    return failure();
  Type type;
  OptionalParseResult first = parser.parseOptionalType(type);
  if (first.has_value()) {
    if (failed(*first))
      return failure();
    types.push_back(type);
    while (succeeded(parser.parseOptionalComma()))
      if (parser.parseType(types.emplace_back()))
        return failure();
  }
  return parser.resolveOperands(operands, types, location, result.operands);
}

void DeallocOp::print(OpAsmPrinter &printer) {
  if (getNumOperands() != 0)
    printer << ' ' << getOperands();
  printer.printOptionalAttrDict((*this)->getAttrs());
  printer << " :";
  if (getNumOperands() != 0) {
    printer << ' ';
    llvm::interleaveComma(getOperandTypes(), printer);
  }
}
