//===- ShapeOps.cpp - semantics of concat, expand_dims and reshape --------===//
//
// Result-type inference and refinement, verifiers, folds and
// canonicalization hooks of the ops of ShapeOps.td. Axes and shape vectors
// are read by value (`getConstantInt64Values`): a signed entry keeps its
// sign whatever its width.
//
//===----------------------------------------------------------------------===//

#include "compiler/dialects/tarsel/ShapeOps.h"

#include "compiler/dialects/tarsel/ConstantReaders.h"
#include "compiler/dialects/tarsel/TarselCreation.h"

#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/PatternMatch.h"
#include "mlir/IR/TypeUtilities.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/Support/MathExtras.h"

using namespace mlir;
using namespace mlir::tarsel;

namespace {

/// The product of `sizes`, or nothing when it overflows.
std::optional<int64_t> checkedProduct(ArrayRef<int64_t> sizes) {
  int64_t product = 1;
  for (int64_t size : sizes)
    if (llvm::MulOverflow(product, size, product))
      return std::nullopt;
  return product;
}

/// The types of the two operands of an op that takes an input and a vector
/// of axes or sizes named `vector`: both ranked, the vector of rank 1.
/// Failure otherwise, reported at `location` when given.
FailureOr<std::pair<RankedTensorType, RankedTensorType>>
inputAndVectorTypes(std::optional<Location> location, ValueRange operands,
                    StringRef vector) {
  if (operands.size() != 2)
    return emitOptionalError(location, "expected exactly 2 operands");
  auto input = dyn_cast<RankedTensorType>(operands[0].getType());
  if (!input)
    return emitOptionalError(location, "input must be a ranked tensor");
  auto vectorType = dyn_cast<RankedTensorType>(operands[1].getType());
  if (!vectorType)
    return emitOptionalError(location, vector, " must be a ranked tensor");
  if (vectorType.getRank() != 1)
    return emitOptionalError(location, vector, " must be a 1D tensor");
  return std::make_pair(input, vectorType);
}

/// The shape a concat input contributes: its own, or [1] for rank 0.
SmallVector<int64_t> concatShapeOf(ShapedType type) {
  if (type.getRank() == 0)
    return {1};
  return llvm::to_vector(type.getShape());
}

} // namespace

bool mlir::tarsel::isNoopReshape(Value value) {
  Operation *op = value.getDefiningOp();
  if (!op || op->getNumOperands() < 2)
    return false;
  auto input = dyn_cast<RankedTensorType>(op->getOperand(0).getType());
  auto result = dyn_cast<RankedTensorType>(op->getResult(0).getType());
  if (!input || !result) {
    emitWarning(op->getLoc(), "input and outputs must be ranked tensors\n");
    return false;
  }
  if (input.getRank() != result.getRank())
    return false;
  Value shape = op->getOperand(1);
  if (isDefinedByConstantLikeOp(shape))
    return input.hasStaticShape() && input.getShape() == result.getShape();
  auto concat = shape.getDefiningOp<ConcatOp>();
  if (!concat || concat.getInputs().size() !=
                     static_cast<size_t>(input.getRank()))
    return false;
  // A dynamic size, or one beyond 32 bits, cannot be told from a constant.
  return llvm::all_of(
      llvm::zip_equal(concat.getInputs(), input.getShape()), [](auto pair) {
        auto [size, extent] = pair;
        return extent >= 0 && extent <= UINT32_MAX &&
               matchConstantIntValues(
                   size, {static_cast<int32_t>(static_cast<uint32_t>(extent))});
      });
}

//===----------------------------------------------------------------------===//
// ConcatOp
//===----------------------------------------------------------------------===//

namespace mlir::tarsel {
namespace {

/// A concat of a single scalar into a one-element vector is the scalar
/// with a unit dimension inserted at 0.
struct ReplaceConcatScalarWithExpandDims : OpRewritePattern<ConcatOp> {
  using OpRewritePattern::OpRewritePattern;

  LogicalResult matchAndRewrite(ConcatOp op,
                                PatternRewriter &rewriter) const override {
    if (op->getNumOperands() != 2)
      return failure();
    Value input = op.getInputs().front();
    auto inputType = dyn_cast<RankedTensorType>(input.getType());
    auto resultType = dyn_cast<RankedTensorType>(op.getType());
    if (!inputType || inputType.getRank() != 0 || !resultType ||
        resultType.getShape() != ArrayRef<int64_t>{1})
      return failure();
    auto axesType = RankedTensorType::get(
        {1}, IntegerType::get(getContext(), 32, IntegerType::Signed));
    ConstantOp axes = makeConstantOpWithType(
        rewriter, op.getLoc(), axesType,
        cast<TypedAttr>(DenseElementsAttr::get(axesType, ArrayRef<int32_t>{0})));
    ExpandDimsOp expanded = makeExpandDimsOpWithType(rewriter, op.getLoc(),
                                                     resultType, input, axes);
    rewriter.replaceOp(op, expanded);
    return success();
  }
};

} // namespace
} // namespace mlir::tarsel

