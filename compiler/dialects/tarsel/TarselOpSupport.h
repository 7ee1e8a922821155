//===- TarselOpSupport.h - shared code of the op classes --------*- C++ -*-===//
//
// Result-type inference, refinement and the predicates that the generated op
// classes of several families call. A family's own declarations are in its
// `<Family>Ops.h`.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSEL_TARSELOPSUPPORT_H
#define TARSEL_COMPILER_DIALECTS_TARSEL_TARSELOPSUPPORT_H

#include "compiler/dialects/tarsel/TensorEncodingChecks.h"

#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/Location.h"
#include "mlir/IR/Operation.h"
#include "mlir/IR/PatternMatch.h"
#include "mlir/IR/ValueRange.h"
#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/ADT/SmallVector.h"

#include <optional>

namespace mlir::tarsel {

/// The single-operand rule: the result type is the one operand's type,
/// unchanged. Any other operand count fails, reporting
/// "expected exactly 1 operands" when a location is given.
LogicalResult inferUnaryResultType(std::optional<Location> location,
                                   ValueRange operands,
                                   SmallVectorImpl<Type> &inferred);

/// The same rule for an op of `count` operands: the result type is operand
/// 0's type, unchanged; another count fails, reporting "expected exactly
/// <count> operands" when a location is given.
LogicalResult inferFirstOperandType(std::optional<Location> location,
                                    ValueRange operands, unsigned count,
                                    SmallVectorImpl<Type> &inferred);

/// The checks that begin most inference rules: exactly `count` operands
/// ("expected exactly <count> operands") and operand 0 a ranked tensor
/// ("input must be a ranked tensor"); reported at `location` when given.
FailureOr<RankedTensorType> inferenceInputType(std::optional<Location> location,
                                               ValueRange operands,
                                               unsigned count);

/// Operand `index` as a ranked tensor; otherwise fails, reporting "<name>
/// must be a ranked tensor" at `location` when given.
FailureOr<RankedTensorType> rankedOperandType(std::optional<Location> location,
                                              ValueRange operands,
                                              unsigned index, StringRef name);

/// The dialect's refinement: runs `infer` into a fresh list and fails when it
/// fails; otherwise keeps `returnTypes` when they are compatible with the
/// inferred types (`typeListsCompatible`) and replaces them when not.
LogicalResult refineWithInferredTypes(
    SmallVectorImpl<Type> &returnTypes,
    llvm::function_ref<LogicalResult(SmallVectorImpl<Type> &)> infer);

/// `refineWithInferredTypes`, reporting "fails to infer the type of <opWord>
/// op" at `location` (when given) after the inference's own report when the
/// inference fails.
LogicalResult refineWithInferredTypesOrReport(
    std::optional<Location> location, StringRef opWord,
    SmallVectorImpl<Type> &returnTypes,
    llvm::function_ref<LogicalResult(SmallVectorImpl<Type> &)> infer);

/// True when result `resultIndex` and operand `operandIndex` of `op` are
/// ranked shaped types of the same rank.
bool resultRankMatchesOperand(Operation *op, unsigned resultIndex,
                              unsigned operandIndex);

/// True when result `resultIndex` and operand `operandIndex` of `op` are
/// ranked tensors of one rank whose extents agree position by position, a
/// dynamic extent on either side matching any extent.
bool resultShapeMatchesOperand(Operation *op, unsigned resultIndex,
                               unsigned operandIndex);

/// True when the ranked shaped operands among `indices` all have the same
/// dimension list (a dynamic extent equals only a dynamic one); operands of
/// other types are left out.
bool operandsHaveSameShape(Operation *op, ArrayRef<unsigned> indices);

/// As `operandsHaveSameShape`, leaving out the operands whose shape has a
/// dynamic extent as well: only fully static shapes are compared.
bool staticOperandsHaveSameShape(Operation *op, ArrayRef<unsigned> indices);

/// True when the element type of operand `operandIndex` is the component
/// type of the complex element type of result `resultIndex`.
bool resultComponentMatchesOperand(Operation *op, unsigned resultIndex,
                                   unsigned operandIndex);

/// The same-shape rule of the plain two-operand ops: at each position of
/// `lhs`'s shape its extent, or `rhs`'s where `lhs`'s is dynamic; the element
/// type `elementType`, or `lhs`'s when null; no encoding. An unranked `lhs`
/// gives an unranked result, and an `rhs` of another rank is not read.
void inferSameShapeBinaryResultType(ValueRange operands,
                                    SmallVectorImpl<Type> &inferred,
                                    Type elementType = {});

/// The broadcast rule of the implicitly broadcasting ops: the broadcast of
/// the two shapes with `elementType` (or `lhs`'s), unranked when either
/// operand is. Fails, reporting "Expected inputs to have broadcastable
/// shapes." when a location is given, when the shapes do not broadcast.
LogicalResult inferBroadcastBinaryResultType(std::optional<Location> location,
                                             ValueRange operands,
                                             SmallVectorImpl<Type> &inferred,
                                             Type elementType = {});

/// The `inferReturnTypes` of the two-operand elementwise ops: exactly two
/// operands ("expected exactly 2 operands"), then the broadcast or the
/// same-shape rule.
LogicalResult inferBinaryResultType(std::optional<Location> location,
                                    ValueRange operands,
                                    SmallVectorImpl<Type> &inferred,
                                    bool broadcast, Type elementType = {});

/// The result of a batch matmul of `x` and `y`: batch extents that agree
/// (or, with `broadcast`, broadcast), then M and N.
LogicalResult inferBatchMatmulResultType(std::optional<Location> location,
                                         ValueRange operands,
                                         SmallVectorImpl<Type> &inferred,
                                         bool broadcast);

/// The result of a select: `a`'s type, or with `broadcast` the broadcast of
/// the three shapes with `a`'s element type.
LogicalResult inferWhereResultType(std::optional<Location> location,
                                   ValueRange operands,
                                   SmallVectorImpl<Type> &inferred,
                                   bool broadcast);

/// True unless two ranked operands of a batch matmul disagree: ranks below
/// 2, inner extents that differ, or batch extents that differ (that do not
/// broadcast, with `broadcast`).
bool batchMatmulOperandsAgree(Operation *op, bool broadcast);

/// The checks of an op that reads or writes `input` along the constant
/// `axis` at positions `indices` holds (a gather or scatter along an axis).
/// Unranked types pass. A rank-0 input fails ("input rank must be >= 1, but
/// got 0"); with `sameRank` the ranks must agree. When both shapes are
/// static and `axis` is a constant, its first value must lie in [-R, R)
/// ("Invalid axis ...") and every other dimension of the two shapes must
/// agree ("Input shape[i] is ...").
LogicalResult verifyAlongAxisOperands(Operation *op, Value input,
                                      Value indices, Value axis, bool sameRank);

/// Fails with "operation is not defined for boolean inputs" when `lhs` has
/// i1 elements.
LogicalResult verifyNotBooleanInputs(Operation *op);

/// Canonicalization patterns that several ops share (the cleanup of
/// transposes, reshapes and casts). The ops these patterns rewrite are not
/// part of the dialect yet, so nothing is added for now.
void populateCommonCanonicalizationPatterns(RewritePatternSet &patterns,
                                            MLIRContext *context);

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_DIALECTS_TARSEL_TARSELOPSUPPORT_H
