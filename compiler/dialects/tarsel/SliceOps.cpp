//===- SliceOps.cpp - semantics of shrink_dims, slice, slice_update, split ===//
//
// Result-type inference and refinement, verifiers, folds and
// canonicalization hooks of the ops of SliceOps.td. Signed axes and
// positions are read by value (`getConstantInt64Values`), so that an si16 -1
// stays -1, and combined with sizes without overflow: positions in 64 bits,
// step counts in 128.
//
// `tarsel.slice` and `tarsel.slice_update` place their positions by
// different rules on purpose: the slice adds a dimension's size to a
// negative position once and clamps both ends into [0, size]; the update
// takes a negative position modulo the size and, for a negative stride,
// limits both ends to size - 1.
//
//===----------------------------------------------------------------------===//

#include "compiler/dialects/tarsel/ConstantReaders.h"
#include "compiler/dialects/tarsel/ShapeHelpers.h"
#include "compiler/dialects/tarsel/TarselDialect.h"
#include "compiler/dialects/tarsel/TarselOpSupport.h"

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/Diagnostics.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/Support/MathExtras.h"

#include <algorithm>
#include <string>

using namespace mlir;
using namespace mlir::tarsel;

namespace {

/// The number of steps of `stride` (not 0) from `first` that stay below
/// `last` for a positive stride, above it for a negative one. Counted in 128
/// bits, so that no difference or negated stride overflows.
int64_t countSteps(int64_t first, int64_t last, int64_t stride) {
  __int128 from = first, to = last, step = stride;
  if (step > 0)
    return from < to ? static_cast<int64_t>((to - from - 1) / step + 1) : 0;
  return from > to ? static_cast<int64_t>((from - to - 1) / -step + 1) : 0;
}

/// The sizes of a message: decimal, joined by ", ".
std::string joinSizes(ArrayRef<int64_t> sizes) {
  return formatShape(sizes, ", ");
}

/// The most results a split may have: a split into more pieces than this is
/// refused rather than allocated.
constexpr int64_t kMaxSplitResults = int64_t(1) << 20;

} // namespace

//===----------------------------------------------------------------------===//
// ShrinkDimsOp
//===----------------------------------------------------------------------===//

LogicalResult ShrinkDimsOp::inferReturnTypes(
    MLIRContext *, std::optional<Location> location, ValueRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<Type> &inferredReturnTypes) {
  FailureOr<RankedTensorType> input = inferenceInputType(location, operands, 2);
  if (failed(input))
    return failure();
  FailureOr<RankedTensorType> axesType =
      rankedOperandType(location, operands, 1, "axes");
  if (failed(axesType))
    return failure();
  if (axesType->getRank() != 1)
    return emitOptionalError(location, "axes must be a 1D tensor");
  if (axesType->isDynamicDim(0))
    return emitOptionalError(location, "cannot infer type with dynamic axis");
  int64_t rank = input->getRank();
  int64_t count = axesType->getDimSize(0);
  if (count > rank)
    return emitOptionalError(
        location, "number of axes to shrink cannot be larger than input rank");

  if (!isDefinedByConstantLikeOp(operands[1])) {
    inferredReturnTypes.push_back(RankedTensorType::get(
        SmallVector<int64_t>(rank - count, ShapedType::kDynamic),
        input->getElementType()));
    return success();
  }
  std::optional<SmallVector<int64_t, 12>> axes =
      getConstantInt64Values(operands[1]);
  if (!axes)
    return emitOptionalError(location, "axes must be a 1D int vector");
  for (int64_t &axis : *axes) {
    int64_t normalized = axis < 0 ? axis + rank : axis;
    if (normalized < 0 || normalized >= rank)
      return emitOptionalError(location, "invalid axis: ", axis, ".");
    axis = normalized;
  }
  llvm::sort(*axes);
  ArrayRef<int64_t> shape = input->getShape();
  for (int64_t axis : *axes)
    if (shape[axis] != 1 && !ShapedType::isDynamic(shape[axis]))
      return emitOptionalError(location, "dimension ", axis,
                               " to be shrunk must have size 1, but got ",
                               shape[axis]);
  SmallVector<int64_t> kept;
  for (auto [position, size] : llvm::enumerate(shape))
    if (!llvm::is_contained(*axes, static_cast<int64_t>(position)))
      kept.push_back(size);
  inferredReturnTypes.push_back(
      RankedTensorType::get(kept, input->getElementType()));
  return success();
}

