// The registration of every pass of the compiler under its argument, and the
// declarations of the passes not built yet (generated from
// UnavailablePasses.td). A built pass is declared by its own library, whose
// header the code that creates the pass includes.
#ifndef QUIBC_COMPILERPASSES_H
#define QUIBC_COMPILERPASSES_H

#include "EnumeratedShape.h"
#include "PipelineOptions.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/Pass/Pass.h"

namespace mlir::quibc {

#define GEN_PASS_DECL
#include "UnavailablePasses.h.inc"

/// Registers the compiler's passes, the named pipelines and the frontend
/// extensions; runs once per process, from `quibc_initialize`.
void registerCompilerPasses();

} // namespace mlir::quibc

#endif
