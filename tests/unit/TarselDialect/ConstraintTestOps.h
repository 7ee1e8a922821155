// Test-only ops of the model dialect (ConstraintTestOps.td), added to the
// dialect of the contexts of the tests that ask for them.

#ifndef TARSEL_TESTS_UNIT_TARSELDIALECT_CONSTRAINTTESTOPS_H
#define TARSEL_TESTS_UNIT_TARSELDIALECT_CONSTRAINTTESTOPS_H

#include "compiler/dialects/tarsel/TarselDialect.h"

#define GET_OP_CLASSES
#include "tests/unit/TarselDialect/ConstraintTestOps.h.inc"

namespace mlir {
class DialectRegistry;
} // namespace mlir

namespace TarselModelDialectTests {

/// Adds the test-only ops to the model dialect when a context built from
/// `registry` loads it.
void registerConstraintTestOps(mlir::DialectRegistry &registry);

} // namespace TarselModelDialectTests

#endif // TARSEL_TESTS_UNIT_TARSELDIALECT_CONSTRAINTTESTOPS_H
