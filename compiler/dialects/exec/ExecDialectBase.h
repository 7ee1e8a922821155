//===- ExecDialectBase.h - the execution dialect without its ops -*- C++ -*-===//
//
// The execution dialect `exec`: the dialect class, its calling-convention
// enumeration, its attributes (calling convention, memory layout, sparse
// encoding), its eight types and its interfaces. The op classes are added
// by ExecDialect.h; code that does not use them includes this header only.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_EXEC_EXECDIALECTBASE_H
#define TARSEL_COMPILER_DIALECTS_EXEC_EXECDIALECTBASE_H

#include "compiler/dialects/exec/ExecInterfaces.h"
#include "compiler/dialects/tarsel/TarselDialectBase.h"
#include "compiler/dialects/udml/UdmlDialect.h"

#include "mlir/Bytecode/BytecodeOpInterface.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/BuiltinAttributeInterfaces.h"
#include "mlir/IR/BuiltinTypeInterfaces.h"
#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/Dialect.h"
#include "mlir/IR/OpDefinition.h"
#include "mlir/IR/OpImplementation.h"

#include "compiler/dialects/exec/ExecDialect.h.inc"
#include "compiler/dialects/exec/ExecEnums.h.inc"

#include "compiler/dialects/exec/ExecOpInterfaces.h.inc"
#include "compiler/dialects/exec/ExecTypeInterfaces.h.inc"

#define GET_ATTRDEF_CLASSES
#include "compiler/dialects/exec/ExecAttrs.h.inc"

namespace mlir::QUIB::Compiler::Exec::detail {
/// The storage of `!exec.context`: its name and its mutable slot types.
struct ContextTypeStorage;
} // namespace mlir::QUIB::Compiler::Exec::detail

#define GET_TYPEDEF_CLASSES
#include "compiler/dialects/exec/ExecTypes.h.inc"

#endif // TARSEL_COMPILER_DIALECTS_EXEC_EXECDIALECTBASE_H
