//===- BroadcastOps.cpp - semantics of the broadcast ops and get_shape ----===//
//
// Result-type inference and refinement, the verifier, folds and
// canonicalization hooks of the ops of BroadcastOps.td.
//
// Folds hand back an operand only when its type is the result's type: a
// fold must not change the type its users see.
//
//===----------------------------------------------------------------------===//

#include "compiler/dialects/tarsel/BroadcastOps.h"

#include "compiler/dialects/tarsel/ConstantReaders.h"
#include "compiler/dialects/tarsel/ShapeHelpers.h"
#include "compiler/dialects/tarsel/ShapeOps.h"
#include "compiler/dialects/tarsel/TarselDialect.h"

#include "mlir/IR/Diagnostics.h"
#include "llvm/ADT/STLExtras.h"

using namespace mlir;
using namespace mlir::tarsel;

namespace {

/// `axis` counted from the end when negative; nothing when outside the rank.
std::optional<int64_t> normalizedAxis(int64_t axis, int64_t rank) {
  if (axis < 0)
    axis += rank;
  if (axis < 0 || axis >= rank)
    return std::nullopt;
  return axis;
}

/// A size read from a constant: a negative one (only a signed vector, which
/// the constraints refuse, holds one) stands for an unknown size.
int64_t sizeFromConstant(int64_t size) {
  return size < 0 ? ShapedType::kDynamic : size;
}

/// The type of `value` when it is a rank-1 tensor of no elements.
bool isEmptyShapeVector(Value value) {
  auto type = dyn_cast<RankedTensorType>(value.getType());
  return type && type.getRank() == 1 && type.getDimSize(0) == 0;
}

/// True when each size is static and has a ui32 element that holds it.
bool fitsShapeVector(ArrayRef<int64_t> sizes) {
  return llvm::all_of(sizes, [](int64_t size) {
    return size >= 0 && size <= static_cast<int64_t>(UINT32_MAX);
  });
}

/// The shape vector tensor<N x ui32> holding `sizes`, which fit.
DenseElementsAttr shapeVectorAttr(MLIRContext *context,
                                  ArrayRef<int64_t> sizes) {
  auto type = RankedTensorType::get(
      {static_cast<int64_t>(sizes.size())},
      IntegerType::get(context, 32, IntegerType::Unsigned));
  SmallVector<uint32_t> values(sizes.begin(), sizes.end());
  return DenseElementsAttr::get(type, ArrayRef<uint32_t>(values));
}

} // namespace

std::optional<SmallVector<int64_t>>
mlir::tarsel::getConstantShapeValues(Value shape) {
  if (std::optional<SmallVector<int32_t, 12>> values =
          getConstantIntValues(shape))
    return llvm::to_vector(llvm::map_range(*values, [](int32_t value) {
      return static_cast<int64_t>(static_cast<uint32_t>(value));
    }));
  auto shapeOf = shape.getDefiningOp<GetShapeOp>();
  if (!shapeOf)
    return std::nullopt;
  auto operand = dyn_cast<ShapedType>(shapeOf.getInput().getType());
  if (!operand || !operand.hasRank())
    return std::nullopt;
  return llvm::to_vector(operand.getShape());
}

//===----------------------------------------------------------------------===//
// BroadcastInDimsOp
//===----------------------------------------------------------------------===//

