//===- TarselXCreation.h - creation functions of the ops --------*- C++ -*-===//
//
// The `make<Name>...` functions of the ops of TarselXOps.def (see
// compiler/dialects/OpCreation.h for the forms): `makeTarselXCastOpWithType`,
// `makeCopyWithConstraintsOpWithType`, ... The cast and the view carry the
// dialect's name so that they do not clash with the model dialect's.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSELX_TARSELXCREATION_H
#define TARSEL_COMPILER_DIALECTS_TARSELX_TARSELXCREATION_H

#include "compiler/dialects/OpCreation.h"
#include "compiler/dialects/tarselx/TarselXDialect.h"

namespace mlir::QUIB::Compiler::TarselX {

#define TARSELX_OP(Class, Name) TARSEL_OP_CREATION_FUNCTIONS_NAMED(Class, Name)
#include "compiler/dialects/tarselx/TarselXOps.def"

} // namespace mlir::QUIB::Compiler::TarselX

#endif // TARSEL_COMPILER_DIALECTS_TARSELX_TARSELXCREATION_H