LogicalResult ConcatOp::inferReturnTypes(
    MLIRContext *, std::optional<Location> location, ValueRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<Type> &inferredReturnTypes) {
  // Without a constant axis, or without an input, there is nothing to infer.
  if (operands.empty() || !isDefinedByConstantLikeOp(operands[0]))
    return failure();
  std::optional<SmallVector<int64_t, 12>> axisValues =
      getConstantInt64Values(operands[0]);
  if (!axisValues)
    return failure();
  if (axisValues->size() != 1)
    return emitOptionalError(location,
                             "expected a single dimension along which to concat");
  if (operands.size() < 2)
    return failure();

  auto rankedShapeOf = [](Value value) {
    auto shaped = dyn_cast<ShapedType>(value.getType());
    return shaped && shaped.hasRank() ? shaped : ShapedType();
  };
  ShapedType first = rankedShapeOf(operands[1]);
  if (!first)
    return emitOptionalError(location,
                             "expected a ShapedType for all inputs to concat");
  SmallVector<int64_t> shape = concatShapeOf(first);
  Type elementType = first.getElementType();
  int64_t axis = axisValues->front();
  if (axis < 0)
    axis += first.getRank();

  for (Value input : operands.drop_front(2)) {
    ShapedType type = rankedShapeOf(input);
    if (!type)
      return emitOptionalError(location,
                               "expected a ShapedType for all inputs to concat");
    if (type.getElementType() != elementType)
      return emitOptionalError(
          location, "expected the same element type for all inputs to concat");
    SmallVector<int64_t> inputShape = concatShapeOf(type);
    if (inputShape.size() != shape.size())
      return emitOptionalError(
          location, "expected all input tensors to have the same rank");
    for (auto [position, size] : llvm::enumerate(inputShape)) {
      int64_t &joined = shape[position];
      if (static_cast<int64_t>(position) != axis) {
        if (joined != size)
          return emitOptionalError(
              location, "expected all input shapes to match along all "
                        "dimensions other than the concat dimension");
        continue;
      }
      if (ShapedType::isDynamic(joined))
        continue;
      if (ShapedType::isDynamic(size))
        joined = ShapedType::kDynamic;
      else if (llvm::AddOverflow(joined, size, joined))
        return emitOptionalError(location,
                                 "concatenated dimension size is too large");
    }
  }
  inferredReturnTypes.push_back(RankedTensorType::get(shape, elementType));
  return success();
}

LogicalResult ConcatOp::refineReturnTypes(
    MLIRContext *context, std::optional<Location> location, ValueRange operands,
    DictionaryAttr attributes, OpaqueProperties properties, RegionRange regions,
    SmallVectorImpl<Type> &returnTypes) {
  // Only a constant axis decides the result type.
  if (operands.empty() || !isDefinedByConstantLikeOp(operands[0]))
    return success();
  SmallVector<Type, 1> inferred;
  if (failed(inferReturnTypes(context, location, operands, attributes,
                              properties, regions, inferred)))
    return failure();
  if (TypeRange(inferred) != TypeRange(returnTypes))
    return emitOptionalError(
        location, "inferred return types did not match actual return types");
  return success();
}

OpFoldResult ConcatOp::fold(FoldAdaptor) {
  if (getNumOperands() == 2 && getInputs().front().getType() == getType())
    return getInputs().front();
  return {};
}

void ConcatOp::getCanonicalizationPatterns(RewritePatternSet &results,
                                           MLIRContext *context) {
  results.add<ReplaceConcatScalarWithExpandDims>(context);
}

//===----------------------------------------------------------------------===//
// ExpandDimsOp
//===----------------------------------------------------------------------===//

