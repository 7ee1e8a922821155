//===- ZulkRegistration.h - registering the program dialect -----*- C++ -*-===//

#ifndef TARSEL_COMPILER_DIALECTS_ZULK_ZULKREGISTRATION_H
#define TARSEL_COMPILER_DIALECTS_ZULK_ZULKREGISTRATION_H

namespace mlir {
class DialectRegistry;
} // namespace mlir

namespace mlir::zulk {

/// Adds the program dialect `zulk` to `registry`, with the program-form
/// model of its operand type.
void registerZulkDialect(DialectRegistry &registry);

} // namespace mlir::zulk

#endif // TARSEL_COMPILER_DIALECTS_ZULK_ZULKREGISTRATION_H
