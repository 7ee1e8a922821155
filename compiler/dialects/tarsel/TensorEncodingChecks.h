//===- TensorEncodingChecks.h - layout, sparse and type checks --*- C++ -*-===//
//
// The encodings of the dialect's tensors, the checks of them that the
// dialect's type constraints run, and the compatibility rule between declared
// and inferred result types.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSEL_TENSORENCODINGCHECKS_H
#define TARSEL_COMPILER_DIALECTS_TARSEL_TENSORENCODINGCHECKS_H

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/Operation.h"
#include "mlir/IR/TypeRange.h"
#include "mlir/IR/Types.h"
#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/ADT/Twine.h"

#include <cstdint>

namespace mlir::tarsel {

class TensorEncodingAttr;
class TarselSparseTensorEncodingAttr;
enum class CompressionScheme : uint32_t;

/// Receives the message of the first broken rule of an encoding and gives
/// the result of the check (a failure).
using EncodingRuleReport = llvm::function_ref<LogicalResult(const llvm::Twine &)>;

/// The rules of a dense layout's dimension order for a tensor of `rank`: as
/// many entries as dimensions, forming a permutation. The one place these
/// rules are written: the attribute's verifier and the silent checks below
/// both call it. Success, or the result of `broken` for the first broken rule.
LogicalResult checkLayoutOrder(ArrayRef<int32_t> order, size_t rank,
                               EncodingRuleReport broken);

/// The rules of a sparse encoding's parameters (widths, block size per
/// scheme), written once like `checkLayoutOrder`.
LogicalResult checkSparseEncoding(CompressionScheme compressionScheme,
                                  uint32_t posWidth, uint32_t crdWidth,
                                  ArrayRef<uint64_t> blockSize,
                                  EncodingRuleReport broken);

/// The dense layout of a ranked tensor type: its `TensorEncodingAttr` when it
/// carries one; null when it carries a sparse encoding; otherwise (no
/// encoding, or one of another kind) the identity order 0 .. rank-1. Null for
/// a null type and any type that is not a ranked tensor.
TensorEncodingAttr getLayoutEncoding(Type type);

/// The sparse encoding of a ranked tensor type, or null (also for a null type
/// and any type that is not a ranked tensor).
TarselSparseTensorEncodingAttr getSparseEncoding(Type type);

/// True when `type` is a ranked tensor whose layout (`getLayoutEncoding`) is
/// valid for its shape and is the identity order. With an `op`, the layout's
/// own errors are reported at an unknown location and a non-identity order
/// reports "only contiguous layout is supported" at `op`; without one nothing
/// is reported. Unranked and sparse-encoded tensors and non-tensor types give
/// false without a report.
bool verifyContiguousTensorEncoding(Type type, Operation *op);

/// True when `type` is a ranked tensor carrying a valid
/// `TarselSparseTensorEncodingAttr`. With an `op`, an invalid one reports its
/// own error at an unknown location, then "Invalid compression scheme
/// specified" at `op`; without one nothing is reported. Without a sparse
/// encoding the answer is false, silently.
bool verifySparseTensorEncoding(Type type, Operation *op);

/// True when `type` is a ranked tensor carrying a valid sparse encoding
/// (`verifySparseTensorEncoding`, reporting on `op` as it does) of the bitmask
/// scheme.
bool isSparseBitmaskTensor(Type type, Operation *op);

/// True when `type` is a ranked tensor whose encoding asks for GPU-buffer
/// backing (a `StorageBackingAttrInterface` encoding that says so, as the
/// hardware-constraint dialect's `hw_constraints` with `GLYBuffer` backing).
bool isGLYBufferBackedTensor(Type type);

/// The encoding of a ranked tensor type when it is an affine-map attribute;
/// null otherwise.
AffineMapAttr getAffineMapEncoding(Type type);

/// True when `expected` and `actual` are the same type, or two ranked tensors
/// of equal shape (a dynamic extent equals only a dynamic one) and element
/// type of which exactly one carries an affine-map encoding.
bool typesCompatible(Type expected, Type actual);

/// True when both lists have the same length and are compatible pairwise.
bool typeListsCompatible(TypeRange expected, TypeRange actual);

/// The dialect's tensor predicate behind every "Tarsel Tensor" constraint:
/// a tensor type with a contiguous layout and no sparse encoding. The
/// element type is left to the constraint. With an `op`, the layout and
/// encoding checks report on it as above; with a null `op` the predicate is
/// silent (the form a constraint uses when it is one choice of several).
bool isTarselTensor(Type type, Operation *op);

/// The reports of `isTarselTensor(type, op)` without its answer: always false.
/// A constraint of several choices calls it once every choice has failed, so
/// that the layout is reported only when it decides the outcome.
bool reportTarselTensorChecks(Type type, Operation *op);

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_DIALECTS_TARSEL_TENSORENCODINGCHECKS_H
