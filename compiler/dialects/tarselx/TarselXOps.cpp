//===- TarselXOps.cpp - copies, views and casts under constraints ---------===//
//
// The ops' shared custom form, the constraint sets' predicates, the storage
// size of a tensor type, the element-type and storage checks, the view's
// fold and the canonicalization that merges repeated copies of one value.
//
//===----------------------------------------------------------------------===//

#include "compiler/dialects/tarselx/TarselXDialect.h"

#include "compiler/dialects/param/ParamDialect.h"

#include "mlir/IR/PatternMatch.h"
#include "llvm/Support/CheckedArithmetic.h"

using namespace mlir;
using namespace mlir::QUIB::Compiler::TarselX;

#define GET_OP_CLASSES
#include "compiler/dialects/tarselx/TarselXOps.cpp.inc"

namespace mlir::QUIB::Compiler::TarselX {

bool isConstrainedTensorType(Type type) {
  auto tensor = dyn_cast<RankedTensorType>(type);
  return tensor && isa_and_present<LMRQX_HardwareConstraints, param::ParamRefAttr>(
                       tensor.getEncoding());
}

bool isUnconstrainedTensorType(Type type) {
  auto tensor = dyn_cast<RankedTensorType>(type);
  return tensor && !isa_and_present<LMRQX_HardwareConstraints, LMRQX_ImageConstraints,
                                    param::ParamRefAttr>(tensor.getEncoding());
}

ParseResult parseConstraintOp(OpAsmParser &parser, OperationState &result) {
  SmallVector<OpAsmParser::UnresolvedOperand> operands;
  FunctionType type;
  if (parser.parseLParen())
    return failure();
  SMLoc operandsLoc = parser.getCurrentLocation();
  if (parser.parseOperandList(operands) || parser.parseRParen() ||
      parser.parseOptionalAttrDict(result.attributes) || parser.parseColon() ||
      parser.parseType(type))
    return failure();
  result.addTypes(type.getResults());
  return parser.resolveOperands(operands, type.getInputs(), operandsLoc, result.operands);
}

void printConstraintOp(OpAsmPrinter &printer, Operation *op) {
  printer << "(" << op->getOperands() << ")";
  printer.printOptionalAttrDict(op->getAttrs());
  printer << " : ";
  printer.printFunctionalType(op);
}

std::optional<SmallVector<int64_t>> getTensorSizeAndStrides(RankedTensorType type) {
  if (auto constraints = dyn_cast_or_null<LMRQX_HardwareConstraints>(type.getEncoding()))
    return constraints.getSizeAndStrides(type.getShape());
  ArrayRef<int64_t> shape = type.getShape();
  SmallVector<int64_t> result(shape.size() + 1, ShapedType::kDynamic);
  result.back() = 1;
  for (size_t i = shape.size(); i-- > 0;) {
    if (ShapedType::isDynamic(shape[i]))
      break;
    std::optional<int64_t> size = llvm::checkedMul(shape[i], result[i + 1]);
    if (!size)
      return std::nullopt;
    result[i] = *size;
  }
  return result;
}

} // namespace mlir::QUIB::Compiler::TarselX

namespace {

/// The copies and the view keep the element type of their source.
LogicalResult verifyElementTypes(Operation *op) {
  Type source = cast<RankedTensorType>(op->getOperand(0).getType()).getElementType();
  Type result = cast<RankedTensorType>(op->getResult(0).getType()).getElementType();
  if (source == result)
    return success();
  return op->emitOpError() << "expected source " << source << " and result element type "
                           << result << " to match";
}

/// One component with the source's shape and element type.
LogicalResult inferCopyComponents(std::optional<Location> location, ValueShapeRange operands,
                                  SmallVectorImpl<ShapedTypeComponents> &components) {
  if (operands.size() != 1)
    return emitOptionalError(location, "expected exactly 1 operand");
  auto source = cast<ShapedType>(operands.front().getType());
  components.emplace_back(source.getShape(), source.getElementType());
  return success();
}

/// Replaces every later copy of the same value, of the same kind and result
/// type, in the same block by the first.
template <typename CopyOp>
struct RemoveRedundantCopy : OpRewritePattern<CopyOp> {
  using OpRewritePattern<CopyOp>::OpRewritePattern;

  LogicalResult matchAndRewrite(CopyOp op, PatternRewriter &rewriter) const override {
    bool replaced = false;
    Value source = op.getSource();
    for (OpOperand &use : llvm::make_early_inc_range(source.getUses())) {
      auto other = dyn_cast<CopyOp>(use.getOwner());
      if (!other || other == op || other->getBlock() != op->getBlock() ||
          !op->isBeforeInBlock(other) || other.getType() != op.getType())
        continue;
      rewriter.replaceOp(other, op.getResult());
      replaced = true;
    }
    return success(replaced);
  }
};

} // namespace

namespace mlir::QUIB::Compiler::TarselX {

struct RemoveRedundantCopyWithConstraintsOp : RemoveRedundantCopy<CopyWithConstraintsOp> {
  using RemoveRedundantCopy::RemoveRedundantCopy;
};
struct RemoveRedundantCopyDiscardingConstraintsOp
    : RemoveRedundantCopy<CopyDiscardingConstraintsOp> {
  using RemoveRedundantCopy::RemoveRedundantCopy;
};

} // namespace mlir::QUIB::Compiler::TarselX

LogicalResult CopyDiscardingConstraintsOp::verify() { return verifyElementTypes(*this); }

LogicalResult CopyDiscardingConstraintsOp::inferReturnTypeComponents(
    MLIRContext *, std::optional<Location> location, ValueShapeRange operands, DictionaryAttr,
    OpaqueProperties, RegionRange, SmallVectorImpl<ShapedTypeComponents> &components) {
  return inferCopyComponents(location, operands, components);
}

void CopyDiscardingConstraintsOp::getCanonicalizationPatterns(RewritePatternSet &patterns,
                                                              MLIRContext *context) {
  patterns.add<RemoveRedundantCopyDiscardingConstraintsOp>(context);
}

LogicalResult CopyWithConstraintsOp::verify() { return verifyElementTypes(*this); }

LogicalResult CopyWithConstraintsOp::inferReturnTypeComponents(
    MLIRContext *, std::optional<Location> location, ValueShapeRange operands, DictionaryAttr,
    OpaqueProperties, RegionRange, SmallVectorImpl<ShapedTypeComponents> &components) {
  return inferCopyComponents(location, operands, components);
}

void CopyWithConstraintsOp::getCanonicalizationPatterns(RewritePatternSet &patterns,
                                                        MLIRContext *context) {
  patterns.add<RemoveRedundantCopyWithConstraintsOp>(context);
}

LogicalResult ViewOp::verify() {
  if (failed(verifyElementTypes(*this)))
    return failure();
  // The view kernel reads the destination's storage out of the source's, so
  // the destination must end within it. A size that cannot be computed (it
  // overflows, or an unchecked encoding does not fit the type) is refused
  // rather than compared.
  std::optional<SmallVector<int64_t>> source = getTensorSizeAndStrides(getSource().getType());
  if (!source)
    return emitOpError() << "source storage size cannot be computed";
  std::optional<SmallVector<int64_t>> dest = getTensorSizeAndStrides(getType());
  if (!dest)
    return emitOpError() << "dest storage size cannot be computed";
  if ((*dest)[0] > (*source)[0])
    return emitOpError() << "dest max offset " << (*dest)[0] << " exceeds source max offset "
                         << (*source)[0];
  return success();
}

OpFoldResult ViewOp::fold(FoldAdaptor) {
  if (getType() == getSource().getType())
    return getSource();
  return {};
}
