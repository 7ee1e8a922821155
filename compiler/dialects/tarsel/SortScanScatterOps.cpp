//===- SortScanScatterOps.cpp - semantics of sort, scan and scatter -------===//
//
// Result-type inference of `tarsel.argsort` and `tarsel.scan`, and the
// verifiers of `tarsel.sort`, `tarsel.scan` and the two scatters. A constant
// axis is read by value (`getConstantSignedValues`); each check reads a
// constant's first value only after making sure there is one.
//
//===----------------------------------------------------------------------===//

#include "compiler/dialects/tarsel/AxisOperands.h"
#include "compiler/dialects/tarsel/ConstantReaders.h"
#include "compiler/dialects/tarsel/TarselDialect.h"

#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/Diagnostics.h"

using namespace mlir;
using namespace mlir::tarsel;

namespace {

/// The first value of the constant `value`, when it is produced by a
/// constant-like op, taken as a 32-bit signed integer: nothing when another
/// op (or none) produces it, failure when the constant cannot be read or
/// holds no value.
FailureOr<std::optional<int32_t>> firstConstantValue(Value value) {
  if (!isDefinedByConstantLikeOp(value))
    return std::optional<int32_t>();
  std::optional<SmallVector<int32_t, 12>> values = getConstantAxisValues(value);
  if (!values || values->empty())
    return failure();
  return std::optional<int32_t>(values->front());
}

} // namespace

//===----------------------------------------------------------------------===//
// ArgSortOp, SortOp
//===----------------------------------------------------------------------===//

LogicalResult ArgSortOp::inferReturnTypes(
    MLIRContext *context, std::optional<Location> location, ValueRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<Type> &inferredReturnTypes) {
  FailureOr<RankedTensorType> input = getRankedInput(location, operands);
  if (failed(input))
    return failure();
  inferredReturnTypes.push_back(RankedTensorType::get(
      input->getShape(), IntegerType::get(context, 32, IntegerType::Signed)));
  return success();
}

LogicalResult SortOp::verify() {
  auto input = dyn_cast<RankedTensorType>(getInput().getType());
  if (!input)
    return success();
  FailureOr<std::optional<int32_t>> dim = firstConstantValue(getDim());
  if (failed(dim))
    return emitOpError("Unable to get value of constant dim");
  int64_t rank = input.getRank();
  if (*dim && (**dim < -rank || **dim >= rank))
    return emitOpError("Invalid dim ") << **dim << " when the input has rank "
                                       << rank;
  return success();
}

//===----------------------------------------------------------------------===//
// ScanOp
//===----------------------------------------------------------------------===//

LogicalResult ScanOp::inferReturnTypes(
    MLIRContext *, std::optional<Location> location, ValueRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<Type> &inferredReturnTypes) {
  if (operands.size() != 3)
    return emitOptionalError(location, "Scan Operation expects exactly 3 operands");
  auto input = dyn_cast<RankedTensorType>(operands[0].getType());
  if (!input)
    return emitOptionalError(location,
                             "input of the scan op must be a ranked tensor");
  inferredReturnTypes.push_back(
      RankedTensorType::get(input.getShape(), input.getElementType()));
  return success();
}

LogicalResult ScanOp::verify() {
  auto input = dyn_cast<RankedTensorType>(getInput().getType());
  if (!input)
    return success();
  FailureOr<std::optional<int32_t>> axis = firstConstantValue(getAxis());
  if (failed(axis))
    return emitError("Unable to get value of constant axis");
  int64_t rank = input.getRank();
  if (*axis && (**axis < 0 || **axis >= rank))
    return emitError("Axis passed to scan is:")
           << **axis << ", expected Axis between 0 and " << rank - 1
           << ", inclusive";
  return success();
}

//===----------------------------------------------------------------------===//
// ScatterAlongAxisOp
//===----------------------------------------------------------------------===//

