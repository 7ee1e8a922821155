//===- ImageOps.cpp - semantics of the image and interpolation ops --------===//
//
// Result-type inference of `tarsel.image_to_tensor` (the layout of a pixel
// format) and of the interpolations, and the length checks of the
// interpolations' operands.
//
//===----------------------------------------------------------------------===//

#include "compiler/dialects/tarsel/ConstantReaders.h"
#include "compiler/dialects/tarsel/TarselDialect.h"

#include "mlir/IR/Diagnostics.h"
#include "llvm/Support/MathExtras.h"

using namespace mlir;
using namespace mlir::tarsel;

namespace {

/// The message when the coordinates of `coords` (type [N, K]) do not match
/// the rank of `input`; none when they do or K is dynamic.
std::optional<std::pair<int64_t, int64_t>>
coordinateRankMismatch(RankedTensorType input, RankedTensorType coords) {
  int64_t k = coords.getDimSize(1);
  if (ShapedType::isDynamic(k) || k == input.getRank())
    return std::nullopt;
  return std::make_pair(k, input.getRank());
}

/// "<name> length must equal input rank, got <name>.shape[0]=<n> but
/// input.rank=<r>" for the first of output_shape, scale and offset whose
/// length is not the input's rank (a dynamic length never is).
template <typename Report>
LogicalResult checkInterpolateLengths(RankedTensorType input,
                                      ArrayRef<Value> vectors, Report report) {
  constexpr const char *kNames[] = {"output_shape", "scale", "offset"};
  for (auto [name, vector] : llvm::zip_equal(kNames, vectors)) {
    auto type = dyn_cast<RankedTensorType>(vector.getType());
    if (!type || type.getRank() != 1)
      return report(name, ShapedType::kDynamic);
    if (type.getDimSize(0) != input.getRank())
      return report(name, type.getDimSize(0));
  }
  return success();
}

} // namespace

//===----------------------------------------------------------------------===//
// ImageToTensorOp
//===----------------------------------------------------------------------===//

LogicalResult ImageToTensorOp::inferReturnTypes(
    MLIRContext *, std::optional<Location> location, ValueRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<Type> &inferred) {
  if (operands.size() != 1)
    return emitOptionalError(location, "expected exactly 1 operand");
  auto image = dyn_cast<ImageType>(operands[0].getType());
  if (!image)
    return emitOptionalError(location, "source must be an image type");
  auto height = dyn_cast<IntegerAttr>(image.getHeight());
  auto width = dyn_cast<IntegerAttr>(image.getWidth());
  if (!height || !width)
    return emitOptionalError(location,
                             "height and width must be integer attributes");
  // Sizes of a wide integer type may not fit a tensor size at all.
  if (height.getValue().getSignificantBits() > 64 ||
      width.getValue().getSignificantBits() > 64)
    return emitOptionalError(location, "image size does not fit a tensor size");
  int64_t h = height.getValue().getSExtValue(),
          w = width.getValue().getSExtValue();
  SmallVector<int64_t> shape;
  switch (static_cast<FourCCCode>(image.getFourCC().getValue())) {
  case FourCCCode::k24RGB:
    shape = {h, w, 3};
    break;
  case FourCCCode::k32ARGB:
  case FourCCCode::k32BGRA:
    shape = {h, w, 4};
    break;
  case FourCCCode::k420YpCbCr8Planar: {
    // The luma plane, then two chroma planes of half height and width.
    int64_t luma, chroma, total;
    if (llvm::MulOverflow(h, w, luma) ||
        llvm::MulOverflow(2 * (h / 2), w / 2, chroma) ||
        llvm::AddOverflow(luma, chroma, total))
      return emitOptionalError(location,
                               "image size does not fit a tensor size");
    shape = {total};
    break;
  }
  default: {
    int64_t total;
    if (llvm::MulOverflow(h, w, total))
      return emitOptionalError(location,
                               "image size does not fit a tensor size");
    shape = {total};
    break;
  }
  }
  inferred.push_back(
      RankedTensorType::get(shape, image.getFourCC().getElementType()));
  return success();
}

