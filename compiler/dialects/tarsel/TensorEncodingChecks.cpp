//===- TensorEncodingChecks.cpp - layout, sparse and type checks ----------===//

#include "compiler/dialects/tarsel/TensorEncodingChecks.h"

#include "compiler/dialects/tarsel/TarselDialectBase.h"

#include "mlir/IR/Diagnostics.h"
#include "llvm/ADT/STLExtras.h"

#include <numeric>

using namespace mlir;
using namespace mlir::tarsel;

namespace {

/// Reports the broken rule of an encoding. With an op, at an unknown
/// location: the encoding describes the type, which may come from anywhere.
/// Without one, nowhere: the check is silent.
LogicalResult reportBrokenRule(MLIRContext *context, Operation *op,
                               const Twine &message) {
  if (op)
    return emitError(UnknownLoc::get(context)) << message;
  return failure();
}

} // namespace

TensorEncodingAttr mlir::tarsel::getLayoutEncoding(Type type) {
  auto tensor = dyn_cast_or_null<RankedTensorType>(type);
  if (!tensor)
    return {};
  Attribute encoding = tensor.getEncoding();
  if (auto layout = dyn_cast_or_null<TensorEncodingAttr>(encoding))
    return layout;
  if (isa_and_nonnull<TarselSparseTensorEncodingAttr>(encoding))
    return {};
  llvm::SmallVector<int32_t> identity(tensor.getRank());
  std::iota(identity.begin(), identity.end(), 0);
  return TensorEncodingAttr::get(tensor.getContext(), identity);
}

TarselSparseTensorEncodingAttr mlir::tarsel::getSparseEncoding(Type type) {
  auto tensor = dyn_cast_or_null<RankedTensorType>(type);
  if (!tensor)
    return {};
  return dyn_cast_or_null<TarselSparseTensorEncodingAttr>(tensor.getEncoding());
}

bool mlir::tarsel::verifyContiguousTensorEncoding(Type type, Operation *op) {
  TensorEncodingAttr layout = getLayoutEncoding(type);
  if (!layout)
    return false;
  auto tensor = cast<RankedTensorType>(type);
  if (failed(checkLayoutOrder(layout.getDimsOrdering(), tensor.getRank(),
                              [&](const Twine &message) {
                                return reportBrokenRule(tensor.getContext(), op,
                                                        message);
                              })))
    return false;
  for (auto [position, dim] : llvm::enumerate(layout.getDimsOrdering())) {
    if (static_cast<size_t>(dim) != position) {
      if (op)
        op->emitError("only contiguous layout is supported");
      return false;
    }
  }
  return true;
}

bool mlir::tarsel::verifySparseTensorEncoding(Type type, Operation *op) {
  TarselSparseTensorEncodingAttr sparse = getSparseEncoding(type);
  if (!sparse)
    return false;
  if (succeeded(checkSparseEncoding(
          sparse.getCompressionScheme(), sparse.getPosWidth(),
          sparse.getCrdWidth(), sparse.getBlockSize(),
          [&](const Twine &message) {
            return reportBrokenRule(type.getContext(), op, message);
          })))
    return true;
  if (op)
    op->emitError("Invalid compression scheme specified");
  return false;
}

bool mlir::tarsel::isGLYBufferBackedTensor(Type type) {
  auto tensor = dyn_cast_or_null<RankedTensorType>(type);
  if (!tensor)
    return false;
  auto backing = dyn_cast_or_null<StorageBackingAttrInterface>(tensor.getEncoding());
  return backing && backing.isGLYBufferBacked();
}

AffineMapAttr mlir::tarsel::getAffineMapEncoding(Type type) {
  auto tensor = dyn_cast<RankedTensorType>(type);
  if (!tensor)
    return {};
  return dyn_cast_or_null<AffineMapAttr>(tensor.getEncoding());
}

bool mlir::tarsel::typesCompatible(Type expected, Type actual) {
  if (expected == actual)
    return true;
  auto lhs = dyn_cast<RankedTensorType>(expected);
  auto rhs = dyn_cast<RankedTensorType>(actual);
  if (!lhs || !rhs)
    return false;
  bool lhsAffine = static_cast<bool>(getAffineMapEncoding(lhs));
  bool rhsAffine = static_cast<bool>(getAffineMapEncoding(rhs));
  return lhsAffine != rhsAffine &&
         lhs.getElementType() == rhs.getElementType() &&
         lhs.getShape() == rhs.getShape();
}

bool mlir::tarsel::typeListsCompatible(TypeRange expected, TypeRange actual) {
  if (expected.size() != actual.size())
    return false;
  return llvm::all_of(llvm::zip_equal(expected, actual), [](auto pair) {
    return typesCompatible(std::get<0>(pair), std::get<1>(pair));
  });
}

bool mlir::tarsel::isSparseBitmaskTensor(Type type, Operation *op) {
  return verifySparseTensorEncoding(type, op) &&
         getSparseEncoding(type).getCompressionScheme() ==
             CompressionScheme::bitmask;
}

bool mlir::tarsel::isTarselTensor(Type type, Operation *op) {
  return isa<TensorType>(type) && verifyContiguousTensorEncoding(type, op) &&
         !verifySparseTensorEncoding(type, op);
}

bool mlir::tarsel::reportTarselTensorChecks(Type type, Operation *op) {
  (void)isTarselTensor(type, op);
  return false;
}