LogicalResult ScatterAlongAxisOp::verify() {
  auto input = dyn_cast<RankedTensorType>(getInput().getType());
  if (!input)
    return success();
  int64_t rank = input.getRank();
  if (rank < 1)
    return emitOpError("input rank must be >= 1, but got ") << rank;
  auto indices = dyn_cast<RankedTensorType>(getIndices().getType());
  if (!indices || !input.hasStaticShape() || !indices.hasStaticShape())
    return success();
  FailureOr<std::optional<int32_t>> axis = firstConstantValue(getAxis());
  if (failed(axis))
    return emitOpError("Unable to get value of constant axis");
  if (!*axis)
    return success();
  if (**axis < -rank || **axis >= rank)
    return emitOpError("Invalid axis ") << **axis << " when the input has rank "
                                        << rank;
  int64_t axisDim = normalizeAxis(**axis, rank);
  // The generated checks give the indices the input's rank; stay within both.
  for (int64_t i = 0, e = std::min(rank, indices.getRank()); i < e; ++i) {
    if (i != axisDim && input.getDimSize(i) != indices.getDimSize(i))
      return emitOpError("Input shape[")
             << i << "] is " << input.getDimSize(i) << ", but indices shape ["
             << i << "] is " << indices.getDimSize(i);
  }
  return success();
}

//===----------------------------------------------------------------------===//
// ScatterNdOp
//===----------------------------------------------------------------------===//

namespace {

/// The checks of the update function: one `tarsel.yield` taking two ranked
/// tensors of `elementType` and yielding one.
LogicalResult verifyScatterUpdateFunction(ScatterNdOp op, Type elementType) {
  Block &block = op.getUpdateFn().front();
  size_t count = block.getOperations().size();
  if (count != 1)
    return op.emitOpError("Currently only accepts one Op that is Yield Op, found ")
           << count << " operations";
  if (block.getNumArguments() != 2)
    return op.emitOpError("updateFn block must have exactly 2 arguments");
  for (auto [index, argument] : llvm::enumerate(block.getArguments()))
    if (!isa<RankedTensorType>(argument.getType()))
      return op.emitOpError("arg") << index
                                   << " is expected to have RankedTensorType";
  for (BlockArgument argument : block.getArguments())
    if (cast<RankedTensorType>(argument.getType()).getElementType() != elementType)
      return op.emitOpError(
          "updateFn block args type do not match with input element type");
  Operation &yield = block.front();
  if (yield.getNumOperands() != 1)
    return op.emitOpError("updateFn yield operation must have exactly 1 operand");
  auto yielded = dyn_cast<RankedTensorType>(yield.getOperand(0).getType());
  if (!yielded)
    return op.emitOpError("updateFn yield operand must have RankedTensorType");
  if (yielded.getElementType() != elementType)
    return op.emitOpError("updateFn yield operand has element type ")
           << yielded.getElementType() << " but expected " << elementType
           << " to match input element type";
  return success();
}

} // namespace

LogicalResult ScatterNdOp::verify() {
  auto input = dyn_cast<RankedTensorType>(getInput().getType());
  auto indices = dyn_cast<RankedTensorType>(getIndices().getType());
  if (!input || !indices)
    return success();
  int64_t rank = input.getRank();
  if (rank < 1)
    return emitOpError("input/output rank must be >= 1");
  // The index tuples lie along the last dimension of the indices.
  if (indices.getRank() < 1)
    return emitOpError("indices rank must be >= 1");
  int64_t tupleSize = indices.getShape().back();
  if (tupleSize > rank)
    return emitOpError("innermost dimension of indices ")
           << tupleSize << " > output rank " << rank;
  auto updates = dyn_cast<RankedTensorType>(getUpdates().getType());
  if (!indices.hasStaticShape() || !updates || !updates.hasStaticShape())
    return success();

  int64_t indicesRank = indices.getRank();
  int64_t expectedRank = indicesRank + rank - tupleSize - 1;
  if (updates.getRank() != expectedRank)
    return emitOpError("updates rank is ")
           << updates.getRank() << " expected rank is " << expectedRank;
  for (int64_t i = 0; i < expectedRank; ++i) {
    int64_t expected = i < indicesRank - 1
                           ? indices.getDimSize(i)
                           : input.getDimSize(tupleSize + i - (indicesRank - 1));
    if (updates.getDimSize(i) != expected)
      return emitOpError("updates shape[")
             << i << "] is " << updates.getDimSize(i) << " expect it to be "
             << expected;
  }
  return verifyScatterUpdateFunction(*this, input.getElementType());
}
