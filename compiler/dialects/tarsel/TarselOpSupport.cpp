//===- TarselOpSupport.cpp - shared code of the op classes ----------------===//
//
// Inference, refinement and the predicates that the op families share; each
// family's own semantics are in its `<Family>Ops.cpp`.
//
//===----------------------------------------------------------------------===//

#include "compiler/dialects/tarsel/TarselOpSupport.h"

#include "compiler/dialects/tarsel/ConstantReaders.h"

#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/TypeUtilities.h"
#include "llvm/ADT/STLExtras.h"

using namespace mlir;
using namespace mlir::tarsel;

//===----------------------------------------------------------------------===//
// Inference and refinement
//===----------------------------------------------------------------------===//

LogicalResult mlir::tarsel::inferUnaryResultType(
    std::optional<Location> location, ValueRange operands,
    SmallVectorImpl<Type> &inferred) {
  return inferFirstOperandType(location, operands, 1, inferred);
}

LogicalResult mlir::tarsel::inferFirstOperandType(
    std::optional<Location> location, ValueRange operands, unsigned count,
    SmallVectorImpl<Type> &inferred) {
  if (operands.size() != count)
    return emitOptionalError(location, "expected exactly ", count, " operands");
  inferred.push_back(operands.front().getType());
  return success();
}

FailureOr<RankedTensorType>
mlir::tarsel::inferenceInputType(std::optional<Location> location,
                                 ValueRange operands, unsigned count) {
  if (operands.size() != count)
    return emitOptionalError(location, "expected exactly ", count, " operands");
  return rankedOperandType(location, operands, 0, "input");
}

FailureOr<RankedTensorType>
mlir::tarsel::rankedOperandType(std::optional<Location> location,
                                ValueRange operands, unsigned index,
                                StringRef name) {
  auto type = dyn_cast<RankedTensorType>(operands[index].getType());
  if (!type)
    return emitOptionalError(location, name, " must be a ranked tensor");
  return type;
}

LogicalResult mlir::tarsel::refineWithInferredTypes(
    SmallVectorImpl<Type> &returnTypes,
    llvm::function_ref<LogicalResult(SmallVectorImpl<Type> &)> infer) {
  SmallVector<Type, 1> inferred;
  if (failed(infer(inferred)))
    return failure();
  if (!typeListsCompatible(inferred, returnTypes))
    returnTypes.assign(inferred.begin(), inferred.end());
  return success();
}

LogicalResult mlir::tarsel::refineWithInferredTypesOrReport(
    std::optional<Location> location, StringRef opWord,
    SmallVectorImpl<Type> &returnTypes,
    llvm::function_ref<LogicalResult(SmallVectorImpl<Type> &)> infer) {
  if (succeeded(refineWithInferredTypes(returnTypes, infer)))
    return success();
  return emitOptionalError(location, "fails to infer the type of ", opWord,
                           " op");
}

//===----------------------------------------------------------------------===//
// Predicates
//===----------------------------------------------------------------------===//

bool mlir::tarsel::resultShapeMatchesOperand(Operation *op,
                                             unsigned resultIndex,
                                             unsigned operandIndex) {
  if (resultIndex >= op->getNumResults() ||
      operandIndex >= op->getNumOperands())
    return false;
  auto result = dyn_cast<RankedTensorType>(op->getResult(resultIndex).getType());
  auto operand =
      dyn_cast<RankedTensorType>(op->getOperand(operandIndex).getType());
  if (!result || !operand || result.getRank() != operand.getRank())
    return false;
  return llvm::all_of(
      llvm::zip_equal(result.getShape(), operand.getShape()), [](auto pair) {
        auto [lhs, rhs] = pair;
        return ShapedType::isDynamic(lhs) || ShapedType::isDynamic(rhs) ||
               lhs == rhs;
      });
}

