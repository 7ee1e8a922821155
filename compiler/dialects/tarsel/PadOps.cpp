//===- PadOps.cpp - semantics of tarsel.pad -------------------------------===//
//
// Result-type inference, verifier and fold of `tarsel.pad`. Padding amounts
// are unsigned (16 or 32 bits, by the element type of `padding`); the two
// amounts of a dimension are added to its size in 64 bits, so large amounts
// never wrap around to a smaller size.
//
//===----------------------------------------------------------------------===//

#include "compiler/dialects/tarsel/ConstantReaders.h"
#include "compiler/dialects/tarsel/TarselDialect.h"

#include "mlir/IR/Diagnostics.h"
#include "llvm/Support/MathExtras.h"

using namespace mlir;
using namespace mlir::tarsel;

namespace {

/// The amounts of a constant `padding`, as unsigned numbers; none when it
/// is not an integer constant.
std::optional<SmallVector<uint32_t>> readPadding(Value padding) {
  if (!isDefinedByConstantLikeOp(padding))
    return std::nullopt;
  std::optional<SmallVector<int32_t, 12>> values =
      getConstantIntegerValues(padding);
  if (!values)
    return std::nullopt;
  // The reader zero-extends each element, so a ui16 amount is its own value.
  return llvm::map_to_vector(
      *values, [](int32_t value) { return static_cast<uint32_t>(value); });
}

} // namespace

LogicalResult PadOp::inferReturnTypes(MLIRContext *,
                                      std::optional<Location> location,
                                      ValueRange operands, DictionaryAttr,
                                      OpaqueProperties, RegionRange,
                                      SmallVectorImpl<Type> &inferred) {
  if (operands.size() != 3)
    return emitOptionalError(location, "Expected exactly 3 operands");
  auto input = dyn_cast<RankedTensorType>(operands[0].getType());
  if (!input || !isa<RankedTensorType>(operands[1].getType()))
    return emitOptionalError(location,
                             "Input and padding must be a ranked tensor");
  SmallVector<int64_t> shape(input.getRank(), ShapedType::kDynamic);
  if (std::optional<SmallVector<uint32_t>> padding = readPadding(operands[1])) {
    if (padding->size() != 2 * static_cast<size_t>(input.getRank()))
      return emitOptionalError(location, "Output shape calculation failed");
    for (auto [i, size] : llvm::enumerate(input.getShape())) {
      if (ShapedType::isDynamic(size))
        continue;
      int64_t amount = static_cast<int64_t>((*padding)[2 * i]) +
                       static_cast<int64_t>((*padding)[2 * i + 1]);
      if (llvm::AddOverflow(size, amount, shape[i]) ||
          ShapedType::isDynamic(shape[i]))
        return emitOptionalError(location, "Output shape calculation failed");
    }
  }
  inferred.push_back(RankedTensorType::get(shape, input.getElementType()));
  return success();
}

LogicalResult PadOp::verify() {
  PaddingMode mode = getPaddingMode();
  if (mode != PaddingMode::constant &&
      !isDefinedByConstantLikeOp(getPaddingValue()))
    return emitError(" non-constant padding mode must have padding value as "
                     "constant.");
  std::optional<SmallVector<uint32_t>> padding = readPadding(getPadding());
  if (!padding)
    return success();
  auto input = cast<RankedTensorType>(getInput().getType());
  size_t expected = 2 * static_cast<size_t>(input.getRank());
  if (padding->size() != expected)
    return emitError() << " padding lengths has " << padding->size()
                       << " elements, expect " << expected << " elements";
  if (mode == PaddingMode::constant || mode == PaddingMode::replicate)
    return success();
  for (auto [i, size] : llvm::enumerate(input.getShape())) {
    if (ShapedType::isDynamic(size))
      continue;
    int64_t limit = mode == PaddingMode::reflect ? size - 1 : size;
    uint32_t before = (*padding)[2 * i], after = (*padding)[2 * i + 1];
    if (static_cast<int64_t>(before) > limit ||
        static_cast<int64_t>(after) > limit)
      return emitError() << " padding lengths for dim " << i << " is " << before
                         << " and " << after
                         << " which is higher than max value " << limit
                         << " for mode " << stringifyPaddingMode(mode);
  }
  return success();
}

OpFoldResult PadOp::fold(FoldAdaptor) {
  DenseIntElementsAttr padding;
  Operation *producer = getPadding().getDefiningOp();
  if (!producer || !matchDenseIntElementsConstant(producer, &padding) ||
      padding.empty() || !padding.isSplat() ||
      !padding.getSplatValue<APInt>().isZero() ||
      getInput().getType() != getType())
    return {};
  return getInput();
}