LogicalResult BroadcastInDimsOp::inferReturnTypes(
    MLIRContext *, std::optional<Location> location, ValueRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<Type> &inferredReturnTypes) {
  if (operands.size() != 3)
    return emitOptionalError(location,
                             "expected exactly 3 operands for broadcast_in_dims op");
  auto input = dyn_cast<RankedTensorType>(operands[0].getType());
  if (!input)
    return emitOptionalError(location, "input must be a ranked tensor");
  if (!isa<RankedTensorType>(operands[1].getType()))
    return emitOptionalError(location, "dim_sizes must be a ranked tensor");
  if (!isa<RankedTensorType>(operands[2].getType()))
    return emitOptionalError(location, "axes must be a ranked tensor");

  int64_t rank = input.getRank();
  SmallVector<int64_t> shape(input.getShape());
  std::optional<SmallVector<int64_t, 12>> axes;
  if (isDefinedByConstantLikeOp(operands[2]))
    axes = getConstantInt64Values(operands[2]);
  if (!isDefinedByConstantLikeOp(operands[2])) {
    shape.assign(rank, ShapedType::kDynamic);
  } else if (isDefinedByConstantLikeOp(operands[1])) {
    std::optional<SmallVector<int64_t, 12>> sizes =
        getConstantInt64Values(operands[1]);
    if (axes && sizes) {
      if (axes->size() != sizes->size())
        return emitOptionalError(location,
                                 "dim_sizes and axes must have the same length");
      for (auto [axis, size] : llvm::zip_equal(*axes, *sizes)) {
        std::optional<int64_t> index = normalizedAxis(axis, rank);
        if (!index)
          return emitOptionalError(location, "axis out of bounds");
        shape[*index] = sizeFromConstant(size);
      }
    }
  } else if (axes) {
    // The sizes are not known: a listed axis of size 1 may grow.
    for (int64_t axis : *axes)
      if (std::optional<int64_t> index = normalizedAxis(axis, rank))
        if (shape[*index] == 1)
          shape[*index] = ShapedType::kDynamic;
  }
  inferredReturnTypes.push_back(
      RankedTensorType::get(shape, input.getElementType()));
  return success();
}

LogicalResult BroadcastInDimsOp::verify() {
  auto input = dyn_cast<RankedTensorType>(getInput().getType());
  auto result = dyn_cast<RankedTensorType>(getType());
  if (!input || !result || !input.hasStaticShape() ||
      !result.hasStaticShape() || input.getRank() == 0 ||
      result.getRank() == 0)
    return success();
  for (auto [inputSize, resultSize] :
       llvm::zip(input.getShape(), result.getShape()))
    if (resultSize < inputSize)
      return emitError() << "broadcast_in_dims op is decreasing number of "
                            "elements. Input type "
                         << input << " output type " << result;
  return success();
}

OpFoldResult BroadcastInDimsOp::fold(FoldAdaptor) {
  auto input = dyn_cast<RankedTensorType>(getInput().getType());
  if (!input || input != getType())
    return {};
  if (input.hasStaticShape())
    return getInput();
  if (!isDefinedByConstantLikeOp(getDimSizes()) ||
      !isDefinedByConstantLikeOp(getAxes()))
    return {};
  std::optional<SmallVector<int64_t, 12>> sizes =
      getConstantInt64Values(getDimSizes());
  std::optional<SmallVector<int64_t, 12>> axes =
      getConstantInt64Values(getAxes());
  if (!sizes || !axes)
    return {};
  // Every listed size must be the input's own, known, size at its axis.
  for (auto [size, axis] : llvm::zip(*sizes, *axes)) {
    std::optional<int64_t> index = normalizedAxis(axis, input.getRank());
    if (!index || input.isDynamicDim(*index) ||
        input.getDimSize(*index) != size)
      return {};
  }
  return getInput();
}

//===----------------------------------------------------------------------===//
// BroadcastShapesOp
//===----------------------------------------------------------------------===//

OpFoldResult BroadcastShapesOp::fold(FoldAdaptor) {
  auto same = [&](Value value) -> OpFoldResult {
    return value.getType() == getType() ? OpFoldResult(value) : OpFoldResult();
  };
  if (isEmptyShapeVector(getLhs()))
    return same(getRhs());
  if (isEmptyShapeVector(getRhs()) || getLhs() == getRhs())
    return same(getLhs());
  std::optional<SmallVector<int64_t>> lhs = getConstantShapeValues(getLhs());
  std::optional<SmallVector<int64_t>> rhs = getConstantShapeValues(getRhs());
  if (!lhs || !rhs)
    return {};
  FailureOr<SmallVector<int64_t>> shape = computeBroadcastedShape(*lhs, *rhs);
  if (failed(shape) || !fitsShapeVector(*shape))
    return {};
  return shapeVectorAttr(getContext(), *shape);
}