LogicalResult ShrinkDimsOp::verify() {
  auto input = dyn_cast<RankedTensorType>(getInput().getType());
  auto axesType = dyn_cast<RankedTensorType>(getAxes().getType());
  if (!input || !axesType || axesType.getRank() != 1)
    return success();
  int64_t rank = input.getRank();
  if (!axesType.isDynamicDim(0) && axesType.getDimSize(0) > rank)
    return emitOpError(" number of axes to shrink ")
           << axesType.getDimSize(0) << " is larger than input rank " << rank;
  if (!matchDenseElementsConstant(getAxes().getDefiningOp()))
    return success();
  std::optional<SmallVector<int64_t, 12>> axes = getConstantInt64Values(getAxes());
  if (!axes)
    return emitOpError(" shrink axes must be integers");

  ArrayRef<int64_t> shape = input.getShape();
  for (int64_t &axis : *axes) {
    int64_t given = axis;
    if (axis < 0)
      axis += rank;
    if (axis >= rank)
      return emitOpError(" shrink axes contains ")
             << axis << " which is higher than input rank " << rank;
    // Below -rank even after normalization: no dimension to read.
    if (axis < 0)
      return emitOpError(" shrink axes contains ")
             << given << " which is lower than -" << rank;
    if (shape[axis] == 1)
      continue;
    if (ShapedType::isDynamic(shape[axis]))
      return emitOpError(" shrink dimension ")
             << axis << " has dynamic dimension length in input tensor.";
    return emitOpError(" shrink dimension ")
           << axis << " has non-unit dimension length " << shape[axis]
           << " in input tensor.";
  }

  SmallVector<int64_t> expected;
  for (auto [position, size] : llvm::enumerate(shape))
    if (!llvm::is_contained(*axes, static_cast<int64_t>(position)))
      expected.push_back(size);
  auto result = dyn_cast<RankedTensorType>(getType());
  if (!result || result.getShape() != ArrayRef<int64_t>(expected))
    return emitOpError(" expected output shape mismatch: ")
           << (result ? joinSizes(result.getShape()) : std::string())
           << " vs " << joinSizes(expected) << " Shrink dims = "
           << joinSizes(*axes);
  return success();
}

OpFoldResult ShrinkDimsOp::fold(FoldAdaptor) {
  auto expand = getInput().getDefiningOp<ExpandDimsOp>();
  if (expand && expand.getInput().getType() == getType())
    return expand.getInput();
  return {};
}

void ShrinkDimsOp::getCanonicalizationPatterns(RewritePatternSet &results,
                                               MLIRContext *context) {
  populateCommonCanonicalizationPatterns(results, context);
}

//===----------------------------------------------------------------------===//
// SliceOp
//===----------------------------------------------------------------------===//

