//===- ReductionOps.cpp - semantics of the reductions ---------------------===//
//
// The axes check of the fixed-rule reductions and the axes verifier of the
// Boolean reductions. Inference and the negative-axis canonicalization are
// the shared rules of AxisOperands.cpp, called from the generated classes.
//
//===----------------------------------------------------------------------===//

#include "compiler/dialects/tarsel/ReductionOps.h"

#include "compiler/dialects/tarsel/ConstantReaders.h"
#include "compiler/dialects/tarsel/TarselDialect.h"

#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/Diagnostics.h"

using namespace mlir;
using namespace mlir::tarsel;

bool mlir::tarsel::axesFitInputRank(Operation *op) {
  auto input = dyn_cast<RankedTensorType>(op->getOperand(0).getType());
  auto axes = dyn_cast<RankedTensorType>(op->getOperand(1).getType());
  if (!input || !axes || axes.getRank() < 1)
    return true;
  // A dynamic length is the most negative extent and always fits.
  return axes.getDimSize(0) <= input.getRank();
}

namespace {

/// The axes check of `tarsel.all` and `tarsel.any`: a 1-D list of 1 to rank
/// axes, each naming a dimension of the input when a constant gives it.
LogicalResult verifyBooleanReductionAxes(Operation *op) {
  auto input = dyn_cast<RankedTensorType>(op->getOperand(0).getType());
  auto axesType = dyn_cast<RankedTensorType>(op->getOperand(1).getType());
  if (!input || !axesType)
    return success();
  Value axes = op->getOperand(1);
  int64_t rank = input.getRank();
  if (axesType.getRank() != 1)
    return op->emitOpError("Axes must be a 1D tensor");
  int64_t count = axesType.getDimSize(0);
  if (!ShapedType::isDynamic(count) && (count < 1 || count > rank))
    return op->emitOpError(" number of axes to shrink ")
           << count << " should be at least 1 and smaller than or equal to input rank "
           << rank;
  if (!isDefinedByConstantLikeOp(axes))
    return success();
  std::optional<SmallVector<int32_t, 12>> values = getConstantAxisValues(axes);
  if (!values)
    return op->emitOpError("Failed to extract constant value of dims argument");
  if (values->empty())
    return op->emitOpError("Reduction dims cannot be empty");
  for (int32_t value : *values) {
    int64_t dim = normalizeAxis(value, rank);
    if (dim < 0 || dim >= rank)
      return op->emitOpError("Got invalid axes value ")
             << value << ". Each axes value must be between -" << rank
             << " and " << rank - 1 << " inclusive.\n";
  }
  return success();
}

} // namespace

LogicalResult AllOp::verify() { return verifyBooleanReductionAxes(*this); }

LogicalResult AnyOp::verify() { return verifyBooleanReductionAxes(*this); }