LogicalResult ExpandDimsOp::inferReturnTypes(
    MLIRContext *, std::optional<Location> location, ValueRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<Type> &inferredReturnTypes) {
  FailureOr<std::pair<RankedTensorType, RankedTensorType>> types =
      inputAndVectorTypes(location, operands, "axes");
  if (failed(types))
    return failure();
  auto [input, axesType] = *types;
  if (axesType.isDynamicDim(0))
    return emitOptionalError(location,
                             "cannot infer output type: axes length is dynamic");
  int64_t resultRank = input.getRank() + axesType.getDimSize(0);

  if (!isDefinedByConstantLikeOp(operands[1])) {
    inferredReturnTypes.push_back(RankedTensorType::get(
        SmallVector<int64_t>(resultRank, ShapedType::kDynamic),
        input.getElementType()));
    return success();
  }
  std::optional<SmallVector<int64_t, 12>> axes =
      getConstantInt64Values(operands[1]);
  if (!axes)
    return emitOptionalError(location, "axes must be a 1D int vector");
  for (int64_t &axis : *axes) {
    if (axis < -resultRank || axis >= resultRank)
      return emitOptionalError(location, "invalid axis: ", axis, ".");
    if (axis < 0)
      axis += resultRank;
  }
  llvm::sort(*axes);
  SmallVector<int64_t> shape(input.getShape());
  for (int64_t axis : *axes)
    shape.insert(shape.begin() + std::min<int64_t>(axis, shape.size()), 1);
  inferredReturnTypes.push_back(
      RankedTensorType::get(shape, input.getElementType()));
  return success();
}

OpFoldResult ExpandDimsOp::fold(FoldAdaptor) {
  // `tarsel.shrink_dims` belongs to another op family; it is matched by name
  // so that this family does not depend on it.
  Operation *producer = getInput().getDefiningOp();
  if (producer && producer->getName().getStringRef() == "tarsel.shrink_dims" &&
      producer->getNumOperands() > 0 &&
      producer->getOperand(0).getType() == getType())
    return producer->getOperand(0);
  return {};
}

void ExpandDimsOp::getCanonicalizationPatterns(RewritePatternSet &results,
                                               MLIRContext *context) {
  populateCommonCanonicalizationPatterns(results, context);
}

//===----------------------------------------------------------------------===//
// ReshapeOp
//===----------------------------------------------------------------------===//

LogicalResult ReshapeOp::inferReturnTypes(
    MLIRContext *, std::optional<Location> location, ValueRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<Type> &inferredReturnTypes) {
  FailureOr<std::pair<RankedTensorType, RankedTensorType>> types =
      inputAndVectorTypes(location, operands, "new_shape");
  if (failed(types))
    return failure();
  auto [input, shapeType] = *types;

  // A constant that cannot be read counts as a computed shape.
  std::optional<SmallVector<int64_t, 12>> entries;
  if (isDefinedByConstantLikeOp(operands[1]))
    entries = getConstantInt64Values(operands[1]);

  SmallVector<int64_t> shape;
  if (entries && shapeType.getElementType().isUnsignedInteger()) {
    shape.assign(entries->begin(), entries->end());
  } else if (entries) {
    shape.assign(entries->begin(), entries->end());
    auto deduced = llvm::find_if(shape, [](int64_t size) { return size < 0; });
    if (deduced != shape.end()) {
      if (std::any_of(std::next(deduced), shape.end(),
                      [](int64_t size) { return size < 0; }))
        return emitOptionalError(location,
                                 "new_shape cannot contains more than two -1");
      *deduced = ShapedType::kDynamic;
      if (input.hasStaticShape()) {
        SmallVector<int64_t> others(shape.begin(), deduced);
        others.append(std::next(deduced), shape.end());
        std::optional<int64_t> count = checkedProduct(input.getShape());
        std::optional<int64_t> known = checkedProduct(others);
        if (!count || !known || *known == 0 || *count % *known != 0)
          return emitOptionalError(
              location, "new_shape which contains -1 cannot be resolved.");
        *deduced = *count / *known;
      }
    }
  } else if (shapeType.isDynamicDim(0)) {
    return emitOptionalError(location, "the new shape cannot have dynamic rank");
  } else if (auto shapeOf = operands[1].getDefiningOp<GetShapeOp>();
             shapeOf && isa<RankedTensorType>(shapeOf.getInput().getType())) {
    llvm::append_range(shape,
                       cast<RankedTensorType>(shapeOf.getInput().getType())
                           .getShape());
  } else {
    shape.assign(shapeType.getDimSize(0), ShapedType::kDynamic);
  }
  inferredReturnTypes.push_back(
      RankedTensorType::get(shape, input.getElementType()));
  return success();
}

