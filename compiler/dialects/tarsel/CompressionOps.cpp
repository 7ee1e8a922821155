//===- CompressionOps.cpp - semantics of palettes and bitmask tensors -----===//
//
// The palette checks and result-type inference of the lookup-table ops, and
// the inference of the bitmask sparse conversions. A lookup table of rank
// K + 2 holds, for indices of rank K, one palette per block of indices
// (its first K sizes divide the indices' sizes), 2^bits entries per palette
// and a vector of V values per entry, laid along `vector_axis`.
//
//===----------------------------------------------------------------------===//

#include "compiler/dialects/tarsel/CompressionOps.h"

#include "compiler/dialects/tarsel/ConstantReaders.h"
#include "compiler/dialects/tarsel/TarselDialect.h"

#include "mlir/IR/Diagnostics.h"
#include "llvm/Support/CheckedArithmetic.h"
#include "llvm/Support/MathExtras.h"

#include <limits>

using namespace mlir;
using namespace mlir::tarsel;

namespace {

/// The first value of a constant `vector_axis`; none for a computed one or
/// a constant without integers.
std::optional<int64_t> readVectorAxis(Value axis) {
  if (!isDefinedByConstantLikeOp(axis))
    return std::nullopt;
  std::optional<SmallVector<int64_t, 12>> values = getConstantInt64Values(axis);
  if (!values || values->empty())
    return std::nullopt;
  return values->front();
}

/// "vector_axis must be within range (-indices_rank - 1, indices_rank)
/// (exclusive). Provided axis: <h> for indices with rank: <K>".
InFlightDiagnostic &appendVectorAxisRange(InFlightDiagnostic &diag,
                                          int64_t axis, int64_t rank) {
  return diag << "vector_axis must be within range (-indices_rank - 1, "
                 "indices_rank) (exclusive). Provided axis: "
              << axis << " for indices with rank: " << rank;
}

/// The expanded shape of a lookup-table op: the indices' shape with the
/// size along the normalized axis multiplied by the vector size (dynamic
/// when the vector size is). Also the vector size, when static.
struct ExpandedShape {
  SmallVector<int64_t> shape;
  std::optional<int64_t> vectorSize;
};

FailureOr<ExpandedShape> inferLutShape(std::optional<Location> location,
                                       ValueRange operands) {
  if (operands.size() != 3)
    return emitOptionalError(location, "expected exactly 3 operands");
  auto indices = dyn_cast<RankedTensorType>(operands[0].getType());
  if (!indices)
    return emitOptionalError(location, "indices must be a ranked tensor");
  auto lut = dyn_cast<RankedTensorType>(operands[1].getType());
  if (!lut || lut.getRank() == 0)
    return emitOptionalError(location, "lut must be a ranked tensor");
  // A computed axis leaves the size to scale unknown: nothing is inferred.
  // (Refinement keeps the declared type then, so verification passes.)
  std::optional<int64_t> axis = readVectorAxis(operands[2]);
  if (!axis)
    return emitOptionalError(location, "vector_axis must be a constant to infer "
                                       "the output type");
  ExpandedShape result{llvm::to_vector(indices.getShape()), std::nullopt};
  int64_t v = lut.getShape().back();
  if (!ShapedType::isDynamic(v))
    result.vectorSize = v;
  if (v == 1)
    return result;
  int64_t rank = indices.getRank();
  if (*axis < -rank || *axis >= rank) {
    if (location) {
      InFlightDiagnostic diag = emitError(*location);
      appendVectorAxisRange(diag, *axis, rank);
    }
    return failure();
  }
  int64_t &size = result.shape[*axis < 0 ? *axis + rank : *axis];
  if (ShapedType::isDynamic(v) || ShapedType::isDynamic(size))
    size = ShapedType::kDynamic;
  else if (llvm::MulOverflow(size, v, size))
    return emitOptionalError(location, "the output size along vector_axis "
                                       "overflows");
  return result;
}

/// The palette checks shared by both lookup-table ops.
LogicalResult verifyPalettes(Operation *op) {
  auto indices = cast<ShapedType>(op->getOperand(0).getType());
  auto lut = cast<ShapedType>(op->getOperand(1).getType());
  if (!indices.hasStaticShape())
    return op->emitOpError("indices shape is required to be static");
  if (!lut.hasStaticShape())
    return op->emitOpError("lut shape is required to be static");
  int64_t k = indices.getRank();
  if (lut.getRank() != k + 2)
    return op->emitOpError(
        "Input lut should have rank=K+2 where K is the rank of indices");
  for (int64_t i = 0; i < k; ++i) {
    // A block size of 0 divides nothing; it is refused like one that does
    // not divide.
    if (lut.getDimSize(i) == 0 ||
        indices.getDimSize(i) % lut.getDimSize(i) != 0)
      return op->emitOpError(
          "The first K dimensions of lut must be factors of indices dimensions "
          "where K is the rank of indices");
  }
  int64_t palettes = lut.getDimSize(k);
  unsigned bits = indices.getElementTypeBitWidth();
  if (llvm::is_contained({1u, 2u, 3u, 4u, 6u, 8u}, bits) &&
      palettes != (int64_t(1) << bits))
    return op->emitOpError() << "Provided NUM_PALETTES " << palettes
                             << " does not match the indices uint dtype with "
                                "bitwidth "
                             << bits;
  int64_t v = lut.getDimSize(k + 1);
  std::optional<int64_t> axis = readVectorAxis(op->getOperand(2));
  if (!axis)
    return success();
  if (v >= 2 && (*axis < -k || *axis >= k)) {
    InFlightDiagnostic diag = op->emitOpError();
    return appendVectorAxisRange(diag, *axis, k);
  }
  auto output = dyn_cast<ShapedType>(op->getResult(0).getType());
  if (!output || !output.hasRank() || output.getRank() != k)
    return op->emitOpError(
        "output must have the same rank as the input indices");
  int64_t expandedDim = v > 1 ? (*axis < 0 ? *axis + k : *axis) : -1;
  for (int64_t j = 0; j < k; ++j) {
    int64_t expected = indices.getDimSize(j);
    if (j == expandedDim && llvm::MulOverflow(expected, v, expected))
      expected = ShapedType::kDynamic;
    if (output.getDimSize(j) != expected)
      return op->emitOpError("The output dimension does not match the indices' "
                             "dimension with vector size over vector_axis");
  }
  return success();
}

} // namespace

