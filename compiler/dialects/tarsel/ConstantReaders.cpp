//===- ConstantReaders.cpp - constant operands as number lists ------------===//

#include "compiler/dialects/tarsel/ConstantReaders.h"

#include "compiler/dialects/tarsel/TarselCreation.h"

#include "mlir/IR/Matchers.h"
#include "llvm/ADT/STLExtras.h"

#include <type_traits>

using namespace mlir;
using namespace mlir::tarsel;

namespace {

template <typename AttrT>
bool matchConstantAs(Operation *op, AttrT *out) {
  AttrT attr;
  if (!op || !matchPattern(op, m_Constant(&attr)))
    return false;
  if (out)
    *out = attr;
  return true;
}

/// An element's bit pattern zero-extended to 64 bits (a wider element that
/// fits in 64 significant bits: its low 64 bits); all ones when it needs
/// more.
uint64_t zeroExtendedBits(const APInt &element) {
  if (element.getBitWidth() <= 64)
    return element.getZExtValue();
  if (element.getSignificantBits() <= 64)
    return element.trunc(64).getZExtValue();
  return ~uint64_t{0};
}

/// The low bits of each element that fit `T`, from `zeroExtendedBits`.
template <typename T>
SmallVector<T, 12> collectLowBits(DenseIntElementsAttr attr) {
  SmallVector<T, 12> values;
  for (const APInt &element : attr.getValues<APInt>())
    values.push_back(static_cast<T>(
        static_cast<std::make_unsigned_t<T>>(zeroExtendedBits(element))));
  return values;
}

/// The constant `value` as elements of the kind `AttrT`.
template <typename AttrT>
std::optional<AttrT> constantAttrOf(Value value) {
  AttrT attr;
  if (!matchConstantAs(value.getDefiningOp(), &attr))
    return std::nullopt;
  return attr;
}

/// `collect` of the constant `value`, or no list.
template <typename AttrT, typename Collect>
auto readConstant(Value value, Collect collect)
    -> std::optional<decltype(collect(std::declval<AttrT>()))> {
  std::optional<AttrT> attr = constantAttrOf<AttrT>(value);
  if (!attr)
    return std::nullopt;
  return collect(*attr);
}

template <typename T>
SmallVector<T, 12> collectConvertedFloats(DenseFPElementsAttr attr,
                                          const llvm::fltSemantics &semantics) {
  SmallVector<T, 12> values;
  for (APFloat element : attr.getValues<APFloat>()) {
    bool losesInfo = false;
    element.convert(semantics, APFloat::rmNearestTiesToEven, &losesInfo);
    if constexpr (std::is_same_v<T, float>)
      values.push_back(element.convertToFloat());
    else
      values.push_back(element.convertToDouble());
  }
  return values;
}

} // namespace

//===----------------------------------------------------------------------===//
// Matchers
//===----------------------------------------------------------------------===//

bool mlir::tarsel::isDefinedByConstantLikeOp(Value value) {
  Operation *op = value.getDefiningOp();
  return op && op->hasTrait<OpTrait::ConstantLike>();
}

bool mlir::tarsel::matchDenseElementsConstant(Operation *op,
                                              DenseElementsAttr *out) {
  return matchConstantAs(op, out);
}

bool mlir::tarsel::matchDenseIntElementsConstant(Operation *op,
                                                 DenseIntElementsAttr *out) {
  return matchConstantAs(op, out);
}

bool mlir::tarsel::matchDenseFPElementsConstant(Operation *op,
                                                DenseFPElementsAttr *out) {
  return matchConstantAs(op, out);
}

bool mlir::tarsel::isStaticTensorType(Type type) {
  auto tensor = dyn_cast<RankedTensorType>(type);
  return tensor && tensor.hasStaticShape();
}

int64_t mlir::tarsel::countDynamicDims(ShapedType type) {
  if (!type || !type.hasRank())
    return 0;
  return llvm::count_if(type.getShape(), ShapedType::isDynamic);
}

//===----------------------------------------------------------------------===//
// Element lists
//===----------------------------------------------------------------------===//

SmallVector<int32_t, 12>
mlir::tarsel::getInt32ElementValues(DenseIntElementsAttr attr) {
  return collectLowBits<int32_t>(attr);
}

