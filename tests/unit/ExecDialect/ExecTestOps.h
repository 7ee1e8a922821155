// Test-only ops of the execution dialect (ExecTestOps.td), added to the
// dialect of the contexts of the tests that ask for them.

#ifndef TARSEL_TESTS_UNIT_EXECDIALECT_EXECTESTOPS_H
#define TARSEL_TESTS_UNIT_EXECDIALECT_EXECTESTOPS_H

#include "compiler/dialects/exec/ExecDialect.h"

#define GET_OP_CLASSES
#include "tests/unit/ExecDialect/ExecTestOps.h.inc"

namespace mlir {
class DialectRegistry;
} // namespace mlir

namespace ExecDialectTests {

/// Adds the test-only ops to the execution dialect when a context built from
/// `registry` loads it.
void registerExecTestOps(mlir::DialectRegistry &registry);

} // namespace ExecDialectTests

#endif // TARSEL_TESTS_UNIT_EXECDIALECT_EXECTESTOPS_H
