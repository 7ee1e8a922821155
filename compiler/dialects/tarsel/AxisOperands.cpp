//===- AxisOperands.cpp - axes given as tensor operands -------------------===//

#include "compiler/dialects/tarsel/AxisOperands.h"

#include "compiler/dialects/tarsel/ConstantReaders.h"
#include "compiler/dialects/tarsel/TarselCreation.h"

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/Diagnostics.h"
#include "llvm/ADT/SmallSet.h"

using namespace mlir;
using namespace mlir::tarsel;

FailureOr<RankedTensorType>
mlir::tarsel::getRankedInput(std::optional<Location> location,
                             ValueRange operands) {
  auto input = operands.empty()
                   ? RankedTensorType()
                   : dyn_cast<RankedTensorType>(operands[0].getType());
  if (!input)
    return emitOptionalError(location, "input must be a ranked tensor");
  return input;
}

std::optional<SmallVector<int64_t, 12>>
mlir::tarsel::getConstantSignedValues(Value value) {
  DenseIntElementsAttr attr;
  if (!matchDenseIntElementsConstant(value.getDefiningOp(), &attr))
    return std::nullopt;
  SmallVector<int64_t, 12> values;
  for (const APInt &element : attr.getValues<APInt>()) {
    if (element.getSignificantBits() > 64)
      return std::nullopt;
    values.push_back(element.getSExtValue());
  }
  return values;
}

std::optional<SmallVector<int32_t, 12>>
mlir::tarsel::getConstantAxisValues(Value value) {
  std::optional<SmallVector<int64_t, 12>> wide = getConstantSignedValues(value);
  if (!wide)
    return std::nullopt;
  SmallVector<int32_t, 12> values;
  for (int64_t element : *wide)
    values.push_back(static_cast<int32_t>(element));
  return values;
}

LogicalResult mlir::tarsel::inferReductionResultType(
    std::optional<Location> location, ValueRange operands,
    SmallVectorImpl<Type> &inferred) {
  FailureOr<RankedTensorType> input = getRankedInput(location, operands);
  if (failed(input))
    return failure();
  int64_t rank = input->getRank();
  std::optional<SmallVector<int32_t, 12>> axes;
  if (operands.size() > 1)
    axes = getConstantAxisValues(operands[1]);
  SmallVector<int64_t> shape(rank, ShapedType::kDynamic);
  if (axes) {
    shape.assign(input->getShape().begin(), input->getShape().end());
    for (int32_t axis : *axes) {
      int64_t dim = normalizeAxis(axis, rank);
      if (dim >= 0 && dim < rank)
        shape[dim] = 1;
    }
  }
  inferred.push_back(RankedTensorType::get(shape, input->getElementType()));
  return success();
}

LogicalResult mlir::tarsel::inferReductionReturnTypes(
    std::optional<Location> location, ValueRange operands, unsigned count,
    SmallVectorImpl<Type> &inferred) {
  if (operands.size() != count)
    return emitOptionalError(location, "expected exactly ", count, " operands");
  return inferReductionResultType(location, operands, inferred);
}

LogicalResult mlir::tarsel::inferIndexReductionResultType(
    std::optional<Location> location, ValueRange operands, unsigned count,
    SmallVectorImpl<Type> &inferred) {
  if (operands.size() != count)
    return emitOptionalError(location, "expected exactly ", count, " operands");
  FailureOr<RankedTensorType> input = getRankedInput(location, operands);
  if (failed(input))
    return failure();
  int64_t rank = input->getRank();
  SmallVector<int64_t> shape(rank, ShapedType::kDynamic);
  if (std::optional<SmallVector<int64_t, 12>> axis =
          getConstantSignedValues(operands[1])) {
    if (axis->empty())
      return emitOptionalError(location, "axis holds no value");
    int64_t value = axis->front();
    if (value < -rank || value >= rank)
      return emitOptionalError(location, "axis ", value,
                               " is out of range for an input of rank ", rank);
    shape.assign(input->getShape().begin(), input->getShape().end());
    shape[normalizeAxis(value, rank)] = 1;
  }
  inferred.push_back(RankedTensorType::get(
      shape, IntegerType::get(input->getContext(), 32, IntegerType::Unsigned)));
  return success();
}

LogicalResult mlir::tarsel::canonicalizeNegativeReductionAxes(
    Operation *op, Type inputType, unsigned index, PatternRewriter &rewriter) {
  auto input = dyn_cast<RankedTensorType>(inputType);
  if (!input || index >= op->getNumOperands())
    return failure();
  auto constant = op->getOperand(index).getDefiningOp<ConstantOp>();
  if (!constant)
    return failure();
  auto type = dyn_cast<RankedTensorType>(constant.getType());
  std::optional<SmallVector<int32_t, 12>> axes =
      getConstantAxisValues(constant.getOutput());
  if (!type || !axes || llvm::none_of(*axes, [](int32_t a) { return a < 0; }))
    return failure();

  Type elementType = type.getElementType();
  unsigned width = elementType.isIndex() ? IndexType::kInternalStorageBitWidth
                                         : elementType.getIntOrFloatBitWidth();
  SmallVector<APInt> values;
  for (int32_t axis : *axes)
    values.push_back(
        APInt(64, normalizeAxis(axis, input.getRank()), /*isSigned=*/true)
            .sextOrTrunc(width));
  auto attr = DenseElementsAttr::get(type, values);
  ConstantOp replacement = makeConstantOpWithType(rewriter, op->getLoc(), type,
                                                  cast<TypedAttr>(attr));
  rewriter.modifyOpInPlace(op, [&] { op->setOperand(index, replacement); });
  if (constant->use_empty())
    rewriter.eraseOp(constant);
  return success();
}
