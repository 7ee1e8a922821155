#include "CompilerServices.h"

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
  // None of them is built yet, so every hook stays empty.
  (void)services;
}

} // namespace mlir::quibc