//===----------------------------------------------------------------------===//
// BroadcastToOp
//===----------------------------------------------------------------------===//

LogicalResult BroadcastToOp::inferReturnTypes(
    MLIRContext *, std::optional<Location> location, ValueRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<Type> &inferredReturnTypes) {
  if (operands.size() != 2)
    return emitOptionalError(location,
                             "expected exactly 2 operands for broadcast_to op");
  auto input = dyn_cast<RankedTensorType>(operands[0].getType());
  if (!input)
    return emitOptionalError(location, "input must be a ranked tensor");
  auto shapeType = dyn_cast<RankedTensorType>(operands[1].getType());
  if (!shapeType)
    return emitOptionalError(location, "shape must be a ranked tensor");
  if (shapeType.getRank() != 1)
    return failure();

  std::optional<SmallVector<int64_t>> shape = getConstantShapeValues(operands[1]);
  // A constant whose sizes cannot be read leaves the shape unknown.
  if (!shape && isDefinedByConstantLikeOp(operands[1]))
    return failure();
  if (!shape) {
    if (shapeType.isDynamicDim(0))
      return failure();
    shape.emplace(shapeType.getDimSize(0), ShapedType::kDynamic);
  }
  inferredReturnTypes.push_back(
      RankedTensorType::get(*shape, input.getElementType()));
  return success();
}

LogicalResult BroadcastToOp::refineReturnTypes(
    MLIRContext *context, std::optional<Location> location, ValueRange operands,
    DictionaryAttr attributes, OpaqueProperties properties, RegionRange regions,
    SmallVectorImpl<Type> &returnTypes) {
  auto infer = [&](SmallVectorImpl<Type> &inferred) {
    return inferReturnTypes(context, location, operands, attributes,
                            properties, regions, inferred);
  };
  // With two ranked operands, inference fails only for want of a target
  // shape; the declared type then stands.
  if (operands.size() == 2 &&
      llvm::all_of(operands.getTypes(), llvm::IsaPred<RankedTensorType>)) {
    (void)refineWithInferredTypes(returnTypes, infer);
    return success();
  }
  return refineWithInferredTypesOrReport(location, "broadcast_to", returnTypes,
                                         infer);
}

OpFoldResult BroadcastToOp::fold(FoldAdaptor) {
  if (getInput().getType() != getType())
    return {};
  auto shapeOf = getShape().getDefiningOp<GetShapeOp>();
  if (shapeOf && shapeOf.getInput() == getInput())
    return getInput();
  if (isNoopReshape(getResult()))
    return getInput();
  auto type = cast<ShapedType>(getType());
  if (type.hasStaticShape() || getAffineMapEncoding(type))
    return getInput();
  return {};
}

void BroadcastToOp::getCanonicalizationPatterns(RewritePatternSet &results,
                                                MLIRContext *context) {
  populateCommonCanonicalizationPatterns(results, context);
}

//===----------------------------------------------------------------------===//
// GetShapeOp
//===----------------------------------------------------------------------===//

LogicalResult GetShapeOp::inferReturnTypes(
    MLIRContext *context, std::optional<Location> location, ValueRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<Type> &inferredReturnTypes) {
  if (operands.size() != 1)
    return emitOptionalError(location, "expected exactly 1 operand");
  auto input = dyn_cast<RankedTensorType>(operands.front().getType());
  if (!input)
    return emitOptionalError(location, "expected operand to be ranked tensor");
  inferredReturnTypes.push_back(RankedTensorType::get(
      {input.getRank()}, IntegerType::get(context, 32, IntegerType::Unsigned)));
  return success();
}

OpFoldResult GetShapeOp::fold(FoldAdaptor) {
  auto input = dyn_cast<RankedTensorType>(getInput().getType());
  // A size beyond 32 bits has no ui32 element that holds it.
  if (!input || !input.hasStaticShape() || !fitsShapeVector(input.getShape()))
    return {};
  return shapeVectorAttr(getContext(), input.getShape());
}
