//===- CastOps.cpp - semantics of the cast op -----------------------------===//
//
// Shape inference, the fold and the canonicalization hook of `tarsel.cast`,
// and the rule that tells when a cast chain can skip its middle type.
//
//===----------------------------------------------------------------------===//

#include "compiler/dialects/tarsel/CastOps.h"

#include "compiler/dialects/tarsel/ConstantReaders.h"
#include "compiler/dialects/tarsel/TarselDialect.h"

#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/TypeUtilities.h"
#include "llvm/ADT/APFloat.h"

#include <optional>

using namespace mlir;
using namespace mlir::tarsel;

namespace {

/// The values an integer type holds: its width and how its bits are read.
/// The signless 1-bit Boolean holds 0 and 1, as an unsigned 1-bit type does.
struct IntegerValues {
  enum class Kind { Signed, Unsigned, Signless };
  unsigned width;
  Kind kind;
};

std::optional<IntegerValues> integerValuesOf(Type type) {
  auto integer = dyn_cast<IntegerType>(type);
  if (!integer)
    return std::nullopt;
  using Kind = IntegerValues::Kind;
  if (integer.isSigned())
    return IntegerValues{integer.getWidth(), Kind::Signed};
  if (integer.isUnsigned() || integer.getWidth() == 1)
    return IntegerValues{integer.getWidth(), Kind::Unsigned};
  return IntegerValues{integer.getWidth(), Kind::Signless};
}

bool integerHoldsInteger(IntegerValues middle, IntegerValues source) {
  using Kind = IntegerValues::Kind;
  if (middle.kind == source.kind)
    return middle.width >= source.width;
  return source.kind == Kind::Unsigned && middle.kind == Kind::Signed &&
         middle.width > source.width;
}

bool floatHoldsFloat(const llvm::fltSemantics &middle,
                     const llvm::fltSemantics &source) {
  auto keeps = [&](bool (*has)(const llvm::fltSemantics &)) {
    return !has(source) || has(middle);
  };
  return APFloat::isRepresentableBy(source, middle) &&
         keeps(APFloat::semanticsHasInf) && keeps(APFloat::semanticsHasNaN) &&
         keeps(APFloat::semanticsHasSignedRepr) &&
         keeps(APFloat::semanticsHasZero);
}

/// True when the float format holds every integer of `source`: enough
/// significand bits for the largest magnitude and an exponent range that
/// reaches it, zero, and negative numbers for a signed source.
bool floatHoldsInteger(const llvm::fltSemantics &middle, IntegerValues source) {
  using Kind = IntegerValues::Kind;
  if (source.kind == Kind::Signless || !APFloat::semanticsHasZero(middle))
    return false;
  unsigned magnitudeBits =
      source.kind == Kind::Signed ? source.width - 1 : source.width;
  if (source.kind == Kind::Signed && !APFloat::semanticsHasSignedRepr(middle))
    return false;
  return APFloat::semanticsPrecision(middle) >= magnitudeBits &&
         APFloat::semanticsMaxExponent(middle) >=
             static_cast<int>(source.width) - 1;
}

bool holdsEveryValue(Type middle, Type source) {
  if (auto complexMiddle = dyn_cast<ComplexType>(middle)) {
    if (auto complexSource = dyn_cast<ComplexType>(source))
      return holdsEveryValue(complexMiddle.getElementType(),
                             complexSource.getElementType());
    return holdsEveryValue(complexMiddle.getElementType(), source);
  }
  std::optional<IntegerValues> sourceIntegers = integerValuesOf(source);
  if (auto floatMiddle = dyn_cast<FloatType>(middle)) {
    if (auto floatSource = dyn_cast<FloatType>(source))
      return floatHoldsFloat(floatMiddle.getFloatSemantics(),
                             floatSource.getFloatSemantics());
    return sourceIntegers &&
           floatHoldsInteger(floatMiddle.getFloatSemantics(), *sourceIntegers);
  }
  std::optional<IntegerValues> middleIntegers = integerValuesOf(middle);
  return middleIntegers && sourceIntegers &&
         integerHoldsInteger(*middleIntegers, *sourceIntegers);
}

} // namespace

bool mlir::tarsel::canSkipIntermediateCast(Type middle, Type source) {
  return holdsEveryValue(getElementTypeOrSelf(middle),
                         getElementTypeOrSelf(source));
}

LogicalResult CastOp::inferReturnTypeComponents(
    MLIRContext *, std::optional<Location> location, ValueShapeRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<ShapedTypeComponents> &inferredReturnShapes) {
  if (operands.size() != 1)
    return emitOptionalError(location, "expected exactly 1 operand");
  auto input = dyn_cast<RankedTensorType>(operands.front().getType());
  if (!input)
    return emitOptionalError(location, "expected operand to be ranked tensor");
  inferredReturnShapes.emplace_back(input.getShape());
  return success();
}

OpFoldResult CastOp::fold(FoldAdaptor) {
  // A round trip source -> middle -> source gives the source back when the
  // middle type holds each of its values.
  if (auto inner = getInput().getDefiningOp<CastOp>()) {
    Value source = inner.getInput();
    Type middle = getInput().getType();
    if (source.getType() == getType() &&
        !(isStaticTensorType(middle) && !isStaticTensorType(getType())) &&
        canSkipIntermediateCast(middle, source.getType()))
      return source;
  }
  if (getInput().getType() == getType())
    return getInput();
  return {};
}

void CastOp::getCanonicalizationPatterns(RewritePatternSet &results,
                                         MLIRContext *context) {
  populateCommonCanonicalizationPatterns(results, context);
}
