#include "CompilerServices.h"

namespace mlir::quibc {

CompilerServices &compilerServices() {
  static CompilerServices services;
  return services;
}

} // namespace mlir::quibc
