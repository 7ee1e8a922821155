//===- ExecRegistration.h - registering the execution dialect ---*- C++ -*-===//

#ifndef TARSEL_COMPILER_DIALECTS_EXEC_EXECREGISTRATION_H
#define TARSEL_COMPILER_DIALECTS_EXEC_EXECREGISTRATION_H

namespace mlir {
class DialectRegistry;
} // namespace mlir

namespace mlir::QUIB::Compiler::Exec {

/// Adds the execution dialect `exec` to `registry`.
void registerExecDialect(DialectRegistry &registry);

} // namespace mlir::QUIB::Compiler::Exec

#endif // TARSEL_COMPILER_DIALECTS_EXEC_EXECREGISTRATION_H
