//===- SequenceOps.cpp - semantics of non_zero and range ------------------===//
//
// Result-type inference and the non_zero verifier of the ops of
// SequenceOps.td. The length of a range of integers is counted from the
// bounds' full values, in 128-bit arithmetic, so that 64-bit and unsigned
// bounds count right and no difference overflows; a length that is not a
// valid tensor size fails inference.
//
//===----------------------------------------------------------------------===//

#include "compiler/dialects/tarsel/ConstantReaders.h"
#include "compiler/dialects/tarsel/TarselDialect.h"

#include "mlir/IR/Diagnostics.h"
#include "llvm/ADT/STLExtras.h"

#include <cmath>
#include <limits>

using namespace mlir;
using namespace mlir::tarsel;

//===----------------------------------------------------------------------===//
// NonZeroOp
//===----------------------------------------------------------------------===//

LogicalResult NonZeroOp::inferReturnTypes(
    MLIRContext *context, std::optional<Location> location, ValueRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<Type> &inferredReturnTypes) {
  if (operands.size() != 1)
    return emitOptionalError(location, "expected exactly 1 operand");
  auto input = dyn_cast<RankedTensorType>(operands[0].getType());
  if (!input)
    return emitOptionalError(location, "input must be a ranked tensor");
  inferredReturnTypes.push_back(RankedTensorType::get(
      {ShapedType::kDynamic, input.getRank()},
      IntegerType::get(context, 32, IntegerType::Signed)));
  return success();
}

LogicalResult NonZeroOp::verify() {
  RankedTensorType output = getOutput().getType();
  if (output.getRank() != 2)
    return emitError("expect output of rank 2 for tarsel.non_zero");
  auto input = dyn_cast<RankedTensorType>(getInput().getType());
  if (input && output.getDimSize(1) != input.getRank())
    return emitError("tarsel.non_zero output.shape[1] is ")
           << output.getDimSize(1) << " which is not equal to input rank "
           << input.getRank();
  return success();
}

//===----------------------------------------------------------------------===//
// RangeOp
//===----------------------------------------------------------------------===//

namespace {

/// The first value of the integer constant `value`, exactly: sign-extended
/// for signed and signless types, zero-extended for unsigned ones.
std::optional<__int128> firstIntegerValue(Value value) {
  DenseIntElementsAttr attr;
  if (!matchDenseIntElementsConstant(value.getDefiningOp(), &attr) ||
      attr.empty())
    return std::nullopt;
  Type type = attr.getElementType();
  if (!type.isIndex() && type.getIntOrFloatBitWidth() > 64)
    return std::nullopt;
  APInt first = *attr.getValues<APInt>().begin();
  if (type.isUnsignedInteger())
    return static_cast<__int128>(first.getZExtValue());
  return static_cast<__int128>(first.getSExtValue());
}

/// The first value of the float constant `value` in double precision, or
/// rounded to single precision first when `single`.
std::optional<double> firstFloatValue(Value value, bool single) {
  if (single) {
    std::optional<SmallVector<float, 12>> values = getConstantFloatValues(value);
    if (!values || values->empty())
      return std::nullopt;
    return values->front();
  }
  std::optional<SmallVector<double, 12>> values = getConstantDoubleValues(value);
  if (!values || values->empty())
    return std::nullopt;
  return values->front();
}

/// The number of steps of `delta` from `start` before `end`, for a `delta`
/// that is not zero. Every operand is below 2^64 in magnitude, so nothing
/// overflows.
__int128 countIntegerSteps(__int128 start, __int128 end, __int128 delta) {
  if (delta > 0)
    return start < end ? (end - start - 1) / delta + 1 : 0;
  return start > end ? (start - end - 1) / -delta + 1 : 0;
}

constexpr const char *kLengthTooLarge =
    "range length does not fit in a tensor dimension";

} // namespace

LogicalResult RangeOp::inferReturnTypes(
    MLIRContext *, std::optional<Location> location, ValueRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<Type> &inferredReturnTypes) {
  if (operands.size() != 3)
    return emitOptionalError(location, "expected exactly 3 operands");
  auto startType = dyn_cast<RankedTensorType>(operands[0].getType());
  if (!startType)
    return emitOptionalError(location, "start must be a ranked tensor");
  Type elementType = startType.getElementType();
  auto push = [&](int64_t length) {
    inferredReturnTypes.push_back(RankedTensorType::get({length}, elementType));
    return success();
  };
  if (!llvm::all_of(operands, isDefinedByConstantLikeOp))
    return push(ShapedType::kDynamic);

  // The largest static size: below the dynamic-size sentinel's magnitude.
  constexpr int64_t kMaxLength = std::numeric_limits<int64_t>::max();
  if (elementType.isIntOrIndex()) {
    std::optional<__int128> bounds[3];
    for (int i = 0; i < 3; ++i)
      if (!(bounds[i] = firstIntegerValue(operands[i])))
        return emitOptionalError(location, "range bounds must be constants "
                                           "holding a value");
    if (*bounds[2] == 0)
      return emitOptionalError(location, "delta cannot be zero");
    __int128 length = countIntegerSteps(*bounds[0], *bounds[1], *bounds[2]);
    if (length > kMaxLength)
      return emitOptionalError(location, kLengthTooLarge);
    return push(static_cast<int64_t>(length));
  }
  auto floatType = dyn_cast<FloatType>(elementType);
  if (!floatType)
    return emitOptionalError(location,
                             "unsupported element type for range operation");
  bool single = floatType.getWidth() <= 32;
  std::optional<double> bounds[3];
  for (int i = 0; i < 3; ++i)
    if (!(bounds[i] = firstFloatValue(operands[i], single)))
      return emitOptionalError(location, "range bounds must be constants "
                                         "holding a value");
  double start = *bounds[0], end = *bounds[1], delta = *bounds[2];
  if (delta == 0)
    return emitOptionalError(location, "delta cannot be zero");
  double steps = 0;
  if (delta > 0 && start < end)
    steps = single ? std::ceil(static_cast<float>((static_cast<float>(end) -
                                                   static_cast<float>(start)) /
                                                  static_cast<float>(delta)))
                   : std::ceil((end - start) / delta);
  else if (delta < 0 && start > end)
    steps = single ? std::ceil(static_cast<float>((static_cast<float>(start) -
                                                   static_cast<float>(end)) /
                                                  static_cast<float>(-delta)))
                   : std::ceil((start - end) / -delta);
  // NaN bounds, infinite ones or a count beyond 2^63 have no size.
  if (std::isnan(steps) || std::isnan(start) || std::isnan(end) ||
      !(steps < 0x1p63))
    return emitOptionalError(location, kLengthTooLarge);
  return push(static_cast<int64_t>(steps));
}
