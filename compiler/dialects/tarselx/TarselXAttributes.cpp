//===- TarselXAttributes.cpp - storage constraint encodings ---------------===//
//
// The `hw_constraints` encoding's rules (verifyEncoding) and storage layout
// (getSizeAndStrides), the `image_constraints` attribute and the dimension
// lists they are written with. Sizes are computed with checked arithmetic:
// a crafted type whose size does not fit a signed 64-bit integer is refused
// rather than wrapped into a small or negative size.
//
//===----------------------------------------------------------------------===//

#include "compiler/dialects/tarselx/TarselXDialect.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinTypes.h"
#include "llvm/ADT/TypeSwitch.h"
#include "llvm/Support/CheckedArithmetic.h"

using namespace mlir;
using namespace mlir::QUIB::Compiler::TarselX;

namespace mlir::QUIB::Compiler::TarselX {

FailureOr<llvm::SmallVector<int64_t>> parseDimList(AsmParser &parser) {
  llvm::SmallVector<int64_t> dims;
  if (failed(parser.parseDimensionList(dims, /*allowDynamic=*/true, /*withTrailingX=*/false)))
    return failure();
  return dims;
}

void printDimList(AsmPrinter &printer, llvm::ArrayRef<int64_t> dims) {
  printer.printDimensionList(dims);
}

/// The base encoding: a full `#tarsel...` attribute, or the short form of a
/// `tarsel.tensor_encoding` (its body only). The model dialect is loaded
/// first so that the short form can be built.
static ParseResult parseBaseEncoding(AsmParser &parser, tarsel::TensorEncodingAttr &encoding) {
  parser.getContext()->getOrLoadDialect<tarsel::TarselDialect>();
  if (succeeded(parser.parseCustomAttributeWithFallback(encoding)))
    return success();
  return parser.emitError(parser.getCurrentLocation(),
                          "failed to parse LMRQX_HardwareConstraints parameter 'baseEncoding' "
                          "which is to be a `::mlir::tarsel::TensorEncodingAttr`");
}

static void printBaseEncoding(AsmPrinter &printer, tarsel::TensorEncodingAttr encoding) {
  printer.printStrippedAttrOrType(encoding);
}

} // namespace mlir::QUIB::Compiler::TarselX

#define GET_ATTRDEF_CLASSES
#include "compiler/dialects/tarselx/TarselXAttrs.cpp.inc"

namespace {

constexpr int64_t kDynamic = ShapedType::kDynamic;

/// The smallest multiple of `alignment` (positive) not below `value`
/// (non-negative); nothing when it does not fit.
std::optional<int64_t> alignUp(int64_t value, int64_t alignment) {
  std::optional<int64_t> bumped = llvm::checkedAdd(value, alignment - 1);
  if (!bumped)
    return std::nullopt;
  return *bumped - *bumped % alignment;
}

} // namespace

LMRQX_HardwareConstraints LMRQX_HardwareConstraints::getDefault(MLIRContext *context,
                                                                int64_t rank) {
  llvm::SmallVector<int64_t> alignments(rank + 1, 1);
  llvm::SmallVector<int64_t> interleave(rank, 1);
  return get(context, alignments, interleave, AllocationTypeEnum::Heap, {});
}

std::optional<llvm::SmallVector<int64_t>>
LMRQX_HardwareConstraints::getSizeAndStrides(llvm::ArrayRef<int64_t> shape) const {
  llvm::ArrayRef<int64_t> alignments = getAlignments();
  llvm::ArrayRef<int64_t> interleave = getInterleave();
  // An encoding that does not fit the shape, or a size that would be divided
  // by a factor or aligned to a value below 1, has no layout.
  if (alignments.size() != shape.size() + 1 || interleave.size() != shape.size())
    return std::nullopt;
  if (llvm::any_of(alignments, [](int64_t a) { return a < 1; }) ||
      llvm::any_of(interleave, [](int64_t f) { return f < 1 && f != kDynamic; }))
    return std::nullopt;

  size_t n = alignments.size();
  llvm::SmallVector<int64_t> result(n, kDynamic);
  // The product of the interleave factors is the innermost stride.
  int64_t product = 1;
  for (int64_t factor : interleave) {
    if (factor == kDynamic)
      return result;
    std::optional<int64_t> next = llvm::checkedMul(product, factor);
    if (!next)
      return std::nullopt;
    product = *next;
  }
  std::optional<int64_t> inner = alignUp(product, alignments[n - 1]);
  if (!inner)
    return std::nullopt;
  result[n - 1] = *inner;
  for (size_t i = n - 1; i-- > 0;) {
    if (ShapedType::isDynamic(shape[i]))
      return result;
    std::optional<int64_t> extent = llvm::checkedMul(shape[i] / interleave[i], result[i + 1]);
    std::optional<int64_t> aligned = extent ? alignUp(*extent, alignments[i]) : std::nullopt;
    if (!aligned)
      return std::nullopt;
    result[i] = *aligned;
  }
  return result;
}

LogicalResult
LMRQX_HardwareConstraints::verifyEncoding(llvm::ArrayRef<int64_t> shape, Type elementType,
                                          llvm::function_ref<InFlightDiagnostic()> emitError) const {
  llvm::ArrayRef<int64_t> alignments = getAlignments();
  llvm::ArrayRef<int64_t> interleave = getInterleave();
  size_t rank = shape.size();
  if (alignments.size() != rank + 1)
    return emitError() << "expected alignments to have (rank + 1) elements";
  if (interleave.size() != rank)
    return emitError() << "expected interleave to have (rank) elements";
  if (llvm::is_contained(alignments, kDynamic))
    return emitError() << "expected alignments to be statically defined";
  for (auto [index, alignment] : llvm::enumerate(alignments)) {
    if (alignment >= 1)
      continue;
    if (index == 0)
      return emitError() << "total size alignment " << alignment << " must be positive";
    return emitError() << "alignment " << alignment << " of dimension " << index - 1
                       << " must be positive";
  }

  bool interleaved = false;
  for (size_t i = 0; i < rank; ++i) {
    int64_t extent = shape[i];
    int64_t factor = interleave[i];
    // A factor below 1 would be divided by; only the dynamic marker may be.
    if (factor < 1 && factor != kDynamic)
      return emitError() << "interleave factor " << factor << " of dimension " << i
                         << " must be positive";
    if (factor != 1) {
      if (ShapedType::isDynamic(extent) != ShapedType::isDynamic(factor))
        return emitError()
               << "dimension shape and dimension interleave factor must both be static or "
                  "both be dynamic";
      if (interleaved)
        return emitError() << "interleave is only supported for a single dimension";
      interleaved = true;
    }
    if (ShapedType::isDynamic(extent))
      continue;
    if (extent < factor)
      return emitError() << "dimension interleave factor " << factor
                         << " must not be greater than dimension shape " << extent;
    if (extent % factor != 0)
      return emitError() << "dimension shape " << extent
                         << " must be a multiple of dimension interleave factor " << factor;
  }

  if (!getSizeAndStrides(shape))
    return emitError() << "storage size of the tensor does not fit a signed 64-bit integer";
  if (tarsel::TensorEncodingAttr base = getBaseEncoding())
    return base.verifyEncoding(shape, elementType, emitError);
  return success();
}

bool LMRQX_HardwareConstraints::isGLYBufferBacked() const {
  return getBacking() == AllocationTypeEnum::GLYBuffer;
}

void TarselXDialect::registerAttributes() {
  addAttributes<
#define GET_ATTRDEF_LIST
#include "compiler/dialects/tarselx/TarselXAttrs.cpp.inc"
      >();
}
