//===- ExecCreation.h - creation functions of the ops -----------*- C++ -*-===//
//
// The `make<Class>...` and `tryMake<Class>...` functions through which the
// compiler creates the ops of the execution dialect, one set per op of
// ExecOps.def (see compiler/dialects/OpCreation.h for the forms).
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_EXEC_EXECCREATION_H
#define TARSEL_COMPILER_DIALECTS_EXEC_EXECCREATION_H

#include "compiler/dialects/OpCreation.h"
#include "compiler/dialects/exec/ExecDialect.h"

namespace mlir::QUIB::Compiler::Exec {

#define EXEC_OP(Class) TARSEL_OP_CREATION_FUNCTIONS(Class)
#include "compiler/dialects/exec/ExecOps.def"

} // namespace mlir::QUIB::Compiler::Exec

#endif // TARSEL_COMPILER_DIALECTS_EXEC_EXECCREATION_H
