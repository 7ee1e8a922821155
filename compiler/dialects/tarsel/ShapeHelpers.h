//===- ShapeHelpers.h - shape rules and small constants ---------*- C++ -*-===//
//
// The broadcast rule of two shapes that every op, inference rule and
// decomposition of the dialect uses, the shape text of messages, the shape
// vectors that shape ops carry, and the small constants and element-type
// rules that the decompositions share.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSEL_SHAPEHELPERS_H
#define TARSEL_COMPILER_DIALECTS_TARSEL_SHAPEHELPERS_H

#include "mlir/IR/ImplicitLocOpBuilder.h"
#include "mlir/IR/Value.h"
#include "llvm/ADT/SmallVector.h"

#include <cstdint>
#include <optional>
#include <string>

namespace mlir::tarsel {

/// The broadcast of shapes `lhs` and `rhs`: aligned at their last
/// dimensions, equal extents or 1 against any (1 against 0 gives 0); a
/// dynamic extent gives way to a static one above 1 and is kept against 0 or
/// 1. Failure when two static extents differ and neither is 1.
FailureOr<SmallVector<int64_t>> computeBroadcastedShape(ArrayRef<int64_t> lhs,
                                                        ArrayRef<int64_t> rhs);

/// The shape that coordinates `indices` select from `input`: the indices'
/// shape without its innermost size K, then the input's sizes from K on.
/// `indices` must have rank 1 or more and a K from 0 to the input's rank.
SmallVector<int64_t> gatheredShape(ArrayRef<int64_t> input,
                                   ArrayRef<int64_t> indices);

/// The extents in decimal joined by `separator` ("2x3x1"); a dynamic extent
/// is written as its sentinel value.
std::string formatShape(ArrayRef<int64_t> shape, StringRef separator = "x");

/// A `tarsel.constant` of type tensor<N x si32> holding `values`.
Value makeI32VectorConstant(ImplicitLocOpBuilder &builder,
                            ArrayRef<int32_t> values);

/// As `makeI32VectorConstant`, of type tensor<si32> for a single value.
Value makeI32Constant(ImplicitLocOpBuilder &builder, ArrayRef<int32_t> values);

/// A `tarsel.constant` of i1 elements, of type tensor<i1> for a single value
/// and tensor<N x i1> otherwise.
Value makeBoolConstant(ImplicitLocOpBuilder &builder, ArrayRef<bool> values);

/// A rank-0 `tarsel.constant` of `elementType` holding its highest value:
/// the largest finite float, all ones unsigned, the largest signed integer.
/// Null for element types that are neither float nor integer.
Value makeHighestValueConstant(ImplicitLocOpBuilder &builder, Type elementType);

/// As `makeHighestValueConstant`, with the lowest value: the negated largest
/// finite float, 0 unsigned, the smallest signed integer.
Value makeLowestValueConstant(ImplicitLocOpBuilder &builder, Type elementType);

/// The type sums of `elementType` accumulate in: ui64 for unsigned
/// integers, si64 for signed ones, f64 for floats; any other type unchanged.
Type getAccumulationElementType(Type elementType);

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_DIALECTS_TARSEL_SHAPEHELPERS_H
