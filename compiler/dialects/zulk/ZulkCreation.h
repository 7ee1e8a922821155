//===- ZulkCreation.h - creation functions of the ops -----------*- C++ -*-===//
//
// The `make<Class>...` and `tryMake<Class>...` functions through which the
// compiler creates the ops of the program dialect, one set per op of
// ZulkOps.def (see compiler/dialects/OpCreation.h for the forms).
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_ZULK_ZULKCREATION_H
#define TARSEL_COMPILER_DIALECTS_ZULK_ZULKCREATION_H

#include "compiler/dialects/OpCreation.h"
#include "compiler/dialects/zulk/ZulkDialect.h"

namespace mlir::zulk {

#define ZULK_OP(Class) TARSEL_OP_CREATION_FUNCTIONS(Class)
#include "compiler/dialects/zulk/ZulkOps.def"

} // namespace mlir::zulk

#endif // TARSEL_COMPILER_DIALECTS_ZULK_ZULKCREATION_H
