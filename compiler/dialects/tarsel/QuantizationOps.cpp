//===- QuantizationOps.cpp - semantics of the quantization ops ------------===//
//
// Result-type inference and verifiers of `tarsel.quantize`,
// `tarsel.dequantize`, the two quantization statistics and
// `tarsel.blockwise_shift_scale`. The quantization-parameter rules are in
// QuantizationChecks.cpp.
//
//===----------------------------------------------------------------------===//

#include "compiler/dialects/tarsel/QuantizationOps.h"

#include "compiler/dialects/tarsel/ConstantReaders.h"
#include "compiler/dialects/tarsel/QuantizationChecks.h"
#include "compiler/dialects/tarsel/TarselCreation.h"
#include "compiler/dialects/tarsel/TarselDialect.h"

#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/PatternMatch.h"
#include "mlir/IR/TypeUtilities.h"

using namespace mlir;
using namespace mlir::tarsel;

namespace {

/// The result of a quantize or dequantize: `input`'s shape with
/// `elementType`, no encoding.
LogicalResult inferQuantizationResultType(std::optional<Location> location,
                                          Value input, Type elementType,
                                          SmallVectorImpl<Type> &inferred) {
  auto shaped = dyn_cast<ShapedType>(input.getType());
  if (!shaped || !shaped.hasRank())
    return emitOptionalError(location, "expect shaped type for input");
  inferred.push_back(RankedTensorType::get(shaped.getShape(), elementType));
  return success();
}

/// The channel axis of the statistics ops: the first value of a constant
/// `axis`, within [-rank, rank). Fails without a message for a computed
/// axis; otherwise reports through `report` (none when null).
FailureOr<int64_t>
readStatisticsAxis(Value axis, int64_t rank,
                   llvm::function_ref<InFlightDiagnostic()> report) {
  if (!isDefinedByConstantLikeOp(axis))
    return failure();
  std::optional<SmallVector<int64_t, 12>> values = getConstantInt64Values(axis);
  if (!values || values->empty()) {
    if (report)
      report() << "axis must be extractable as integer vector";
    return failure();
  }
  int64_t a = values->front();
  if (a < -rank || a >= rank) {
    if (report)
      report() << "axis must be within range [-" << rank << ", " << rank
               << ") (exclusive). Provided axis: " << a
               << " for input with rank: " << rank;
    return failure();
  }
  return a < 0 ? a + rank : a;
}

/// The result types of the statistics ops: one ([dim] of the input's
/// element type) or two (also [dim] of `range`'s element type), dim being
/// the input size along the constant axis.
LogicalResult inferStatisticsResultTypes(std::optional<Location> location,
                                         ValueRange operands, unsigned count,
                                         SmallVectorImpl<Type> &inferred) {
  if (operands.size() != 3)
    return emitOptionalError(location, "expected exactly 3 operands");
  auto input = dyn_cast<ShapedType>(operands[0].getType());
  if (!input || !input.hasRank())
    return emitOptionalError(location, "expect shaped type for input");
  auto range = dyn_cast<ShapedType>(operands[1].getType());
  if (!range)
    return emitOptionalError(location, "expect shaped type for range");
  auto report = [&]() { return emitError(*location); };
  FailureOr<int64_t> axis = readStatisticsAxis(
      operands[2], input.getRank(),
      location ? llvm::function_ref<InFlightDiagnostic()>(report) : nullptr);
  if (failed(axis))
    return failure();
  int64_t dim = input.getDimSize(*axis);
  inferred.push_back(RankedTensorType::get({dim}, input.getElementType()));
  if (count == 2)
    inferred.push_back(RankedTensorType::get({dim}, range.getElementType()));
  return success();
}

/// The checks of the statistics ops: a range of two values, a constant
/// axis within the input's rank, and results of the input's size there.
LogicalResult
verifyQuantizationStatistics(Operation *op,
                             llvm::function_ref<InFlightDiagnostic()> emitError,
                             ArrayRef<std::pair<StringRef, Type>> results) {
  auto input = cast<ShapedType>(op->getOperand(0).getType());
  auto range = cast<ShapedType>(op->getOperand(1).getType());
  if (!range.isDynamicDim(0) && range.getDimSize(0) != 2)
    return emitError() << "range must have exactly 2 elements [min, max], "
                          "but got ["
                       << range.getDimSize(0) << "]";
  if (!isDefinedByConstantLikeOp(op->getOperand(2)))
    return success();
  bool reported = false;
  FailureOr<int64_t> axis =
      readStatisticsAxis(op->getOperand(2), input.getRank(), [&]() {
        reported = true;
        return emitError();
      });
  if (failed(axis))
    return reported ? failure() : success();
  int64_t dim = input.getDimSize(*axis);
  if (ShapedType::isDynamic(dim))
    return success();
  for (auto [name, type] : results) {
    auto shaped = cast<ShapedType>(type);
    if (!shaped.isDynamicDim(0) && shaped.getDimSize(0) != dim)
      return emitError() << name << " shape must match dimension at axis. "
                         << "Expected [" << dim << "], but got ["
                         << shaped.getDimSize(0) << "]";
  }
  return success();
}

/// True when `offset` is a `tarsel.constant` splat of zero (a float zero of
/// either sign, or integer 0).
bool isConstantZero(Value offset) {
  auto constant = offset.getDefiningOp<ConstantOp>();
  if (!constant)
    return false;
  auto elements = dyn_cast<DenseElementsAttr>(constant.getValue());
  if (!elements || !elements.isSplat())
    return false;
  if (isa<FloatType>(elements.getElementType()))
    return elements.getSplatValue<APFloat>().isZero();
  if (elements.getElementType().isIntOrIndex())
    return elements.getSplatValue<APInt>().isZero();
  return false;
}

/// Replaces a `tarsel.constant` axis of the statistics op `op` holding a
/// negative entry by one with the input's rank added to each negative entry;
/// the old constant goes when nothing else uses it.
LogicalResult canonicalizeNegativeAxis(Operation *op,
                                       PatternRewriter &rewriter) {
  Value axis = op->getOperand(2);
  auto constant = axis.getDefiningOp<ConstantOp>();
  auto input = dyn_cast<ShapedType>(op->getOperand(0).getType());
  if (!constant || !input || !input.hasRank())
    return failure();
  auto values = dyn_cast<DenseIntElementsAttr>(constant.getValue());
  if (!values || !values.getElementType().isSignedInteger() ||
      llvm::none_of(values.getValues<APInt>(),
                    [](const APInt &value) { return value.isNegative(); }))
    return failure();
  SmallVector<APInt> normalized;
  for (APInt value : values.getValues<APInt>()) {
    if (value.isNegative())
      value += APInt(value.getBitWidth(), input.getRank());
    normalized.push_back(value);
  }
  rewriter.setInsertionPoint(op);
  ConstantOp replacement = makeConstantOpWithType(
      rewriter, constant.getLoc(), values.getType(),
      cast<TypedAttr>(DenseElementsAttr::get(values.getType(), normalized)));
  rewriter.modifyOpInPlace(op, [&]() { op->setOperand(2, replacement); });
  if (constant->use_empty())
    rewriter.eraseOp(constant);
  return success();
}

} // namespace