SmallVector<int32_t, 12>
mlir::tarsel::collectInt32ElementValues(DenseIntElementsAttr attr) {
  return getInt32ElementValues(attr);
}

SmallVector<int16_t, 12>
mlir::tarsel::collectInt16ElementValues(DenseIntElementsAttr attr) {
  return collectLowBits<int16_t>(attr);
}

SmallVector<float, 12>
mlir::tarsel::collectFloatElementValues(DenseFPElementsAttr attr) {
  return collectConvertedFloats<float>(attr, APFloat::IEEEsingle());
}

SmallVector<double, 12>
mlir::tarsel::collectDoubleElementValues(DenseFPElementsAttr attr) {
  return collectConvertedFloats<double>(attr, APFloat::IEEEdouble());
}

std::optional<SmallVector<int32_t, 12>>
mlir::tarsel::getConstantIntValues(Value value) {
  return readConstant<DenseIntElementsAttr>(value, getInt32ElementValues);
}

std::optional<SmallVector<int32_t, 12>>
mlir::tarsel::getConstantIntegerValues(Value value) {
  return getConstantIntValues(value);
}

std::optional<SmallVector<int16_t, 12>>
mlir::tarsel::getConstantInt16Values(Value value) {
  return readConstant<DenseIntElementsAttr>(value, collectInt16ElementValues);
}

std::optional<SmallVector<float, 12>>
mlir::tarsel::getConstantFloatValues(Value value) {
  return readConstant<DenseFPElementsAttr>(value, collectFloatElementValues);
}

std::optional<SmallVector<double, 12>>
mlir::tarsel::getConstantDoubleValues(Value value) {
  return readConstant<DenseFPElementsAttr>(value, collectDoubleElementValues);
}

std::optional<SmallVector<int64_t, 12>>
mlir::tarsel::getConstantInt64Values(Value value) {
  std::optional<DenseIntElementsAttr> attr =
      constantAttrOf<DenseIntElementsAttr>(value);
  if (!attr)
    return std::nullopt;
  auto integer = dyn_cast<IntegerType>(attr->getElementType());
  bool zeroExtend =
      integer && (integer.isUnsigned() || integer.isSignlessInteger(1));
  SmallVector<int64_t, 12> values;
  for (const APInt &element : attr->getValues<APInt>()) {
    if (zeroExtend ? element.getActiveBits() > 63
                   : element.getSignificantBits() > 64)
      return std::nullopt;
    values.push_back(zeroExtend ? static_cast<int64_t>(element.getZExtValue())
                                : element.getSExtValue());
  }
  return values;
}

bool mlir::tarsel::matchConstantIntValues(Value value,
                                          ArrayRef<int32_t> expected) {
  std::optional<DenseIntElementsAttr> attr =
      constantAttrOf<DenseIntElementsAttr>(value);
  if (!attr || !isa<IntegerType>(attr->getElementType()) ||
      attr->getNumElements() != static_cast<int64_t>(expected.size()))
    return false;
  return llvm::all_of(
      llvm::zip_equal(attr->getValues<APInt>(), expected), [](auto pair) {
        const auto &[element, wanted] = pair;
        return element ==
               APInt(32, static_cast<uint32_t>(wanted), /*isSigned=*/true)
                   .sextOrTrunc(element.getBitWidth());
      });
}

//===----------------------------------------------------------------------===//
// Constant builders
//===----------------------------------------------------------------------===//

ConstantOp mlir::tarsel::makeConstantOpAtImplicitLoc(
    ImplicitLocOpBuilder &builder, TypedAttr value) {
  return op_creation::createCheckedHere<ConstantOp>(builder, value);
}

Value mlir::tarsel::makeUInt32VectorConstant(ImplicitLocOpBuilder &builder,
                                             const uint32_t *values, size_t n) {
  auto type = RankedTensorType::get(
      {static_cast<int64_t>(n)},
      IntegerType::get(builder.getContext(), 32, IntegerType::Unsigned));
  return makeConstantOpAtImplicitLoc(
      builder,
      cast<TypedAttr>(DenseElementsAttr::get(type, ArrayRef<uint32_t>(values, n))));
}
