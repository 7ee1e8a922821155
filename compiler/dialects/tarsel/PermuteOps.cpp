//===- PermuteOps.cpp - semantics of reverse, tile and transpose ----------===//
//
// Result-type inference, verifiers, folds, the transpose builder and the
// canonicalization hook of the ops of PermuteOps.td. Repeat counts (ui16 or
// ui32) are read as their 32-bit patterns taken as signed numbers, so an
// all-ones ui32 reads as -1 and is refused; permutation entries and reverse
// axes are read by value.
//
//===----------------------------------------------------------------------===//

#include "compiler/dialects/tarsel/ConstantReaders.h"
#include "compiler/dialects/tarsel/TarselDialect.h"
#include "compiler/dialects/tarsel/TarselOpSupport.h"

#include "mlir/IR/Diagnostics.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/Support/MathExtras.h"

using namespace mlir;
using namespace mlir::tarsel;

//===----------------------------------------------------------------------===//
// ReverseOp
//===----------------------------------------------------------------------===//

LogicalResult ReverseOp::verify() {
  auto dimensionsType = dyn_cast<RankedTensorType>(getDimensions().getType());
  auto input = dyn_cast<RankedTensorType>(getInput().getType());
  if (!dimensionsType || !dimensionsType.hasStaticShape() || !input)
    return success();
  int64_t rank = input.getRank();
  int64_t count = dimensionsType.getNumElements();
  if (count > rank)
    return emitError(" number of dimensions ")
           << count << " must be <= input rank " << rank;
  if (!isDefinedByConstantLikeOp(getDimensions()))
    return success();
  std::optional<SmallVector<int64_t, 12>> values =
      getConstantInt64Values(getDimensions());
  if (!values)
    return success();
  for (auto [index, value] : llvm::enumerate(*values)) {
    if (llvm::is_contained(ArrayRef(*values).take_front(index), value))
      return emitError(" dimension ")
             << value << " is specified more than once in dimensions operand";
    if (value < -rank || value >= rank)
      return emitError(" dimension ")
             << value << " is beyond the legal range [" << -rank << ", "
             << rank << ")";
  }
  return success();
}

//===----------------------------------------------------------------------===//
// TileOp
//===----------------------------------------------------------------------===//

LogicalResult TileOp::inferReturnTypes(
    MLIRContext *, std::optional<Location> location, ValueRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<Type> &inferredReturnTypes) {
  FailureOr<RankedTensorType> inputType =
      inferenceInputType(location, operands, 2);
  if (failed(inputType))
    return failure();
  RankedTensorType input = *inputType;
  FailureOr<RankedTensorType> dims =
      rankedOperandType(location, operands, 1, "dims");
  if (failed(dims))
    return failure();
  RankedTensorType dimsType = *dims;
  if (dimsType.getRank() != 1)
    return emitOptionalError(location, "dims must be a 1D tensor");
  int64_t rank = input.getRank();
  const char *tooMany =
      "number of elements in dims must be less than or equal to input rank";
  if (!dimsType.isDynamicDim(0) && dimsType.getDimSize(0) > rank)
    return emitOptionalError(location, tooMany);

  // A constant that holds no integers counts as computed repeat counts.
  std::optional<SmallVector<int32_t, 12>> counts;
  if (isDefinedByConstantLikeOp(operands[1]))
    counts = getConstantIntValues(operands[1]);
  if (!counts) {
    inferredReturnTypes.push_back(RankedTensorType::get(
        SmallVector<int64_t>(rank, ShapedType::kDynamic),
        input.getElementType()));
    return success();
  }
  // Possible only when the type of `dims` leaves its length open.
  if (static_cast<int64_t>(counts->size()) > rank)
    return emitOptionalError(location, tooMany);
  SmallVector<int64_t> shape(input.getShape());
  for (auto [size, count] :
       llvm::zip(llvm::reverse(shape), llvm::reverse(*counts))) {
    if (count < 0)
      return emitOptionalError(location,
                               "negative values are not allowed in dims");
    if (!ShapedType::isDynamic(size) && llvm::MulOverflow(size, int64_t(count), size))
      return emitOptionalError(location, "tiled dimension size is too large");
  }
  inferredReturnTypes.push_back(
      RankedTensorType::get(shape, input.getElementType()));
  return success();
}

LogicalResult TileOp::verify() {
  auto input = dyn_cast<RankedTensorType>(getInput().getType());
  auto dimsType = dyn_cast<RankedTensorType>(getDims().getType());
  if (input && dimsType && dimsType.getRank() == 1 && !dimsType.isDynamicDim(0) &&
      dimsType.getDimSize(0) > input.getRank())
    return emitOpError(
        "number of elements in dims must be less than or equal to input rank");
  return success();
}

OpFoldResult TileOp::fold(FoldAdaptor) {
  // Repeating once changes nothing, but the result must keep the value's
  // type: a fold replaces one value by another of the same type only.
  if (getInput().getType() != getType())
    return {};
  if (isStaticTensorType(getType()))
    return getInput();
  DenseIntElementsAttr counts;
  if (matchDenseIntElementsConstant(getDims().getDefiningOp(), &counts) &&
      llvm::all_of(counts.getValues<APInt>(),
                   [](const APInt &count) { return count.isOne(); }))
    return getInput();
  return {};
}

