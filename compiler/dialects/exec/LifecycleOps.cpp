//===- LifecycleOps.cpp - the phases of a kernel --------------------------===//

#include "compiler/dialects/exec/ExecDialect.h"

using namespace mlir;
using namespace mlir::QUIB::Compiler::Exec;

/// A generic form can give a single operand group any size; the op reads
/// that group as one operand, so another size is refused.
static LogicalResult verifySingleGroup(Operation *op, StringRef group,
                                       std::pair<unsigned, unsigned> indexAndLength) {
  if (indexAndLength.second == 1)
    return success();
  return op->emitOpError() << "'" << group
                           << "' operand group must hold exactly one operand, but holds "
                           << indexAndLength.second;
}

//===----------------------------------------------------------------------===//
// exec.init
//===----------------------------------------------------------------------===//

StringAttr InitOp::getKernelName() {
  return getInitFunctionName(getIdentifierAttr().getAttr());
}

//===----------------------------------------------------------------------===//
// exec.prepare
//===----------------------------------------------------------------------===//

StringAttr PrepareOp::getKernelName() {
  return getPrepareFunctionName(getIdentifierAttr().getAttr());
}

/// "input_range" and "output_range": the [begin, end) operand indices of the
/// inputs and of the outputs, each only when that group is not empty.
SmallVector<NamedAttribute, 3> PrepareOp::getKernelAttributes() {
  Builder builder(getOperation()->getContext());
  SmallVector<NamedAttribute, 3> attributes;
  auto range = [&](StringRef name, std::pair<unsigned, unsigned> indexAndLength) {
    auto [begin, length] = indexAndLength;
    if (length == 0)
      return;
    attributes.emplace_back(
        builder.getStringAttr(name),
        builder.getArrayAttr({builder.getI64IntegerAttr(begin),
                              builder.getI64IntegerAttr(begin + length)}));
  };
  range("input_range", getODSOperandIndexAndLength(0));
  range("output_range", getODSOperandIndexAndLength(1));
  return attributes;
}

MutableOperandRange PrepareOp::getInOutsMutable() {
  auto [begin, length] = getODSOperandIndexAndLength(2);
  return MutableOperandRange(getOperation(), begin, length);
}

LogicalResult PrepareOp::verify() {
  return verifySingleGroup(*this, "context", getODSOperandIndexAndLength(2));
}

//===----------------------------------------------------------------------===//
// exec.reshape
//===----------------------------------------------------------------------===//

StringAttr ReshapeOp::getKernelName() {
  return getReshapeFunctionName(getIdentifierAttr().getAttr());
}

/// The context: the last operand.
MutableOperandRange ReshapeOp::getInOutsMutable() {
  unsigned count = getOperation()->getNumOperands();
  return MutableOperandRange(getOperation(), count == 0 ? 0 : count - 1,
                             count == 0 ? 0 : 1);
}

//===----------------------------------------------------------------------===//
// exec.infer_type
//===----------------------------------------------------------------------===//

StringAttr InferTypeOp::getKernelName() {
  return getTypeInferenceFunctionName(getIdentifierAttr().getAttr());
}

MutableOperandRange InferTypeOp::getInOutsMutable() { return getOutputsMutable(); }

/// One output per result, of the result's type.
LogicalResult InferTypeOp::verify() {
  if (getOutputs().size() != getNumResults())
    return emitOpError() << "expected " << getNumResults()
                         << " DPS init operand(s) (`outputs`), got " << getOutputs().size();
  if (getOutputs().getTypes() != getResultTypes())
    return emitOpError("DPS init operand types must match result types element-wise");
  return success();
}

//===----------------------------------------------------------------------===//
// exec.encode
//===----------------------------------------------------------------------===//

StringAttr EncodeOp::getKernelName() { return getIdentifierAttr().getAttr(); }

MutableOperandRange EncodeOp::getInOutsMutable() { return getOutputsMutable(); }

LogicalResult EncodeOp::verify() {
  return verifySingleGroup(*this, "stream", getODSOperandIndexAndLength(0));
}