LogicalResult SliceOp::inferReturnTypes(
    MLIRContext *, std::optional<Location> location, ValueRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<Type> &inferredReturnTypes) {
  FailureOr<RankedTensorType> inputType =
      inferenceInputType(location, operands, 4);
  if (failed(inputType))
    return failure();
  RankedTensorType input = *inputType;
  int64_t rank = input.getRank();
  SmallVector<int64_t> shape(rank, ShapedType::kDynamic);

  std::optional<SmallVector<int64_t, 12>> bounds[3];
  bool constant = true;
  for (int i = 0; i < 3; ++i) {
    if (isDefinedByConstantLikeOp(operands[i + 1]))
      bounds[i] = getConstantInt64Values(operands[i + 1]);
    constant = constant && bounds[i].has_value();
  }
  if (constant) {
    if (llvm::any_of(bounds, [&](const auto &values) {
          return static_cast<int64_t>(values->size()) < rank;
        }))
      return emitOptionalError(
          location, "start, end and strides must hold one value per input "
                    "dimension");
    const auto &start = *bounds[0], &end = *bounds[1], &strides = *bounds[2];
    for (int64_t i = 0; i < rank; ++i) {
      int64_t size = input.getDimSize(i);
      if (ShapedType::isDynamic(size))
        continue;
      int64_t first = std::min(start[i] < 0 ? start[i] + size : start[i], size);
      int64_t last = std::min(end[i] < 0 ? end[i] + size : end[i], size);
      first = std::max<int64_t>(first, 0);
      last = std::max<int64_t>(last, 0);
      if (strides[i] == 0)
        return emitOptionalError(location, "stride cannot be zero");
      shape[i] = countSteps(first, last, strides[i]);
    }
  }
  inferredReturnTypes.push_back(
      RankedTensorType::get(shape, input.getElementType()));
  return success();
}

OpFoldResult SliceOp::fold(FoldAdaptor) {
  Type inputType = getInput().getType();
  if (inputType != getType())
    return {};
  auto ranked = dyn_cast<RankedTensorType>(inputType);
  if (ranked && (ranked.hasStaticShape() ||
                 isa_and_nonnull<AffineMapAttr>(ranked.getEncoding())))
    return getInput();
  return {};
}

//===----------------------------------------------------------------------===//
// SliceUpdateOp
//===----------------------------------------------------------------------===//

LogicalResult SliceUpdateOp::verify() {
  auto input = dyn_cast<RankedTensorType>(getInput().getType());
  if (!input)
    return success();
  int64_t rank = input.getRank();
  if (rank == 0)
    return emitOpError("input/output rank must be >= 1");
  auto elementCountError = [&](int64_t count) {
    return emitOpError("input rank is ")
           << rank << " but start/end/strides are provided with " << count
           << " elements";
  };
  auto startType = dyn_cast<RankedTensorType>(getStart().getType());
  if (startType && startType.getRank() == 1 && !startType.isDynamicDim(0) &&
      startType.getDimSize(0) != rank)
    return elementCountError(startType.getDimSize(0));
  auto update = dyn_cast<RankedTensorType>(getUpdate().getType());
  if (!input.hasStaticShape() || !update || !update.hasStaticShape())
    return success();
  Value operands[] = {getStart(), getEnd(), getStrides()};
  if (!llvm::all_of(operands, isDefinedByConstantLikeOp))
    return success();

  std::optional<SmallVector<int64_t, 12>> bounds[3];
  for (int i = 0; i < 3; ++i) {
    bounds[i] = getConstantInt64Values(operands[i]);
    if (!bounds[i])
      return emitOpError("start, end and strides must be integer constants");
    // A length the type leaves open is known from the values.
    if (static_cast<int64_t>(bounds[i]->size()) != rank)
      return elementCountError(bounds[i]->size());
  }
  const auto &start = *bounds[0], &end = *bounds[1], &strides = *bounds[2];
  SmallVector<int64_t> expected;
  for (int64_t i = 0; i < rank; ++i) {
    int64_t size = input.getDimSize(i);
    int64_t stride = strides[i];
    if (stride == 0)
      return emitOpError("stride[") << i << "] is 0";
    int64_t first = start[i], last = end[i];
    // A negative position counts from the end as often as needed: the
    // non-negative remainder, reached in one step.
    for (int64_t *position : {&first, &last}) {
      if (*position >= 0)
        continue;
      if (size == 0)
        return emitOpError("negative position ")
               << *position << " in dimension " << i << " of size 0";
      *position = llvm::mod(*position, size);
    }
    int64_t limit = stride > 0 ? size : size - 1;
    first = std::min(first, limit);
    last = std::min(last, limit);
    expected.push_back(countSteps(first, last, stride));
  }
  if (update.getShape() != ArrayRef<int64_t>(expected))
    return emitOpError("mismatch in slice shape. Expected shape: ")
           << joinSizes(expected) << " given shape is "
           << joinSizes(update.getShape());
  return success();
}

