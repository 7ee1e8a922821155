//===- ZulkDialect.h - the program dialect ----------------------*- C++ -*-===//
//
// The program dialect `zulk`: the dialect class, the symbol-kind
// enumeration, its types (`!zulk.reg`, `!zulk.type`), attributes
// (`#zulk.enum`, `#zulk.data_ref`, `#zulk.symbol`) and its 19 ops (created
// through ZulkCreation.h), with the services of ZulkServices.h.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_ZULK_ZULKDIALECT_H
#define TARSEL_COMPILER_DIALECTS_ZULK_ZULKDIALECT_H

#include "compiler/dialects/tarsel/TarselDialectBase.h"
#include "compiler/dialects/udml/UdmlDialect.h"

#include "mlir/Bytecode/BytecodeOpInterface.h"
#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/Dialect.h"
#include "mlir/IR/OpDefinition.h"
#include "mlir/IR/OpImplementation.h"
#include "mlir/IR/RegionKindInterface.h"
#include "mlir/IR/SymbolTable.h"
#include "mlir/Interfaces/CallInterfaces.h"
#include "mlir/Interfaces/InferTypeOpInterface.h"
#include "mlir/Interfaces/SideEffectInterfaces.h"

#include "compiler/dialects/zulk/ZulkDialect.h.inc"
#include "compiler/dialects/zulk/ZulkEnums.h.inc"

#define GET_ATTRDEF_CLASSES
#include "compiler/dialects/zulk/ZulkAttrs.h.inc"

#define GET_TYPEDEF_CLASSES
#include "compiler/dialects/zulk/ZulkTypes.h.inc"

#define GET_OP_CLASSES
#include "compiler/dialects/zulk/ZulkOps.h.inc"

#endif // TARSEL_COMPILER_DIALECTS_ZULK_ZULKDIALECT_H
