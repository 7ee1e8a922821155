//===- WindowChecks.cpp - window operands of pooling and convolution ------===//

#include "compiler/dialects/tarsel/WindowChecks.h"

#include "compiler/dialects/tarsel/ConstantReaders.h"

#include "mlir/IR/BuiltinTypes.h"

#include <cmath>

using namespace mlir;
using namespace mlir::tarsel;

LogicalResult mlir::tarsel::verifyWindowOperandCount(Operation *op,
                                                     Value operand,
                                                     unsigned count,
                                                     StringRef name) {
  auto type = dyn_cast<RankedTensorType>(operand.getType());
  if (!type || !type.hasStaticShape())
    return success();
  if (type.getRank() == 1 && type.getDimSize(0) == count)
    return success();
  return op->emitError() << "expect " << count << " elements in " << name;
}

std::optional<SmallVector<int32_t, 12>>
mlir::tarsel::readWindowValues(Value operand) {
  if (!isDefinedByConstantLikeOp(operand))
    return std::nullopt;
  return getConstantIntegerValues(operand);
}

LogicalResult mlir::tarsel::verifyPositiveWindowValues(Operation *op,
                                                       Value operand,
                                                       unsigned count,
                                                       StringRef message) {
  std::optional<SmallVector<int32_t, 12>> values = readWindowValues(operand);
  if (!values)
    return success();
  // A constant shorter than the window has no value to read for the
  // missing dimensions: it is refused like a value below 1.
  if (values->size() < count ||
      llvm::any_of(ArrayRef<int32_t>(*values).take_front(count),
                   [](int32_t value) { return value < 1; }))
    return op->emitError() << message;
  return success();
}

std::optional<int64_t> mlir::tarsel::computeConvOutputSize(int64_t size,
                                                           int64_t kernel,
                                                           int64_t stride,
                                                           int64_t dilation) {
  double numerator =
      static_cast<double>(size) -
      static_cast<double>(dilation) * static_cast<double>(kernel - 1) - 1.0;
  double out = std::floor(numerator / static_cast<double>(stride) + 1.0);
  // 2^63: the first value no tensor size reaches.
  if (!(out >= 1.0) || out >= 9223372036854775808.0)
    return std::nullopt;
  return static_cast<int64_t>(out);
}
