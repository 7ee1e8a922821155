//===- PoolingOps.cpp - semantics of max and sum pooling ------------------===//
//
// Verifiers of the pooling ops and the result-type inference of the sum
// pools. The sum-pool size rule is computed in 64 bits and refuses what is
// not a size: a stride below 1, a constant with fewer values than spatial
// dimensions, and a window larger than its input.
//
//===----------------------------------------------------------------------===//

#include "compiler/dialects/tarsel/TarselDialect.h"
#include "compiler/dialects/tarsel/WindowChecks.h"

#include "mlir/IR/Diagnostics.h"

using namespace mlir;
using namespace mlir::tarsel;

namespace {

/// The checks of max pooling with `spatial` dimensions.
LogicalResult verifyMaxPool(Operation *op, unsigned spatial) {
  if (failed(verifyWindowOperandCount(op, op->getOperand(2), spatial,
                                      "strides")) ||
      failed(
          verifyWindowOperandCount(op, op->getOperand(3), spatial, "dilation")))
    return failure();
  return verifyPositiveWindowValues(op, op->getOperand(3), spatial,
                                    "dilation must be > 0");
}

/// The checks of sum pooling: each constant window operand holds values of
/// at least 1.
LogicalResult verifySumPool(Operation *op, unsigned spatial) {
  if (failed(verifyPositiveWindowValues(op, op->getOperand(1), spatial,
                                        "kernel_size must be > 0")) ||
      failed(verifyPositiveWindowValues(op, op->getOperand(2), spatial,
                                        "strides must be > 0")))
    return failure();
  return verifyPositiveWindowValues(op, op->getOperand(3), spatial,
                                    "dilation must be >= 1");
}

/// The sum-pool result of a rank-`rank` input with `spatial` window
/// dimensions: batch and channels, then (in - d * (k - 1) - 1) / s + 1 per
/// spatial dimension when the input size is static and the three window
/// operands are constants, dynamic otherwise.
LogicalResult inferSumPoolResultType(std::optional<Location> location,
                                     ValueRange operands, unsigned rank,
                                     unsigned spatial,
                                     SmallVectorImpl<Type> &inferred) {
  if (operands.size() != 4)
    return emitOptionalError(location, "expected exactly 4 operands");
  auto input = dyn_cast<RankedTensorType>(operands[0].getType());
  if (!input || input.getRank() != rank)
    return emitOptionalError(location, "input must be a ", rank, "D tensor");
  std::optional<SmallVector<int32_t, 12>> kernel =
      readWindowValues(operands[1]);
  std::optional<SmallVector<int32_t, 12>> strides =
      readWindowValues(operands[2]);
  std::optional<SmallVector<int32_t, 12>> dilation =
      readWindowValues(operands[3]);
  bool constant = kernel && strides && dilation;
  if (constant) {
    constexpr const char *kNames[] = {"kernel_size", "strides", "dilation"};
    const SmallVector<int32_t, 12> *lists[] = {&*kernel, &*strides, &*dilation};
    for (auto [name, list] : llvm::zip_equal(kNames, lists))
      if (list->size() < spatial)
        return emitOptionalError(location, name, " must hold ", spatial,
                                 " values");
  }

  SmallVector<int64_t> shape(input.getShape().take_front(2));
  for (unsigned u = 0; u < spatial; ++u) {
    int64_t size = input.getDimSize(u + 2);
    if (ShapedType::isDynamic(size) || !constant) {
      shape.push_back(ShapedType::kDynamic);
      continue;
    }
    int64_t k = (*kernel)[u], s = (*strides)[u], d = (*dilation)[u];
    // Builders infer before any verification: values the verifier refuses
    // are refused here too, so that nothing divides by zero or overflows.
    if (k < 1)
      return emitOptionalError(location, "kernel_size must be > 0");
    if (s < 1)
      return emitOptionalError(location, "strides must be > 0");
    if (d < 1)
      return emitOptionalError(location, "dilation must be >= 1");
    // With positive 32-bit values the window extent stays within 63 bits.
    int64_t out = (size - d * (k - 1) - 1) / s + 1;
    if (size - d * (k - 1) - 1 < 0 || out < 1)
      return emitOptionalError(location,
                               "computed output size of spatial "
                               "dimension ",
                               u,
                               " is below 1; the window is larger than "
                               "the input");
    shape.push_back(out);
  }
  inferred.push_back(RankedTensorType::get(shape, input.getElementType()));
  return success();
}

} // namespace

LogicalResult MaxPool2dOp::verify() { return verifyMaxPool(*this, 2); }

LogicalResult MaxPool3dOp::verify() { return verifyMaxPool(*this, 3); }

LogicalResult SumPool2dOp::verify() { return verifySumPool(*this, 2); }

LogicalResult SumPool3dOp::verify() { return verifySumPool(*this, 3); }

LogicalResult SumPool2dOp::inferReturnTypes(MLIRContext *,
                                            std::optional<Location> location,
                                            ValueRange operands, DictionaryAttr,
                                            OpaqueProperties, RegionRange,
                                            SmallVectorImpl<Type> &inferred) {
  return inferSumPoolResultType(location, operands, 4, 2, inferred);
}

LogicalResult SumPool3dOp::inferReturnTypes(MLIRContext *,
                                            std::optional<Location> location,
                                            ValueRange operands, DictionaryAttr,
                                            OpaqueProperties, RegionRange,
                                            SmallVectorImpl<Type> &inferred) {
  return inferSumPoolResultType(location, operands, 5, 3, inferred);
}
