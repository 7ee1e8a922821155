// The compiler's pass declarations (generated from Passes.td) and the
// registration of every pass under its argument.
#ifndef QUIBC_COMPILERPASSES_H
#define QUIBC_COMPILERPASSES_H

#include "EnumeratedShape.h"
#include "PipelineOptions.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/Pass/Pass.h"

namespace mlir::quibc {

#define GEN_PASS_DECL
#include "Passes.h.inc"

/// Registers the compiler's passes, the named pipelines and the frontend
/// extensions; runs once per process, from `quibc_initialize`.
void registerCompilerPasses();

} // namespace mlir::quibc

#endif
