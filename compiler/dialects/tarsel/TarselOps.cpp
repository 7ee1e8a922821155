//===- TarselOps.cpp - hand-written semantics of the ops ------------------===//
//
// Result-type inference, refinement, predicates, folders and canonicalization
// hooks of the dialect's ops; the op classes themselves are generated from
// TarselOps.td.
//
//===----------------------------------------------------------------------===//

#include "compiler/dialects/tarsel/TarselDialect.h"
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

LogicalResult mlir::tarsel::inferComplexPartResultType(
    std::optional<Location> location, ValueRange operands,
    SmallVectorImpl<Type> &inferred) {
  // The op's constraint guarantees a complex tensor once the op verifies;
  // builders may still be handed anything, so check rather than assume.
  auto shaped = operands.empty() ? ShapedType()
                                 : dyn_cast<ShapedType>(operands[0].getType());
  auto complex = shaped ? dyn_cast<ComplexType>(shaped.getElementType())
                        : ComplexType();
  if (!complex)
    return emitOptionalError(location,
                             "expected a shaped operand of complex elements");
  inferred.push_back(shaped.clone(complex.getElementType()));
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

bool mlir::tarsel::operandsHaveSameShape(Operation *op,
                                         ArrayRef<unsigned> indices) {
  std::optional<ArrayRef<int64_t>> first;
  for (unsigned index : indices) {
    if (index >= op->getNumOperands())
      return false;
    auto shaped = dyn_cast<ShapedType>(op->getOperand(index).getType());
    if (!shaped || !shaped.hasRank())
      continue;
    if (!first)
      first = shaped.getShape();
    else if (*first != shaped.getShape())
      return false;
  }
  return true;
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

//===----------------------------------------------------------------------===//
// CreateComplexOp
//===----------------------------------------------------------------------===//

LogicalResult CreateComplexOp::inferReturnTypes(
    MLIRContext *, std::optional<Location> location, ValueRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<Type> &inferredReturnTypes) {
  auto shaped = operands.empty() ? ShapedType()
                                 : dyn_cast<ShapedType>(operands[0].getType());
  if (!shaped || !isa<FloatType, IntegerType>(shaped.getElementType()))
    return emitOptionalError(
        location, "expected a shaped operand of float or integer elements");
  inferredReturnTypes.push_back(
      shaped.clone(ComplexType::get(shaped.getElementType())));
  return success();
}

OpFoldResult CreateComplexOp::fold(FoldAdaptor) {
  auto real = getReal().getDefiningOp<RealPartOp>();
  auto imaginary = getImaginary().getDefiningOp<ImaginaryPartOp>();
  if (!real || !imaginary || real.getInput() != imaginary.getInput() ||
      real.getInput().getType() != getType())
    return {};
  return real.getInput();
}

void CreateComplexOp::getCanonicalizationPatterns(RewritePatternSet &results,
                                                  MLIRContext *context) {
  populateCommonCanonicalizationPatterns(results, context);
}
