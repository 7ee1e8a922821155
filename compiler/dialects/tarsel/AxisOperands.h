//===- AxisOperands.h - axes given as tensor operands ------------*- C++ -*-===//
//
// Ops that reduce, sort, scan or scatter along axes take the axes as tensor
// operands, read only when a constant produces them. These are the readings
// and the rules built on them that several op families share: the result
// type of a reduction that keeps its reduced dimensions, the result type of
// an index reduction, and the canonicalization that makes negative constant
// axes non-negative.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSEL_AXISOPERANDS_H
#define TARSEL_COMPILER_DIALECTS_TARSEL_AXISOPERANDS_H

#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/Location.h"
#include "mlir/IR/PatternMatch.h"
#include "mlir/IR/Value.h"
#include "mlir/IR/ValueRange.h"
#include "llvm/ADT/SmallVector.h"

#include <cstdint>
#include <optional>

namespace mlir::tarsel {

/// `axis` counted from the end when negative: axis + rank.
inline int64_t normalizeAxis(int64_t axis, int64_t rank) {
  return axis < 0 ? axis + rank : axis;
}

/// Operand 0 of `operands` as a ranked tensor; failure, reporting "input
/// must be a ranked tensor" at `location` when given, when there is no
/// operand or it is not one.
FailureOr<RankedTensorType> getRankedInput(std::optional<Location> location,
                                           ValueRange operands);

/// The elements of `value`, when a constant-like op produces it and folds to
/// dense integers: each element sign-extended (an unsigned 32-bit all-ones
/// reads as -1). No list when `value` is not such a constant or an element
/// needs more than 64 bits.
std::optional<SmallVector<int64_t, 12>> getConstantSignedValues(Value value);

/// As `getConstantSignedValues`, each value then taken as a 32-bit signed
/// integer: the reading of axes lists.
std::optional<SmallVector<int32_t, 12>> getConstantAxisValues(Value value);

/// The result of a reduction of operand 0 (a ranked tensor) over the axes of
/// operand 1, keeping the reduced dimensions: with constant axes the input's
/// shape with extent 1 at each named dimension (negative axes count from the
/// end; repeated axes count once; axes naming no dimension change nothing),
/// otherwise the input's rank with every extent dynamic. The input's element
/// type, no encoding. Fails on an input that is not a ranked tensor, reporting
/// "input must be a ranked tensor" at `location` when given.
LogicalResult inferReductionResultType(std::optional<Location> location,
                                       ValueRange operands,
                                       SmallVectorImpl<Type> &inferred);

/// `inferReductionResultType` after the count check: exactly `count`
/// operands, else "expected exactly <count> operands".
LogicalResult inferReductionReturnTypes(std::optional<Location> location,
                                        ValueRange operands, unsigned count,
                                        SmallVectorImpl<Type> &inferred);

/// The result of an index reduction (argmax, reduce_index) of operand 0 (a
/// ranked tensor) along the scalar axis of operand 1: ui32 elements, the
/// input's shape with extent 1 at a constant axis, or every extent dynamic
/// for a computed one. Exactly `count` operands, else "expected exactly
/// <count> operands". A constant axis outside -rank .. rank-1 names no
/// dimension and fails ("axis <a> is out of range for an input of rank <r>"),
/// as does a constant holding no value.
LogicalResult inferIndexReductionResultType(std::optional<Location> location,
                                            ValueRange operands, unsigned count,
                                            SmallVectorImpl<Type> &inferred);

/// When operand `index` of `op` is the result of a `tarsel.constant` holding
/// a negative axis, replaces it in place (announced to `rewriter`) by a new
/// `tarsel.constant` of the same type in which each negative axis a is
/// a + rank of `inputType`, and erases the old constant when nothing else
/// uses it. Fails, changing nothing, when there is nothing to rewrite.
LogicalResult canonicalizeNegativeReductionAxes(Operation *op, Type inputType,
                                                unsigned index,
                                                PatternRewriter &rewriter);

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_DIALECTS_TARSEL_AXISOPERANDS_H
