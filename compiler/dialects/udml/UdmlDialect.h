//===- UdmlDialect.h - the import dialect -----------------------*- C++ -*-===//
//
// The import dialect `udml`: its enumerations (intents, lifecycle phases,
// import kinds), attributes, pointer and array types, the intent interface
// and its nine ops.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_UDML_UDMLDIALECT_H
#define TARSEL_COMPILER_DIALECTS_UDML_UDMLDIALECT_H

#include "compiler/dialects/param/ParamDialect.h"
#include "compiler/dialects/param/ParamScope.h"

#include "mlir/Bytecode/BytecodeOpInterface.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/Dialect.h"
#include "mlir/IR/OpImplementation.h"
#include "mlir/IR/SymbolTable.h"
#include "mlir/Interfaces/CallInterfaces.h"
#include "mlir/Interfaces/FunctionInterfaces.h"
#include "mlir/Interfaces/SideEffectInterfaces.h"

#include "compiler/dialects/udml/UdmlDialect.h.inc"
#include "compiler/dialects/udml/UdmlEnums.h.inc"

#define GET_ATTRDEF_CLASSES
#include "compiler/dialects/udml/UdmlAttrs.h.inc"

#define GET_TYPEDEF_CLASSES
#include "compiler/dialects/udml/UdmlTypes.h.inc"

#include "compiler/dialects/udml/UdmlInterfaces.h.inc"

namespace mlir::udml {

/// True for an array type whose element type is the constant `index` or a
/// parameter expression still to be bound.
bool isIndexArrayType(Type type);

} // namespace mlir::udml

#define GET_OP_CLASSES
#include "compiler/dialects/udml/UdmlOps.h.inc"

namespace mlir::udml {

/// Joins the root and nested names of `symbol` with "_" into one name.
StringAttr flattenSymbolRefToName(SymbolRefAttr symbol);

/// Adds the extensions of the import dialect to `registry`: the intent models
/// of `udml.func`, `udml.call` and `udml.return`.
void registerUdmlExtensions(DialectRegistry &registry);

} // namespace mlir::udml

#endif // TARSEL_COMPILER_DIALECTS_UDML_UDMLDIALECT_H
