//===- TorchImportOps.cpp - the terminator of imported regions ------------===//

#include "compiler/dialects/torchimport/TorchImportDialect.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/ImplicitLocOpBuilder.h"

using namespace mlir;
using namespace mlir::QUIB::Compiler::TorchImport;

#define GET_OP_CLASSES
#include "compiler/dialects/torchimport/TorchImportOps.cpp.inc"

// `TorchImport._yield %0, %1 : (tensor<4xf32>, i64) -> ()`; with no operands
// `TorchImport._yield : () -> ()`, which reads back as well.
ParseResult TorchImport_YieldOp::parse(OpAsmParser &parser, OperationState &result) {
  SmallVector<OpAsmParser::UnresolvedOperand> operands;
  SmallVector<Type> types;
  SMLoc operandsLoc = parser.getCurrentLocation();
  if (parser.parseOperandList(operands) || parser.parseOptionalAttrDict(result.attributes) ||
      parser.parseColon() || parser.parseLParen())
    return failure();
  if (failed(parser.parseOptionalRParen()) && (parser.parseTypeList(types) || parser.parseRParen()))
    return failure();
  if (parser.parseArrow() || parser.parseLParen() || parser.parseRParen())
    return failure();
  return parser.resolveOperands(operands, types, operandsLoc, result.operands);
}

void TorchImport_YieldOp::print(OpAsmPrinter &printer) {
  if (!getOperands().empty())
    printer << ' ' << getOperands();
  printer.printOptionalAttrDict((*this)->getAttrs());
  printer << " : (" << getOperands().getTypes() << ") -> ()";
}
