// tarsel-opt: parses, verifies, transforms and prints MLIR modules written in
// the dialects of this system, with every dialect, pass and named pipeline of
// the compiler registered.

#include "CompilerContext.h"
#include "CompilerPasses.h"
#include "CompilerPipelines.h"

#include "mlir/IR/DialectRegistry.h"
#include "mlir/Tools/mlir-opt/MlirOptMain.h"
#include "mlir/Transforms/Passes.h"

int main(int argc, char **argv) {
  // Passes, pipelines and frontend extensions first: the dialect registry
  // below takes the dialects of the registered extensions, so building it
  // earlier would leave out a dialect that an extension adds.
  mlir::quibc::registerCompilerPasses();
  // Not part of the library's standard registration; registered here so that
  // the memory-optimization sequence can be shown and tested on its own.
  mlir::quibc::registerMemoryOptimizationPipeline();
  mlir::registerTransformsPasses();
  // The compiler's dialect registry: every dialect of the compiler, the
  // dialects' own included, and those of the frontend extensions.
  mlir::DialectRegistry registry;
  mlir::quibc::buildCompilerDialectRegistry(registry);
  return mlir::asMainReturnCode(
      mlir::MlirOptMain(argc, argv, "Tarsel modular optimizer driver\n", registry));
}
