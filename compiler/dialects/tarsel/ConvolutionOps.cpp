//===- ConvolutionOps.cpp - semantics of the convolutions -----------------===//
//
// Verifiers of the four convolutions and the result-type inference of
// `tarsel.conv2d` and `tarsel.conv3d`. Window operands are read when
// constants produce them (WindowChecks.h); without them the spatial sizes
// of the result are dynamic.
//
//===----------------------------------------------------------------------===//

#include "compiler/dialects/tarsel/ConstantReaders.h"
#include "compiler/dialects/tarsel/TarselDialect.h"
#include "compiler/dialects/tarsel/WindowChecks.h"

#include "mlir/IR/Diagnostics.h"

using namespace mlir;
using namespace mlir::tarsel;

namespace {

/// The spatial-size messages of the 2-D convolution, by dimension.
constexpr const char *kConv2dSizeMessages[] = {
    "computed output height is non-positive; input spatial dimension is too "
    "small for the kernel and dilation without padding",
    "computed output width is non-positive; input spatial dimension is too "
    "small for the kernel and dilation without padding"};

constexpr const char *kConv3dSizeMessage =
    "computed output spatial dimension is non-positive; input spatial "
    "dimension is too small for the kernel and dilation without padding";

/// The result type of a convolution with `spatial` window dimensions:
/// (batch, output channels, one size per spatial dimension).
LogicalResult inferConvResultType(std::optional<Location> location,
                                  ValueRange operands, unsigned spatial,
                                  SmallVectorImpl<Type> &inferred) {
  if (operands.size() != 5)
    return emitOptionalError(location, "expected exactly 5 operands");
  auto input = dyn_cast<RankedTensorType>(operands[0].getType());
  if (!input)
    return emitOptionalError(location, "input must be a ranked tensor");
  auto weight = dyn_cast<RankedTensorType>(operands[1].getType());
  if (!weight)
    return emitOptionalError(location, "weight must be a ranked tensor");
  unsigned rank = spatial + 2;
  if (input.getRank() != rank || weight.getRank() != rank)
    return emitOptionalError(location, "input and weight tensor must have ",
                             rank, " dimensions");

  SmallVector<int64_t> shape = {input.getDimSize(0), weight.getDimSize(0)};
  ArrayRef<int64_t> sizes = input.getShape().drop_front(2);
  ArrayRef<int64_t> kernels = weight.getShape().drop_front(2);
  std::optional<SmallVector<int32_t, 12>> strides =
      readWindowValues(operands[2]);
  std::optional<SmallVector<int32_t, 12>> dilation =
      readWindowValues(operands[3]);
  if (!strides || !dilation || llvm::any_of(kernels, ShapedType::isDynamic)) {
    shape.append(spatial, ShapedType::kDynamic);
    inferred.push_back(RankedTensorType::get(shape, input.getElementType()));
    return success();
  }

  if (strides->size() != spatial)
    return emitOptionalError(location, "stride must be a 1D tensor with ",
                             spatial, " values");
  if (llvm::is_contained(*strides, 0))
    return emitOptionalError(location, "stride values cannot be zero");
  if (dilation->size() != spatial)
    return emitOptionalError(location, "dilation must be a 1D tensor with ",
                             spatial, " values");
  if (spatial == 3 &&
      llvm::any_of(*dilation, [](int32_t value) { return value < 1; }))
    return emitOptionalError(location, "dilation values must be positive");

  if (!isDefinedByConstantLikeOp(operands[4]))
    return emitOptionalError(location, "groups must be a constant");
  std::optional<SmallVector<int32_t, 12>> groups =
      getConstantIntegerValues(operands[4]);
  if (!groups || groups->size() != 1)
    return emitOptionalError(location,
                             "groups must be a 0D tensor with 1 value");
  int64_t g = groups->front();
  constexpr const char *kGroupsMessage =
      "either groups value is non-positive or in_channels is not a multiple "
      "of groups";
  if (g < 1)
    return emitOptionalError(location, kGroupsMessage);
  int64_t inChannels = input.getDimSize(1);
  if (!ShapedType::isDynamic(inChannels)) {
    if (inChannels % g != 0)
      return emitOptionalError(location, kGroupsMessage);
    if (weight.getDimSize(1) != inChannels / g)
      return emitOptionalError(
          location, "the weight tensor channel is not equal to in_channel / "
                    "groups, if in_channels is not dynamic");
  }

  for (unsigned u = 0; u < spatial; ++u) {
    if (ShapedType::isDynamic(sizes[u])) {
      shape.push_back(ShapedType::kDynamic);
      continue;
    }
    std::optional<int64_t> size = computeConvOutputSize(
        sizes[u], kernels[u], (*strides)[u], (*dilation)[u]);
    if (!size)
      return emitOptionalError(location, spatial == 2 ? kConv2dSizeMessages[u]
                                                      : kConv3dSizeMessage);
    shape.push_back(*size);
  }
  inferred.push_back(RankedTensorType::get(shape, input.getElementType()));
  return success();
}

/// The count checks of the plain convolutions: strides, then dilation.
LogicalResult verifyConvCounts(Operation *op, unsigned spatial) {
  if (failed(
          verifyWindowOperandCount(op, op->getOperand(2), spatial, "strides")))
    return failure();
  return verifyWindowOperandCount(op, op->getOperand(3), spatial, "dilation");
}

/// The checks of a transposed convolution with `spatial` dimensions.
template <typename OpT>
LogicalResult verifyConvTranspose(OpT op, unsigned spatial) {
  Operation *operation = op.getOperation();
  if (failed(verifyWindowOperandCount(operation, op.getStrides(), spatial,
                                      "strides")) ||
      failed(verifyWindowOperandCount(operation, op.getPadding(), spatial,
                                      "padding")) ||
      failed(verifyWindowOperandCount(operation, op.getDilation(), spatial,
                                      "dilation")))
    return failure();
  auto input = cast<RankedTensorType>(op.getInput().getType());
  if (!input.isDynamicDim(1)) {
    if (std::optional<SmallVector<int32_t, 12>> groups =
            readWindowValues(op.getGroups());
        groups && !groups->empty()) {
      // A group count below 1 divides nothing; it is refused before the
      // divisibility test.
      if (groups->front() < 1)
        return op.emitError("groupSize must be positive in conv_transpose.");
      if (input.getDimSize(1) % groups->front() != 0)
        return op.emitError("Number of input channels should be divisible by "
                            "groupSize in conv_transpose.");
    }
  }
  if (auto result = dyn_cast<RankedTensorType>(op.getType());
      result && result.getRank() > 0 && !input.isDynamicDim(0) &&
      !result.isDynamicDim(0) && input.getDimSize(0) != result.getDimSize(0))
    return op.emitError("First dimension should match for input and output in "
                        "the op.");
  auto outputPad = dyn_cast<RankedTensorType>(op.getOutputPad().getType());
  if (outputPad && outputPad.hasStaticShape() && outputPad.getRank() == 1 &&
      outputPad.getDimSize(0) != spatial)
    return op.emitError() << "expect " << spatial << " elements in output_pad";
  return success();
}

} // namespace

LogicalResult Conv2dOp::inferReturnTypes(MLIRContext *,
                                         std::optional<Location> location,
                                         ValueRange operands, DictionaryAttr,
                                         OpaqueProperties, RegionRange,
                                         SmallVectorImpl<Type> &inferred) {
  return inferConvResultType(location, operands, 2, inferred);
}

LogicalResult Conv3dOp::inferReturnTypes(MLIRContext *,
                                         std::optional<Location> location,
                                         ValueRange operands, DictionaryAttr,
                                         OpaqueProperties, RegionRange,
                                         SmallVectorImpl<Type> &inferred) {
  return inferConvResultType(location, operands, 3, inferred);
}

LogicalResult Conv2dOp::verify() { return verifyConvCounts(*this, 2); }

LogicalResult Conv3dOp::verify() { return verifyConvCounts(*this, 3); }

LogicalResult ConvTranspose2dOp::verify() {
  return verifyConvTranspose(*this, 2);
}

LogicalResult ConvTranspose3dOp::verify() {
  return verifyConvTranspose(*this, 3);
}