LogicalResult mlir::tarsel::refineStatisticsResultTypes(
    SmallVectorImpl<Type> &returnTypes,
    llvm::function_ref<LogicalResult(SmallVectorImpl<Type> &)> infer) {
  SmallVector<Type> inferred;
  if (failed(infer(inferred)))
    return success();
  if (!typeListsCompatible(returnTypes, inferred))
    returnTypes.assign(inferred.begin(), inferred.end());
  return success();
}

//===----------------------------------------------------------------------===//
// QuantizeOp and DequantizeOp
//===----------------------------------------------------------------------===//

LogicalResult QuantizeOp::inferReturnTypes(MLIRContext *,
                                           std::optional<Location> location,
                                           ValueRange operands, DictionaryAttr,
                                           OpaqueProperties, RegionRange,
                                           SmallVectorImpl<Type> &inferred) {
  if (operands.size() != 5)
    return emitOptionalError(location, "expect 5 operands");
  auto offset1 = dyn_cast<ShapedType>(operands[2].getType());
  if (!isa<ShapedType>(operands[3].getType()) || !offset1)
    return emitOptionalError(location, "expect shaped type for offsets");
  return inferQuantizationResultType(location, operands[0],
                                     offset1.getElementType(), inferred);
}

LogicalResult DequantizeOp::inferReturnTypes(MLIRContext *,
                                             std::optional<Location> location,
                                             ValueRange operands,
                                             DictionaryAttr, OpaqueProperties,
                                             RegionRange,
                                             SmallVectorImpl<Type> &inferred) {
  if (operands.size() != 5)
    return emitOptionalError(location, "expect 5 operands");
  return inferQuantizationResultType(
      location, operands[0], getElementTypeOrSelf(operands[3].getType()),
      inferred);
}

LogicalResult QuantizeOp::verify() {
  return verifyQuantizationParameters([&]() { return emitOpError(); },
                                      getInput(), getScale(), getOffset1(),
                                      getOffset2(), getAxis());
}

LogicalResult DequantizeOp::verify() {
  return verifyQuantizationParameters([&]() { return emitOpError(); },
                                      getInput(), getScale(), getOffset1(),
                                      getOffset2(), getAxis());
}

//===----------------------------------------------------------------------===//
// Statistics
//===----------------------------------------------------------------------===//