LogicalResult ReshapeOp::refineReturnTypes(
    MLIRContext *context, std::optional<Location> location, ValueRange operands,
    DictionaryAttr attributes, OpaqueProperties properties, RegionRange regions,
    SmallVectorImpl<Type> &returnTypes) {
  SmallVector<Type, 1> inferred;
  if (failed(inferReturnTypes(context, location, operands, attributes,
                              properties, regions, inferred)))
    return emitOptionalError(location, "fails to infer the type of reshape op");
  if (inferred.size() != returnTypes.size())
    return emitOptionalError(location, "number of return types (",
                             returnTypes.size(),
                             ") does not match number of inferred types (",
                             inferred.size(), ")");
  for (auto [index, pair] :
       llvm::enumerate(llvm::zip_equal(returnTypes, inferred))) {
    auto &[existingType, inferredType] = pair;
    auto existing = dyn_cast<RankedTensorType>(existingType);
    auto fresh = dyn_cast<RankedTensorType>(inferredType);
    if (!existing || !fresh) {
      if (existingType != inferredType)
        return emitOptionalError(location, "return type #", index,
                                 " mismatch: existing type ", existingType,
                                 " is not compatible with inferred type ",
                                 inferredType);
      continue;
    }
    if (existing.getElementType() != fresh.getElementType())
      return emitOptionalError(
          location, "return type #", index,
          " element type mismatch: existing element type ",
          existing.getElementType(), " does not match inferred element type ",
          fresh.getElementType());
    if (existing.getRank() != fresh.getRank())
      return emitOptionalError(location, "return type #", index,
                               " rank mismatch: existing rank ",
                               existing.getRank(),
                               " does not match inferred rank ", fresh.getRank());
    SmallVector<int64_t> merged;
    for (auto [dim, sizes] :
         llvm::enumerate(llvm::zip_equal(existing.getShape(), fresh.getShape()))) {
      auto [given, found] = sizes;
      if (!ShapedType::isDynamic(given) && !ShapedType::isDynamic(found) &&
          given != found)
        return emitOptionalError(location, "return type #", index,
                                 " dimension #", dim, " mismatch: ",
                                 "existing dimension size ", given,
                                 " does not match inferred dimension size ",
                                 found);
      merged.push_back(ShapedType::isDynamic(found) ? given : found);
    }
    existingType = RankedTensorType::get(merged, existing.getElementType(),
                                         existing.getEncoding());
  }
  return success();
}

LogicalResult ReshapeOp::verify() {
  auto shapeType = dyn_cast<RankedTensorType>(getNewShape().getType());
  if (!shapeType || !shapeType.hasStaticShape())
    return emitOpError("shape tensor size must be statically known");
  if (!matchDenseIntElementsConstant(getNewShape().getDefiningOp()))
    return success();
  std::optional<SmallVector<int64_t, 12>> entries =
      getConstantInt64Values(getNewShape());
  if (!entries)
    return success();

  bool isUnsigned = shapeType.getElementType().isUnsignedInteger();
  bool deduced = false;
  uint64_t known = 1;
  for (int64_t entry : *entries) {
    if (entry == 0)
      return emitOpError("0 is an invalid dimension size");
    if (!isUnsigned && entry < -1)
      return emitOpError("reshape dimensions must be positive or -1");
    if (!isUnsigned && entry == -1) {
      if (deduced)
        return emitOpError("more than one dynamic dimension in target shape");
      deduced = true;
      continue;
    }
    known = llvm::SaturatingMultiply(known, static_cast<uint64_t>(entry));
  }
  auto input = dyn_cast<RankedTensorType>(getInput().getType());
  if (!input || !input.hasStaticShape())
    return success();
  uint64_t count = 1;
  for (int64_t size : input.getShape())
    count = llvm::SaturatingMultiply(count, static_cast<uint64_t>(size));
  if (!deduced && known != count)
    return emitOpError("total number of elements must be preserved in reshape");
  if (deduced && count % known != 0)
    return emitOpError("total number of elements incompatible with target shape");
  return success();
}

OpFoldResult ReshapeOp::fold(FoldAdaptor) {
  Type inputType = getInput().getType();
  auto resultType = cast<ShapedType>(getType());
  if (resultType.hasStaticShape() && inputType == resultType)
    return getInput();
  // A reshape of a reshape or of an expand_dims reshapes the first input.
  if (Operation *producer = getInput().getDefiningOp();
      producer && isa<ReshapeOp, ExpandDimsOp>(producer)) {
    getInputMutable().assign(producer->getOperand(0));
    return getResult();
  }
  if (inputType != resultType)
    return {};
  auto shapeOf = getNewShape().getDefiningOp<GetShapeOp>();
  if (shapeOf && shapeOf.getInput() == getInput())
    return getInput();
  if (resultType.hasRank() && resultType.getRank() >= 1 &&
      countDynamicDims(resultType) == 1)
    return getInput();
  return {};
}

void ReshapeOp::getCanonicalizationPatterns(RewritePatternSet &results,
                                            MLIRContext *context) {
  populateCommonCanonicalizationPatterns(results, context);
}
