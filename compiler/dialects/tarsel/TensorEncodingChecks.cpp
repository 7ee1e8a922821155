//===- TensorEncodingChecks.cpp - layout, sparse and type checks ----------===//

#include "compiler/dialects/tarsel/TensorEncodingChecks.h"

#include "compiler/dialects/tarsel/TarselDialect.h"

#include "mlir/IR/Diagnostics.h"
#include "llvm/ADT/STLExtras.h"

#include <numeric>

using namespace mlir;
using namespace mlir::tarsel;

namespace {

/// Diagnostics of the encodings' own verifiers carry no source position:
/// they describe the type, which may come from anywhere.
auto errorAtUnknownLocation(MLIRContext *context) {
  return [context] { return emitError(UnknownLoc::get(context)); };
}

TarselSparseTensorEncodingAttr getSparseEncoding(RankedTensorType type) {
  return dyn_cast_or_null<TarselSparseTensorEncodingAttr>(type.getEncoding());
}

} // namespace

bool mlir::tarsel::verifyContiguousTensorEncoding(Type type, Operation *op) {
  auto tensor = dyn_cast<RankedTensorType>(type);
  if (!tensor || getSparseEncoding(tensor))
    return false;
  MLIRContext *context = tensor.getContext();
  auto layout = dyn_cast_or_null<TensorEncodingAttr>(tensor.getEncoding());
  if (!layout) {
    llvm::SmallVector<int32_t> identity(tensor.getRank());
    std::iota(identity.begin(), identity.end(), 0);
    layout = TensorEncodingAttr::get(context, identity);
  }
  if (failed(layout.verifyEncoding(tensor.getShape(), tensor.getElementType(),
                                   errorAtUnknownLocation(context))))
    return false;
  for (auto [position, dim] : llvm::enumerate(layout.getDimsOrdering())) {
    if (static_cast<size_t>(dim) != position) {
      op->emitError("only contiguous layout is supported");
      return false;
    }
  }
  return true;
}

bool mlir::tarsel::verifySparseTensorEncoding(Type type, Operation *op) {
  auto tensor = dyn_cast<RankedTensorType>(type);
  if (!tensor)
    return false;
  TarselSparseTensorEncodingAttr sparse = getSparseEncoding(tensor);
  if (!sparse)
    return false;
  if (succeeded(TarselSparseTensorEncodingAttr::verify(
          errorAtUnknownLocation(tensor.getContext()),
          sparse.getCompressionScheme(), sparse.getNumNonZero(),
          sparse.getPosWidth(), sparse.getCrdWidth(), sparse.getBlockSize())))
    return true;
  op->emitError("Invalid compression scheme specified");
  return false;
}

bool mlir::tarsel::isGLYBufferBackedTensor(Type) { return false; }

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

bool mlir::tarsel::isTarselTensor(Type type, Operation *op) {
  return isa<TensorType>(type) && verifyContiguousTensorEncoding(type, op) &&
         !verifySparseTensorEncoding(type, op);
}