//===----------------------------------------------------------------------===//
// TransposeOp
//===----------------------------------------------------------------------===//

namespace {

/// The permutation entries of a constant `permutation`: no list when it is
/// not a constant of integers.
std::optional<SmallVector<int64_t, 12>> permutationOf(Value permutation) {
  if (!isDefinedByConstantLikeOp(permutation))
    return std::nullopt;
  return getConstantInt64Values(permutation);
}

/// The first entry of `permutation` outside [0, rank), if any.
std::optional<int64_t> entryOutOfRange(ArrayRef<int64_t> permutation,
                                       int64_t rank) {
  for (int64_t entry : permutation)
    if (entry < 0 || entry >= rank)
      return entry;
  return std::nullopt;
}

} // namespace

LogicalResult TransposeOp::inferReturnTypes(
    MLIRContext *, std::optional<Location> location, ValueRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<Type> &inferredReturnTypes) {
  FailureOr<RankedTensorType> inputType =
      inferenceInputType(location, operands, 2);
  if (failed(inputType))
    return failure();
  RankedTensorType input = *inputType;
  int64_t rank = input.getRank();
  SmallVector<int64_t> shape(rank, ShapedType::kDynamic);
  if (isDefinedByConstantLikeOp(operands[1])) {
    std::optional<SmallVector<int64_t, 12>> permutation =
        permutationOf(operands[1]);
    if (!permutation)
      return emitOptionalError(location, "permutation must be a 1D int vector");
    if (static_cast<int64_t>(permutation->size()) != rank)
      return emitOptionalError(location,
                               "length of permutation must match the input rank");
    if (entryOutOfRange(*permutation, rank))
      return emitOptionalError(
          location, "permutation must only hold values between 0 and ",
          rank - 1);
    for (auto [size, entry] : llvm::zip_equal(shape, *permutation))
      size = input.getDimSize(entry);
  }
  inferredReturnTypes.push_back(
      RankedTensorType::get(shape, input.getElementType()));
  return success();
}

void TransposeOp::build(OpBuilder &builder, OperationState &state, Value input,
                        Value permutation) {
  Type inputType = input.getType();
  Type resultType;
  if (auto ranked = dyn_cast<RankedTensorType>(inputType)) {
    int64_t rank = ranked.getRank();
    SmallVector<int64_t> shape(rank, ShapedType::kDynamic);
    std::optional<SmallVector<int64_t, 12>> entries = permutationOf(permutation);
    if (entries && static_cast<int64_t>(entries->size()) == rank &&
        !entryOutOfRange(*entries, rank))
      for (auto [size, entry] : llvm::zip_equal(shape, *entries))
        size = ranked.getDimSize(entry);
    resultType = RankedTensorType::get(shape, ranked.getElementType());
  } else if (auto shaped = dyn_cast<ShapedType>(inputType)) {
    resultType = UnrankedTensorType::get(shaped.getElementType());
  } else {
    resultType = inputType;
  }
  build(builder, state, resultType, input, permutation);
}

LogicalResult TransposeOp::verify() {
  if (!isDefinedByConstantLikeOp(getPermutation()))
    return success();
  auto input = dyn_cast<RankedTensorType>(getInput().getType());
  auto result = dyn_cast<RankedTensorType>(getType());
  if (!input || !result || !input.hasStaticShape() || !result.hasStaticShape())
    return success();
  std::optional<SmallVector<int64_t, 12>> permutation =
      permutationOf(getPermutation());
  if (!permutation)
    return emitOpError("permutation must be a 1D int vector");
  int64_t rank = input.getRank();
  // A permutation longer than the result is left to inference, which
  // reports the length.
  for (auto [position, entry] : llvm::enumerate(
           ArrayRef(*permutation).take_front(result.getRank()))) {
    if (entry < 0 || entry >= rank)
      return emitOpError("permutation must only hold values between 0 and ")
             << rank - 1;
    if (result.getDimSize(position) != input.getDimSize(entry))
      return emitOpError("mismatch in result shape and permutation. resultShape[")
             << position << "] is expected to be " << input.getDimSize(entry);
  }
  return success();
}

OpFoldResult TransposeOp::fold(FoldAdaptor) {
  auto input = dyn_cast<RankedTensorType>(getInput().getType());
  if (!input || input != getType())
    return {};
  std::optional<SmallVector<int64_t, 12>> permutation =
      permutationOf(getPermutation());
  if (!permutation || static_cast<int64_t>(permutation->size()) != input.getRank())
    return {};
  for (auto [position, entry] : llvm::enumerate(*permutation))
    if (entry != static_cast<int64_t>(position))
      return {};
  return getInput();
}

void TransposeOp::getCanonicalizationPatterns(RewritePatternSet &results,
                                              MLIRContext *context) {
  populateCommonCanonicalizationPatterns(results, context);
}
