//===- ConstantReaders.h - constant operands as number lists ----*- C++ -*-===//
//
// Readers of constant operands: a value produced by an op with MLIR's
// `ConstantLike` trait whose folded value is a dense elements attribute. The
// op semantics read axes, sizes and bounds through them; each reader gives no
// list when the value is not such a constant. Beside them, the few
// predicates on constants and the small constant builders that the semantics
// share.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSEL_CONSTANTREADERS_H
#define TARSEL_COMPILER_DIALECTS_TARSEL_CONSTANTREADERS_H

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/BuiltinTypeInterfaces.h"
#include "mlir/IR/ImplicitLocOpBuilder.h"
#include "mlir/IR/Operation.h"
#include "mlir/IR/Value.h"
#include "llvm/ADT/SmallVector.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace mlir::tarsel {

class ConstantOp;

//===----------------------------------------------------------------------===//
// Matchers
//===----------------------------------------------------------------------===//

/// True when `value` is the result of an op with the `ConstantLike` trait.
bool isDefinedByConstantLikeOp(Value value);

/// True when `op` is constant-like and folds to a dense elements attribute,
/// which is then stored through `out` when given.
bool matchDenseElementsConstant(Operation *op, DenseElementsAttr *out = nullptr);

/// As `matchDenseElementsConstant`, for integer or index elements.
bool matchDenseIntElementsConstant(Operation *op,
                                   DenseIntElementsAttr *out = nullptr);

/// As `matchDenseElementsConstant`, for floating-point elements.
bool matchDenseFPElementsConstant(Operation *op,
                                  DenseFPElementsAttr *out = nullptr);

/// True for a ranked tensor type without dynamic sizes.
bool isStaticTensorType(Type type);

/// The number of dynamic sizes of `type`; 0 for an unranked type.
int64_t countDynamicDims(ShapedType type);

//===----------------------------------------------------------------------===//
// Element lists
//===----------------------------------------------------------------------===//

/// Each element's bit pattern zero-extended to 64 bits, keeping its low 32
/// bits; an element that needs more than 64 bits reads as -1. So an 8-bit -1
/// reads as 255 and a 64-bit 2^32 + 5 as 5.
SmallVector<int32_t, 12> getInt32ElementValues(DenseIntElementsAttr attr);
/// The same list (the name the broadcast helpers use).
SmallVector<int32_t, 12> collectInt32ElementValues(DenseIntElementsAttr attr);

/// As `getInt32ElementValues`, keeping the low 16 bits.
SmallVector<int16_t, 12> collectInt16ElementValues(DenseIntElementsAttr attr);

/// Each element converted to single (double) precision, ties to even.
SmallVector<float, 12> collectFloatElementValues(DenseFPElementsAttr attr);
SmallVector<double, 12> collectDoubleElementValues(DenseFPElementsAttr attr);

/// The elements of an integer constant `value` read by `getInt32ElementValues`.
std::optional<SmallVector<int32_t, 12>> getConstantIntValues(Value value);
/// The same list (the name the broadcast helpers use).
std::optional<SmallVector<int32_t, 12>> getConstantIntegerValues(Value value);
std::optional<SmallVector<int16_t, 12>> getConstantInt16Values(Value value);
std::optional<SmallVector<float, 12>> getConstantFloatValues(Value value);
std::optional<SmallVector<double, 12>> getConstantDoubleValues(Value value);

/// The elements of an integer constant `value` by their value: sign-extended
/// for signed and signless element types, zero-extended for unsigned ones
/// and for the 1-bit Boolean. No list when an element does not fit in 64
/// bits. Axes, sizes and shape vectors are read this way, so that an si16
/// -1 stays -1.
std::optional<SmallVector<int64_t, 12>> getConstantInt64Values(Value value);

/// True when `value` is a constant of integer elements holding exactly
/// `expected`, each compared at the element's own width (the expected value
/// sign-extended or truncated to it).
bool matchConstantIntValues(Value value, ArrayRef<int32_t> expected);

//===----------------------------------------------------------------------===//
// Constant builders
//===----------------------------------------------------------------------===//

/// A `tarsel.constant` holding `value` at the builder's location.
ConstantOp makeConstantOpAtImplicitLoc(ImplicitLocOpBuilder &builder,
                                       TypedAttr value);

/// A `tarsel.constant` of type tensor<n x ui32> holding `values[0..n)`.
Value makeUInt32VectorConstant(ImplicitLocOpBuilder &builder,
                               const uint32_t *values, size_t n);

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_DIALECTS_TARSEL_CONSTANTREADERS_H
