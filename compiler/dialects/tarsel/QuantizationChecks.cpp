//===- QuantizationChecks.cpp - operand rules of quantization -------------===//

#include "compiler/dialects/tarsel/QuantizationChecks.h"

#include "compiler/dialects/tarsel/ConstantReaders.h"

#include "mlir/IR/BuiltinTypes.h"
#include "llvm/ADT/STLExtras.h"

#include <optional>

using namespace mlir;
using namespace mlir::tarsel;

namespace {

/// The rank of `value`'s type when it is ranked.
std::optional<int64_t> rankOf(Value value) {
  auto shaped = dyn_cast<ShapedType>(value.getType());
  if (!shaped || !shaped.hasRank())
    return std::nullopt;
  return shaped.getRank();
}

/// The length rule between two quantization parameters: the same rank and,
/// from rank 1 on, the same first size when both are static.
bool sameLength(Value lhs, Value rhs) {
  auto lhsType = dyn_cast<ShapedType>(lhs.getType());
  auto rhsType = dyn_cast<ShapedType>(rhs.getType());
  if (!lhsType || !rhsType || !lhsType.hasRank() || !rhsType.hasRank())
    return true;
  if (lhsType.getRank() != rhsType.getRank())
    return false;
  if (lhsType.getRank() == 0 || lhsType.isDynamicDim(0) ||
      rhsType.isDynamicDim(0))
    return true;
  return lhsType.getDimSize(0) == rhsType.getDimSize(0);
}

/// The per-tensor form needs scalar parameters: "Per-tensor quantization
/// requires scalar <what>. axis is 1D tensor with size == input rank (<n>),
/// indicating quantization across all axes, but <name> has rank <r>".
LogicalResult requireScalar(QuantizationErrorEmitter emitError, Value value,
                            StringRef what, StringRef name, int64_t inputRank) {
  std::optional<int64_t> rank = rankOf(value);
  if (!rank || *rank == 0)
    return success();
  return emitError() << "Per-tensor quantization requires scalar " << what
                     << ". axis is 1D tensor with size == input rank ("
                     << inputRank << "), indicating quantization across "
                     << "all axes, but " << name << " has rank " << *rank;
}

/// The rules of the axis's shape (scalar, single element or per tensor).
LogicalResult verifyAxisShape(QuantizationErrorEmitter emitError, Value input,
                              Value scale, Value offset1, Value offset2,
                              Value axis) {
  std::optional<int64_t> axisRank = rankOf(axis);
  std::optional<int64_t> inputRank = rankOf(input);
  if (!axisRank || !inputRank || *axisRank == 0)
    return success();
  if (*axisRank >= 2)
    return emitError() << "axis must be 0D (scalar) or 1D tensor, but got rank "
                       << *axisRank;
  int64_t n = *inputRank;
  int64_t m = cast<ShapedType>(axis.getType()).getDimSize(0);
  if (m == n) {
    if (std::optional<SmallVector<int64_t, 12>> values =
            getConstantInt64Values(axis)) {
      for (auto [j, value] : llvm::enumerate(*values))
        if (value != static_cast<int64_t>(j))
          return emitError() << "Per-tensor quantization requires axis to be "
                             << "[0, 1, 2, ..., inputRank-1]. "
                             << "Expected axis[" << j << "] = " << j
                             << ", but got " << value;
    }
    if (failed(requireScalar(emitError, scale, "scale", "scale", n)) ||
        failed(requireScalar(emitError, offset1, "offset1", "offset", n)))
      return failure();
    if (offset2 &&
        failed(requireScalar(emitError, offset2, "offset2", "offset2", n)))
      return failure();
    return success();
  }
  if (m == 1)
    return success();
  InFlightDiagnostic diag = emitError();
  diag << "axis must be either scalar (0D), single-element "
       << "1D tensor, or 1D tensor with size == input rank "
       << "(" << n << ") for per-tensor quantization. "
       << "Got axis with size ";
  if (ShapedType::isDynamic(m))
    return diag << "?";
  return diag << m;
}

/// A per-axis scale has the input's length along a constant axis.
LogicalResult verifyScaleLength(QuantizationErrorEmitter emitError, Value input,
                                Value scale, Value axis) {
  auto scaleType = dyn_cast<ShapedType>(scale.getType());
  auto inputType = dyn_cast<ShapedType>(input.getType());
  if (!scaleType || !hasNonUnitDim(scaleType) || !inputType ||
      !inputType.hasRank())
    return success();
  std::optional<SmallVector<int64_t, 12>> values = getConstantInt64Values(axis);
  if (!values || values->empty())
    return success();
  int64_t n = inputType.getRank();
  int64_t a = values->front();
  if (a < -n || a >= n)
    return emitError()
           << "axis must be within range (-data_rank - 1, data_rank) "
           << "(exclusive). Provided axis: " << a
           << " for input with rank: " << n;
  int64_t d = a < 0 ? a + n : a;
  if (inputType.isDynamicDim(d) || !scaleType.hasStaticShape())
    return success();
  if (scaleType.getNumElements() != inputType.getDimSize(d))
    return emitError() << "Length of 'scale' and the dimension of `input` at "
                       << "axis must be the same. "
                       << "Provided length of scale is "
                       << scaleType.getNumElements()
                       << ", but dimension of input at axis is "
                       << inputType.getDimSize(d);
  return success();
}

} // namespace

bool mlir::tarsel::hasNonUnitDim(ShapedType type) {
  return type && type.hasRank() &&
         llvm::any_of(type.getShape(), [](int64_t size) { return size != 1; });
}

LogicalResult mlir::tarsel::verifyQuantizationParameters(
    QuantizationErrorEmitter emitError, Value input, Value scale, Value offset1,
    Value offset2, Value axis) {
  if (offset2 && !sameLength(offset1, offset2))
    return emitError() << "offsets should be of same length";
  if (!sameLength(scale, offset1))
    return emitError() << "offsets and scale should be of same length";
  if (failed(
          verifyAxisShape(emitError, input, scale, offset1, offset2, axis)) ||
      failed(verifyScaleLength(emitError, input, scale, axis)))
    return failure();
  DenseFPElementsAttr scales;
  if (Operation *producer = scale.getDefiningOp();
      producer && matchDenseFPElementsConstant(producer, &scales)) {
    for (double value : collectDoubleElementValues(scales))
      if (value < 0)
        return emitError() << "All scale values must be positive";
  }
  return success();
}