bool mlir::tarsel::hasConstantVectorAxis(ValueRange operands) {
  return operands.size() == 3 && isDefinedByConstantLikeOp(operands[2]);
}

//===----------------------------------------------------------------------===//
// Lookup tables
//===----------------------------------------------------------------------===//

LogicalResult LutToDenseOp::inferReturnTypes(MLIRContext *,
                                             std::optional<Location> location,
                                             ValueRange operands,
                                             DictionaryAttr, OpaqueProperties,
                                             RegionRange,
                                             SmallVectorImpl<Type> &inferred) {
  FailureOr<ExpandedShape> expanded = inferLutShape(location, operands);
  if (failed(expanded))
    return failure();
  inferred.push_back(RankedTensorType::get(
      expanded->shape,
      cast<ShapedType>(operands[1].getType()).getElementType()));
  return success();
}

LogicalResult LutToSparseWithBitmaskOp::inferReturnTypes(
    MLIRContext *context, std::optional<Location> location, ValueRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<Type> &inferred) {
  if (operands.size() == 3 && isa<RankedTensorType>(operands[0].getType()) &&
      !getSparseEncoding(operands[0].getType()))
    return emitOptionalError(
        location, "indices tensor type must have a sparse encoding attribute");
  FailureOr<ExpandedShape> expanded = inferLutShape(location, operands);
  if (failed(expanded))
    return failure();
  TarselSparseTensorEncodingAttr encoding =
      getSparseEncoding(operands[0].getType());
  std::optional<uint64_t> numNonZero;
  if (expanded->vectorSize && encoding.getNumNonZero())
    numNonZero =
        llvm::checkedMulUnsigned(*encoding.getNumNonZero(),
                                 static_cast<uint64_t>(*expanded->vectorSize));
  auto resultEncoding = TarselSparseTensorEncodingAttr::get(
      context, encoding.getCompressionScheme(), numNonZero,
      encoding.getPosWidth(), encoding.getCrdWidth(), encoding.getBlockSize());
  inferred.push_back(RankedTensorType::get(
      expanded->shape, cast<ShapedType>(operands[1].getType()).getElementType(),
      resultEncoding));
  return success();
}

LogicalResult LutToDenseOp::verify() { return verifyPalettes(*this); }

LogicalResult LutToSparseWithBitmaskOp::verify() {
  return verifyPalettes(*this);
}

//===----------------------------------------------------------------------===//
// Bitmask sparse conversions
//===----------------------------------------------------------------------===//

LogicalResult BuildSparseWithBitmaskOp::inferReturnTypes(
    MLIRContext *context, std::optional<Location> location, ValueRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<Type> &inferred) {
  if (operands.size() != 2)
    return emitOptionalError(
        location, "build_sparse_with_bitmask expects exactly 2 operands");
  auto values = dyn_cast<RankedTensorType>(operands[0].getType());
  if (!values || values.getRank() < 1)
    return emitOptionalError(location,
                             "values must be a ranked tensor of rank 1");
  auto bitmask = dyn_cast<RankedTensorType>(operands[1].getType());
  if (!bitmask)
    return emitOptionalError(location, "bitmask must be a ranked tensor");
  // An unknown count of values is written as all bits set.
  uint64_t numNonZero = values.isDynamicDim(0)
                            ? std::numeric_limits<uint64_t>::max()
                            : static_cast<uint64_t>(values.getDimSize(0));
  auto encoding = TarselSparseTensorEncodingAttr::get(
      context, CompressionScheme::bitmask, numNonZero, 1u, 1u);
  inferred.push_back(RankedTensorType::get(bitmask.getShape(),
                                           values.getElementType(), encoding));
  return success();
}

LogicalResult SparseWithBitmaskToDenseOp::inferReturnTypes(
    MLIRContext *, std::optional<Location> location, ValueRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<Type> &inferred) {
  if (operands.size() != 1)
    return emitOptionalError(
        location, "sparse_with_bitmask_to_dense expects exactly 1 operand.");
  auto input = dyn_cast<RankedTensorType>(operands[0].getType());
  if (!input)
    return emitOptionalError(location, "input must be a ranked tensor");
  inferred.push_back(
      RankedTensorType::get(input.getShape(), input.getElementType()));
  return success();
}
