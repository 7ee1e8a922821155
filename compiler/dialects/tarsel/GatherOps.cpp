//===- GatherOps.cpp - semantics of gather_along_axis and gather_nd -------===//
//
// Result-type inference and the verifiers of the ops of GatherOps.td. Their
// refinement never fails (GatherOps.td): a failed inference leaves the
// declared types to the verifiers.
//
//===----------------------------------------------------------------------===//

#include "compiler/dialects/tarsel/ShapeHelpers.h"
#include "compiler/dialects/tarsel/TarselDialect.h"
#include "compiler/dialects/tarsel/TarselOpSupport.h"

#include "mlir/IR/Diagnostics.h"

using namespace mlir;
using namespace mlir::tarsel;

//===----------------------------------------------------------------------===//
// GatherAlongAxisOp
//===----------------------------------------------------------------------===//

LogicalResult GatherAlongAxisOp::inferReturnTypes(
    MLIRContext *, std::optional<Location> location, ValueRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<Type> &inferredReturnTypes) {
  FailureOr<RankedTensorType> input = inferenceInputType(location, operands, 3);
  if (failed(input))
    return failure();
  FailureOr<RankedTensorType> indices =
      rankedOperandType(location, operands, 1, "indices");
  if (failed(indices))
    return failure();
  inferredReturnTypes.push_back(
      RankedTensorType::get(indices->getShape(), input->getElementType()));
  return success();
}

LogicalResult GatherAlongAxisOp::verify() {
  return verifyAlongAxisOperands(*this, getInput(), getIndices(), getAxis(),
                                 /*sameRank=*/true);
}

//===----------------------------------------------------------------------===//
// GatherNdOp
//===----------------------------------------------------------------------===//

LogicalResult GatherNdOp::inferReturnTypes(
    MLIRContext *, std::optional<Location> location, ValueRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<Type> &inferredReturnTypes) {
  FailureOr<RankedTensorType> inputType =
      inferenceInputType(location, operands, 2);
  if (failed(inputType))
    return failure();
  FailureOr<RankedTensorType> indicesType =
      rankedOperandType(location, operands, 1, "indices");
  if (failed(indicesType))
    return failure();
  RankedTensorType input = *inputType, indices = *indicesType;
  // Rank-0 indices have no innermost size to address the input with.
  if (indices.getRank() == 0)
    return emitOptionalError(location, "indices must have rank >= 1");
  int64_t depth = indices.getShape().back();
  if (ShapedType::isDynamic(depth))
    return emitOptionalError(
        location,
        "gather_nd requires the last dimension of indices to be statically "
        "known (got dynamic dimension). The output rank depends on the value "
        "of indices.shape[-1], which cannot be determined at compile time "
        "when this dimension is dynamic.");
  if (depth > input.getRank())
    return emitOptionalError(location,
                             "last dimension of indices must <= input.rank");
  inferredReturnTypes.push_back(RankedTensorType::get(
      gatheredShape(input.getShape(), indices.getShape()),
      input.getElementType()));
  return success();
}

LogicalResult GatherNdOp::verify() {
  auto input = dyn_cast<RankedTensorType>(getInput().getType());
  auto indices = dyn_cast<RankedTensorType>(getIndices().getType());
  auto output = dyn_cast<RankedTensorType>(getType());
  if (!input || !indices || !output)
    return success();
  int64_t rank = input.getRank();
  if (rank < 1)
    return emitOpError("input rank must be >= 1");
  if (indices.getRank() == 0)
    return emitOpError("indices rank must be >= 1");
  int64_t depth = indices.getShape().back();
  if (ShapedType::isDynamic(depth))
    return emitOpError("innermost dimension of indices must be static");
  if (depth > rank)
    return emitOpError("innermost dimension of indices ")
           << depth << " > input rank " << rank;
  SmallVector<int64_t> expected =
      gatheredShape(input.getShape(), indices.getShape());
  if (output.getRank() != static_cast<int64_t>(expected.size()))
    return emitOpError("output rank is ")
           << output.getRank() << " expected rank is " << expected.size();
  for (auto [position, sizes] :
       llvm::enumerate(llvm::zip_equal(output.getShape(), expected))) {
    auto [size, wanted] = sizes;
    if (size != wanted)
      return emitOpError("output shape[")
             << position << "] is " << size << " expect it to be " << wanted;
  }
  return success();
}
