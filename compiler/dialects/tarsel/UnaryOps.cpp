//===- UnaryOps.cpp - semantics of the unary, GELU and complex ops --------===//
//
// Result-type inference, folders and canonicalization hooks of the ops of
// UnaryOps.td; their classes are generated from it.
//
//===----------------------------------------------------------------------===//

#include "compiler/dialects/tarsel/UnaryOps.h"

#include "compiler/dialects/tarsel/TarselDialect.h"

#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/Diagnostics.h"

using namespace mlir;
using namespace mlir::tarsel;

//===----------------------------------------------------------------------===//
// Inference
//===----------------------------------------------------------------------===//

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