LogicalResult SymmetricQuantStatsOp::inferReturnTypes(
    MLIRContext *, std::optional<Location> location, ValueRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<Type> &inferred) {
  return inferStatisticsResultTypes(location, operands, 1, inferred);
}

LogicalResult AsymmetricQuantStatsOp::inferReturnTypes(
    MLIRContext *, std::optional<Location> location, ValueRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<Type> &inferred) {
  return inferStatisticsResultTypes(location, operands, 2, inferred);
}

LogicalResult SymmetricQuantStatsOp::verify() {
  return verifyQuantizationStatistics(*this, [&]() { return emitOpError(); },
                                      {{"scale", getScale().getType()}});
}

LogicalResult AsymmetricQuantStatsOp::verify() {
  if (failed(verifyQuantizationStatistics(
          *this, [&]() { return emitError(); },
          {{"scale", getScale().getType()},
           {"zero_point", getZeroPoint().getType()}})))
    return failure();
  if (cast<ShapedType>(getScale().getType()).getShape() !=
      cast<ShapedType>(getZeroPoint().getType()).getShape())
    return emitError("scale and zero_point must have the same shape");
  return success();
}

LogicalResult SymmetricQuantStatsOp::canonicalize(SymmetricQuantStatsOp op,
                                                  PatternRewriter &rewriter) {
  return canonicalizeNegativeAxis(op, rewriter);
}

LogicalResult AsymmetricQuantStatsOp::canonicalize(AsymmetricQuantStatsOp op,
                                                   PatternRewriter &rewriter) {
  return canonicalizeNegativeAxis(op, rewriter);
}

void AsymmetricQuantStatsOp::getAsmResultNames(OpAsmSetValueNameFn setName) {
  setName(getScale(), "scale");
  setName(getZeroPoint(), "zero_point");
}

//===----------------------------------------------------------------------===//
// BlockwiseShiftScaleOp
//===----------------------------------------------------------------------===//

LogicalResult BlockwiseShiftScaleOp::inferReturnTypes(
    MLIRContext *, std::optional<Location> location, ValueRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<Type> &inferred) {
  if (operands.size() != 4)
    return emitOptionalError(
        location, "Blockwise shift scale expects exactly 4 operands");
  auto input = dyn_cast<RankedTensorType>(operands[0].getType());
  if (!input)
    return emitOptionalError(location, "input must be a ranked tensor");
  inferred.push_back(RankedTensorType::get(
      input.getShape(), getElementTypeOrSelf(operands[3].getType()),
      input.getEncoding()));
  return success();
}

LogicalResult BlockwiseShiftScaleOp::verify() {
  Type inputElement = getElementTypeOrSelf(getInput().getType());
  Type scaleElement = getElementTypeOrSelf(getScale().getType());
  StringRef typeText;
  if (isa<Float8E5M2Type, Float8E4M3FNType>(inputElement)) {
    typeText = "f8e5m2 or f8e4m3fn";
    if (!isa<Float32Type, Float16Type, Float8E8M0FNUType, BFloat16Type>(
            scaleElement))
      return emitError()
             << "when input data type is f8e5m2 or f8e4m3fn, scale "
                "type must be one of {fp32, fp16, bf16, f8e8m0fnu}, "
                "but got "
             << scaleElement;
  } else if (isa<Float4E2M1FNType>(inputElement)) {
    typeText = "f4e2m1fn";
    if (!isa<Float16Type, Float8E8M0FNUType, Float8E4M3FNType, BFloat16Type>(
            scaleElement))
      return emitError()
             << "when input data type is f4e2m1fn, scale type must "
                "be one of {f8e8m0fnu, fp16, bf16, f8e4m3fn}, but got "
             << scaleElement;
  }
  if (!typeText.empty()) {
    for (auto [name, offset] :
         {std::pair<StringRef, Value>{"offset1", getOffset1()},
          {"offset2", getOffset2()}})
      if (!isConstantZero(offset))
        return emitError() << "when input data type is " << typeText << ", "
                           << name << " must be a constant zero value";
  }
  auto input = dyn_cast<RankedTensorType>(getInput().getType());
  auto scale = dyn_cast<RankedTensorType>(getScale().getType());
  if (!input || !scale || input.getRank() == 0 ||
      input.getRank() != scale.getRank())
    return success();
  for (int64_t i = 0; i < input.getRank(); ++i) {
    int64_t in = input.getDimSize(i), block = scale.getDimSize(i);
    if (ShapedType::isDynamic(in) || ShapedType::isDynamic(block))
      continue;
    // A scale size of 0 divides nothing: it is reported like a size that
    // does not divide.
    if (block == 0 || in % block != 0)
      return emitError() << "BlockwiseShiftScale input dim " << i << " (" << in
                         << ") is not divisible by scale dim " << i << " ("
                         << block << ")";
  }
  return success();
}
