//===- DebugInfoOps.cpp - ops of the debug-info dialect -------------------===//

#include "compiler/dialects/debuginfo/DebugInfoDialect.h"

#include "mlir/IR/Builders.h"

using namespace mlir;
using namespace mlir::QUIB::DebugInfo;

/// Reads the variable in any of its forms: an alias reference, the full
/// attribute, or the bare parameter list.
static ParseResult parseVariable(OpAsmParser &parser, LocalVariableAttr &variable) {
  return parser.parseCustomAttributeWithFallback(variable);
}

/// Writes the variable as its alias, else as its bare parameter list; a
/// variable with a type needs the full form without an alias, since the
/// bare list does not carry the type.
static void printVariable(OpAsmPrinter &printer, Operation *, LocalVariableAttr variable) {
  if (succeeded(printer.printAlias(variable)))
    return;
  if (isa<NoneType>(variable.getType()))
    variable.print(printer);
  else
    printer.printAttribute(variable);
}

#define GET_OP_CLASSES
#include "compiler/dialects/debuginfo/DebugInfoOps.cpp.inc"

LogicalResult ValueOp::verify() {
  Type variableType = getVariable().getType();
  Type inputType = getInput().getType();
  auto unresolved = dyn_cast<UnresolvedType>(variableType);
  if (unresolved && unresolved.getWrapped() == inputType)
    return success();
  return emitError() << "debuginfo type: " << variableType
                     << " was not equivalent to the input operand's type: " << inputType;
}
