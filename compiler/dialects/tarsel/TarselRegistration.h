//===- TarselRegistration.h - registering the model dialect -----*- C++ -*-===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSEL_TARSELREGISTRATION_H
#define TARSEL_COMPILER_DIALECTS_TARSEL_TARSELREGISTRATION_H

namespace mlir {
class DialectRegistry;
} // namespace mlir

namespace mlir::tarsel {

/// Adds the model dialect `tarsel` (and, through it, the parameter dialect it
/// loads first) to `registry`.
void registerTarselModelDialect(DialectRegistry &registry);

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_DIALECTS_TARSEL_TARSELREGISTRATION_H
