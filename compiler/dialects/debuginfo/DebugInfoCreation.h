//===- DebugInfoCreation.h - creation functions of the ops ------*- C++ -*-===//
//
// The `make<Class>...` and `tryMake<Class>...` functions of the debug-info
// ops, one set per op of DebugInfoOps.def (see compiler/dialects/OpCreation.h
// for the forms). The ops infer no result types: failable creation from
// outside data goes through `tryMake<Class>WithTypes` with no result types.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_DEBUGINFO_DEBUGINFOCREATION_H
#define TARSEL_COMPILER_DIALECTS_DEBUGINFO_DEBUGINFOCREATION_H

#include "compiler/dialects/OpCreation.h"
#include "compiler/dialects/debuginfo/DebugInfoDialect.h"

namespace mlir::QUIB::DebugInfo {

#define DEBUGINFO_OP(Class) TARSEL_OP_CREATION_FUNCTIONS(Class)
#include "compiler/dialects/debuginfo/DebugInfoOps.def"

} // namespace mlir::QUIB::DebugInfo

#endif // TARSEL_COMPILER_DIALECTS_DEBUGINFO_DEBUGINFOCREATION_H
