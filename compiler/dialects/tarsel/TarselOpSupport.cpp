//===- TarselOpSupport.cpp - shared code of the op classes ----------------===//
//
// Inference, refinement and the predicates that the op families share; each
// family's own semantics are in its `<Family>Ops.cpp`.
//
//===----------------------------------------------------------------------===//

#include "compiler/dialects/tarsel/TarselOpSupport.h"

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
  if (operands.size() != 1)
    return emitOptionalError(location, "expected exactly 1 operands");
  inferred.push_back(operands.front().getType());
  return success();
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