bool mlir::tarsel::resultRankMatchesOperand(Operation *op,
                                            unsigned resultIndex,
                                            unsigned operandIndex) {
  if (resultIndex >= op->getNumResults() ||
      operandIndex >= op->getNumOperands())
    return false;
  auto result = dyn_cast<ShapedType>(op->getResult(resultIndex).getType());
  auto operand = dyn_cast<ShapedType>(op->getOperand(operandIndex).getType());
  return result && operand && result.hasRank() && operand.hasRank() &&
         result.getRank() == operand.getRank();
}

namespace {

/// The shape comparison of the same-shape predicates; `staticOnly` leaves
/// out shapes with a dynamic extent.
bool compareOperandShapes(Operation *op, ArrayRef<unsigned> indices,
                          bool staticOnly) {
  std::optional<ArrayRef<int64_t>> first;
  for (unsigned index : indices) {
    if (index >= op->getNumOperands())
      return false;
    auto shaped = dyn_cast<ShapedType>(op->getOperand(index).getType());
    if (!shaped || !shaped.hasRank() || (staticOnly && !shaped.hasStaticShape()))
      continue;
    if (!first)
      first = shaped.getShape();
    else if (*first != shaped.getShape())
      return false;
  }
  return true;
}

} // namespace

bool mlir::tarsel::operandsHaveSameShape(Operation *op,
                                         ArrayRef<unsigned> indices) {
  return compareOperandShapes(op, indices, /*staticOnly=*/false);
}

bool mlir::tarsel::staticOperandsHaveSameShape(Operation *op,
                                               ArrayRef<unsigned> indices) {
  return compareOperandShapes(op, indices, /*staticOnly=*/true);
}

bool mlir::tarsel::resultComponentMatchesOperand(Operation *op,
                                                 unsigned resultIndex,
                                                 unsigned operandIndex) {
  if (resultIndex >= op->getNumResults() ||
      operandIndex >= op->getNumOperands())
    return false;
  auto complex = dyn_cast<ComplexType>(
      getElementTypeOrSelf(op->getResult(resultIndex).getType()));
  return complex && complex.getElementType() ==
                        getElementTypeOrSelf(op->getOperand(operandIndex));
}

void mlir::tarsel::populateCommonCanonicalizationPatterns(RewritePatternSet &,
                                                          MLIRContext *) {}

LogicalResult mlir::tarsel::verifyAlongAxisOperands(Operation *op, Value input,
                                                    Value indices, Value axis,
                                                    bool sameRank) {
  auto inputType = dyn_cast<RankedTensorType>(input.getType());
  if (!inputType)
    return success();
  int64_t rank = inputType.getRank();
  if (rank < 1)
    return op->emitOpError("input rank must be >= 1, but got ") << rank;
  auto indicesType = dyn_cast<RankedTensorType>(indices.getType());
  if (!indicesType)
    return success();
  if (sameRank && indicesType.getRank() != rank)
    return op->emitOpError(
               "input must have the same rank as indices, but got input with "
               "rank ")
           << rank << " and indices with rank " << indicesType.getRank();
  if (!inputType.hasStaticShape() || !indicesType.hasStaticShape() ||
      !isDefinedByConstantLikeOp(axis))
    return success();
  std::optional<SmallVector<int64_t, 12>> values = getConstantInt64Values(axis);
  if (!values || values->empty())
    return op->emitOpError("axis must be an integer constant");
  int64_t given = values->front();
  if (given < -rank || given >= rank)
    return op->emitOpError("Invalid axis ")
           << given << " when the input has rank " << rank;
  int64_t along = given < 0 ? given + rank : given;
  // Without the same-rank rule the indices may have fewer dimensions.
  int64_t common = std::min<int64_t>(rank, indicesType.getRank());
  for (int64_t i = 0; i < common; ++i) {
    if (i == along)
      continue;
    int64_t size = inputType.getDimSize(i);
    int64_t indexSize = indicesType.getDimSize(i);
    if (size != indexSize)
      return op->emitOpError("Input shape[")
             << i << "] is " << size << ", but indices shape [" << i << "] is "
             << indexSize;
  }
  return success();
}