OpFoldResult SliceUpdateOp::fold(FoldAdaptor) {
  Type updateType = getUpdate().getType();
  if (updateType == getType() && isStaticTensorType(updateType))
    return getUpdate();
  return {};
}

//===----------------------------------------------------------------------===//
// SplitOp
//===----------------------------------------------------------------------===//

LogicalResult SplitOp::inferReturnTypes(
    MLIRContext *, std::optional<Location> location, ValueRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<Type> &inferredReturnTypes) {
  FailureOr<RankedTensorType> inputType =
      inferenceInputType(location, operands, 3);
  if (failed(inputType))
    return failure();
  RankedTensorType input = *inputType;
  FailureOr<RankedTensorType> sizesType =
      rankedOperandType(location, operands, 1, "split_size_or_sections");
  if (failed(sizesType))
    return failure();
  std::optional<SmallVector<int32_t, 12>> sizes;
  if (isDefinedByConstantLikeOp(operands[1]))
    sizes = getConstantIntValues(operands[1]);
  if (!sizes)
    return emitOptionalError(location,
                             "split_size_or_sections must be a constant.");
  std::optional<SmallVector<int64_t, 12>> dims;
  if (isDefinedByConstantLikeOp(operands[2]))
    dims = getConstantInt64Values(operands[2]);
  if (!dims)
    return emitOptionalError(location, "dim must be a constant.");

  int64_t rank = input.getRank();
  int64_t dim = dims->empty() ? -1 - rank : dims->front();
  if (dim < 0)
    dim += rank;
  if (dim < 0 || dim >= rank)
    return emitOptionalError(location, "invalid dim");
  int64_t extent = input.getDimSize(dim);

  SmallVector<int64_t> sections;
  if (sizesType->getRank() == 1) {
    int64_t total = 0;
    for (int32_t size : *sizes) {
      if (size < 0)
        return emitOptionalError(location,
                                 "split sections must be positive numbers.");
      sections.push_back(size);
      total += size;
    }
    if (!ShapedType::isDynamic(extent) && total != extent)
      return failure();
  } else if (sizesType->getRank() > 1) {
    return emitOptionalError(
        location, "split_size_or_sections must be a 0-D or 1-D tensor.");
  } else {
    if (ShapedType::isDynamic(extent))
      return emitOptionalError(
          location, "cannot determine number of splits from a dynamic dim");
    int64_t width = sizes->empty() ? 0 : sizes->front();
    if (width <= 0)
      return emitOptionalError(location, "split size must be >= 1");
    int64_t count = extent / width + (extent % width != 0);
    if (count > kMaxSplitResults)
      return emitOptionalError(location, "split into ", count,
                               " pieces exceeds the limit of ",
                               kMaxSplitResults, " results");
    sections.assign(extent / width, width);
    if (extent % width != 0)
      sections.push_back(extent % width);
  }

  SmallVector<int64_t> shape(input.getShape());
  for (int64_t section : sections) {
    shape[dim] = section;
    inferredReturnTypes.push_back(
        RankedTensorType::get(shape, input.getElementType()));
  }
  return success();
}

LogicalResult SplitOp::fold(FoldAdaptor, SmallVectorImpl<OpFoldResult> &results) {
  if (getNumResults() != 1 || getResult(0).getType() != getInput().getType())
    return failure();
  results.push_back(getInput());
  return success();
}

void SplitOp::getCanonicalizationPatterns(RewritePatternSet &results,
                                          MLIRContext *context) {
  populateCommonCanonicalizationPatterns(results, context);
}
