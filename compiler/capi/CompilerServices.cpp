#include "CompilerServices.h"

#include "compiler/serialization/DebugInfoWriter.h"
#include "compiler/serialization/ProgramWriter.h"

namespace mlir::quibc {

CompilerServices &compilerServices() {
  static CompilerServices services;
  return services;
}

void installCompilerServices(CompilerServices &services) {
  // The libraries that provide hooks, one line each, added by the library
  // when it is built:
  //   convertToVersioned, parseVersioned: the versioned IR conversion;
  //   readProgramMetadata: the program metadata readers;
  //   writeProgram, writeDebugInfo: compiler/serialization.
  services.writeProgram = [](ModuleOp module, llvm::StringRef path) {
    return tarsel::writeZULKProgram(module, path);
  };
  services.writeDebugInfo = [](ModuleOp module, llvm::raw_ostream &os, llvm::StringRef idAttribute) {
    return tarsel::writeDebugInfoFlatBuffer(module, os, idAttribute);
  };
}

} // namespace mlir::quibc
