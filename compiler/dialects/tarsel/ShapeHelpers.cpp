//===- ShapeHelpers.cpp - shape rules and small constants -----------------===//

#include "compiler/dialects/tarsel/ShapeHelpers.h"

#include "compiler/dialects/tarsel/ConstantReaders.h"
#include "compiler/dialects/tarsel/TarselCreation.h"

#include "mlir/Dialect/Traits.h"
#include "llvm/ADT/StringExtras.h"

using namespace mlir;
using namespace mlir::tarsel;

namespace {

/// A `tarsel.constant` of `values` with element type `elementType`, of rank
/// 0 for a single value when `scalarWhenSingle` is set and of rank 1
/// otherwise.
template <typename T>
Value makeDenseConstant(ImplicitLocOpBuilder &builder, Type elementType,
                        ArrayRef<T> values, bool scalarWhenSingle) {
  SmallVector<int64_t, 1> shape;
  if (!scalarWhenSingle || values.size() != 1)
    shape.push_back(static_cast<int64_t>(values.size()));
  auto type = RankedTensorType::get(shape, elementType);
  return makeConstantOpAtImplicitLoc(
      builder, cast<TypedAttr>(DenseElementsAttr::get(type, values)));
}

Type signedI32(OpBuilder &builder) {
  return IntegerType::get(builder.getContext(), 32, IntegerType::Signed);
}

/// A rank-0 constant of `elementType` holding the value `pick` chooses.
Value makeExtremeConstant(
    ImplicitLocOpBuilder &builder, Type elementType,
    llvm::function_ref<APInt(IntegerType)> pickInteger,
    llvm::function_ref<APFloat(FloatType)> pickFloat) {
  auto type = RankedTensorType::get({}, elementType);
  if (auto integer = dyn_cast<IntegerType>(elementType))
    return makeConstantOpAtImplicitLoc(
        builder, cast<TypedAttr>(DenseElementsAttr::get(type, pickInteger(integer))));
  if (auto floating = dyn_cast<FloatType>(elementType))
    return makeConstantOpAtImplicitLoc(
        builder, cast<TypedAttr>(DenseElementsAttr::get(type, pickFloat(floating))));
  return {};
}

} // namespace

FailureOr<SmallVector<int64_t>>
mlir::tarsel::computeBroadcastedShape(ArrayRef<int64_t> lhs,
                                      ArrayRef<int64_t> rhs) {
  SmallVector<int64_t> result;
  if (!OpTrait::util::getBroadcastedShape(lhs, rhs, result))
    return failure();
  return result;
}

std::string mlir::tarsel::formatShape(ArrayRef<int64_t> shape,
                                      StringRef separator) {
  return llvm::join(llvm::map_range(shape,
                                    [](int64_t extent) {
                                      return std::to_string(extent);
                                    }),
                    separator);
}

SmallVector<int64_t> mlir::tarsel::gatheredShape(ArrayRef<int64_t> input,
                                                 ArrayRef<int64_t> indices) {
  SmallVector<int64_t> shape(indices.drop_back());
  llvm::append_range(shape, input.drop_front(indices.back()));
  return shape;
}

Value mlir::tarsel::makeI32VectorConstant(ImplicitLocOpBuilder &builder,
                                          ArrayRef<int32_t> values) {
  return makeDenseConstant(builder, signedI32(builder), values,
                           /*scalarWhenSingle=*/false);
}

Value mlir::tarsel::makeI32Constant(ImplicitLocOpBuilder &builder,
                                    ArrayRef<int32_t> values) {
  return makeDenseConstant(builder, signedI32(builder), values,
                           /*scalarWhenSingle=*/true);
}

Value mlir::tarsel::makeBoolConstant(ImplicitLocOpBuilder &builder,
                                     ArrayRef<bool> values) {
  return makeDenseConstant(builder, builder.getI1Type(), values,
                           /*scalarWhenSingle=*/true);
}

Value mlir::tarsel::makeHighestValueConstant(ImplicitLocOpBuilder &builder,
                                             Type elementType) {
  return makeExtremeConstant(
      builder, elementType,
      [](IntegerType type) {
        return type.isUnsigned() ? APInt::getMaxValue(type.getWidth())
                                 : APInt::getSignedMaxValue(type.getWidth());
      },
      [](FloatType type) {
        return APFloat::getLargest(type.getFloatSemantics());
      });
}

Value mlir::tarsel::makeLowestValueConstant(ImplicitLocOpBuilder &builder,
                                            Type elementType) {
  return makeExtremeConstant(
      builder, elementType,
      [](IntegerType type) {
        return type.isUnsigned() ? APInt::getZero(type.getWidth())
                                 : APInt::getSignedMinValue(type.getWidth());
      },
      [](FloatType type) {
        // A format without negative numbers has its smallest value lowest.
        const llvm::fltSemantics &semantics = type.getFloatSemantics();
        return APFloat::semanticsHasSignedRepr(semantics)
                   ? APFloat::getLargest(semantics, /*Negative=*/true)
                   : APFloat::getSmallest(semantics);
      });
}

Type mlir::tarsel::getAccumulationElementType(Type elementType) {
  MLIRContext *context = elementType.getContext();
  if (auto integer = dyn_cast<IntegerType>(elementType)) {
    if (integer.isUnsigned())
      return IntegerType::get(context, 64, IntegerType::Unsigned);
    if (integer.isSigned())
      return IntegerType::get(context, 64, IntegerType::Signed);
    return elementType;
  }
  if (isa<FloatType>(elementType))
    return Float64Type::get(context);
  return elementType;
}
