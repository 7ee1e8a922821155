//===- TensorEncodingChecks.h - layout, sparse and type checks --*- C++ -*-===//
//
// Checks of a tensor's encoding that the dialect's type constraints run, and
// the compatibility rule between declared and inferred result types.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSEL_TENSORENCODINGCHECKS_H
#define TARSEL_COMPILER_DIALECTS_TARSEL_TENSORENCODINGCHECKS_H

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/Operation.h"
#include "mlir/IR/TypeRange.h"
#include "mlir/IR/Types.h"

namespace mlir::tarsel {

/// True when `type` is a ranked tensor whose dense layout (its
/// `TensorEncodingAttr`, or the identity order when it carries none or an
/// encoding of another kind) is valid for its shape and is the identity
/// order. The layout's own errors are reported at an unknown location; a
/// non-identity order reports "only contiguous layout is supported" at `op`.
/// Unranked and sparse-encoded tensors and non-tensor types give false
/// without a report.
bool verifyContiguousTensorEncoding(Type type, Operation *op);

/// True when `type` is a ranked tensor carrying a valid
/// `TarselSparseTensorEncodingAttr`. An invalid one reports its own error at
/// an unknown location, then "Invalid compression scheme specified" at `op`,
/// and gives false; without a sparse encoding the answer is false, silently.
bool verifySparseTensorEncoding(Type type, Operation *op);

/// True when `type` is a ranked tensor whose encoding asks for GPU-buffer
/// backing through the hardware-constraint dialect. That dialect does not
/// exist yet, so no tensor carries such an encoding and the answer is false.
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
/// element type is left to the constraint.
bool isTarselTensor(Type type, Operation *op);

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_DIALECTS_TARSEL_TENSORENCODINGCHECKS_H