//===----------------------------------------------------------------------===//
// InterpolateCoordinatesOp
//===----------------------------------------------------------------------===//

LogicalResult InterpolateCoordinatesOp::inferReturnTypes(
    MLIRContext *, std::optional<Location> location, ValueRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<Type> &inferred) {
  if (operands.size() != 2)
    return emitOptionalError(location, "expected exactly 2 operands");
  auto input = dyn_cast<RankedTensorType>(operands[0].getType());
  if (!input)
    return emitOptionalError(location, "input must be a ranked tensor");
  auto coords = dyn_cast<RankedTensorType>(operands[1].getType());
  if (!coords)
    return emitOptionalError(location, "coords must be a ranked tensor");
  if (coords.getRank() != 2)
    return emitOptionalError(location,
                             "coords must be 2-dimensional [N, K], got rank ",
                             coords.getRank());
  if (auto mismatch = coordinateRankMismatch(input, coords))
    return emitOptionalError(location,
                             "coords second dimension must equal input rank, "
                             "got coords.shape[1]=",
                             mismatch->first,
                             " but input.rank=", mismatch->second);
  inferred.push_back(
      RankedTensorType::get({coords.getDimSize(0)}, input.getElementType()));
  return success();
}

LogicalResult InterpolateCoordinatesOp::verify() {
  if (auto mismatch =
          coordinateRankMismatch(getInput().getType(), getCoords().getType()))
    return emitError() << "coords second dimension must equal input rank, "
                       << "got coords.shape[1]=" << mismatch->first
                       << " but input.rank=" << mismatch->second;
  return success();
}

//===----------------------------------------------------------------------===//
// InterpolateOp
//===----------------------------------------------------------------------===//

LogicalResult InterpolateOp::inferReturnTypes(MLIRContext *,
                                              std::optional<Location> location,
                                              ValueRange operands,
                                              DictionaryAttr, OpaqueProperties,
                                              RegionRange,
                                              SmallVectorImpl<Type> &inferred) {
  if (operands.size() != 4)
    return emitOptionalError(location, "expected exactly 4 operands");
  auto input = dyn_cast<RankedTensorType>(operands[0].getType());
  if (!input)
    return emitOptionalError(location, "input must be a ranked tensor");
  int64_t rank = input.getRank();
  if (failed(checkInterpolateLengths(
          input, {operands[1], operands[2], operands[3]},
          [&](StringRef name, int64_t length) -> LogicalResult {
            if (!location)
              return failure();
            InFlightDiagnostic diag = mlir::emitError(*location);
            diag << name << " length must equal input rank, got " << name
                 << ".shape[0]=";
            if (ShapedType::isDynamic(length))
              diag << "?";
            else
              diag << length;
            return diag << " but input.rank=" << rank;
          })))
    return failure();
  SmallVector<int64_t> shape(rank, ShapedType::kDynamic);
  DenseIntElementsAttr sizes;
  if (Operation *producer = operands[1].getDefiningOp();
      producer && matchDenseIntElementsConstant(producer, &sizes)) {
    shape.clear();
    for (const APInt &size : sizes.getValues<APInt>()) {
      int64_t value = size.getSExtValue();
      // A negative entry is no size; the dynamic sentinel is one too.
      if (value < 0)
        return emitOptionalError(location,
                                 "output_shape holds a negative size ", value);
      shape.push_back(value);
    }
  }
  inferred.push_back(RankedTensorType::get(shape, input.getElementType()));
  return success();
}

LogicalResult InterpolateOp::verify() {
  auto input = cast<RankedTensorType>(getInput().getType());
  return checkInterpolateLengths(
      input, {getOutputShape(), getScale(), getOffset()},
      [&](StringRef name, int64_t length) -> LogicalResult {
        return emitError() << name << " length must equal input rank, got "
                           << name << ".shape[0]=" << length
                           << " but input.rank=" << input.getRank();
      });
}
