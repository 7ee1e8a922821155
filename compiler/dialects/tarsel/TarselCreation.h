//===- TarselCreation.h - creation functions of the ops ---------*- C++ -*-===//
//
// The `make<Class>...` and `tryMake<Class>...` functions through which the
// compiler creates the ops of the model dialect, one set per op of
// TarselOps.def (see compiler/dialects/OpCreation.h for the forms). The
// ending forms stop the process on failures that only an internal error can
// cause; passes and importers, whose operands come from outside, use the
// failable `tryMake...` forms, which report and return a null op.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSEL_TARSELCREATION_H
#define TARSEL_COMPILER_DIALECTS_TARSEL_TARSELCREATION_H

#include "compiler/dialects/OpCreation.h"
#include "compiler/dialects/tarsel/TarselDialect.h"

namespace mlir::tarsel {

#define TARSEL_OP(Class) TARSEL_OP_CREATION_FUNCTIONS(Class)
#include "compiler/dialects/tarsel/TarselOps.def"

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_DIALECTS_TARSEL_TARSELCREATION_H
