// Definitions and registration of the test-only ops.

#include "ConstraintTestOps.h"

#include "mlir/IR/DialectRegistry.h"
#include "mlir/IR/TypeUtilities.h"

using namespace mlir;

#define GET_OP_CLASSES
#include "tests/unit/TarselDialect/ConstraintTestOps.cpp.inc"

void TarselModelDialectTests::registerConstraintTestOps(DialectRegistry &registry) {
  registry.addExtension(+[](MLIRContext *, tarsel::TarselDialect *dialect) {
    []<typename... Ops>(Dialect &target) {
      (RegisteredOperationName::insert<Ops>(target), ...);
    }.operator()<
#define GET_OP_LIST
#include "tests/unit/TarselDialect/ConstraintTestOps.cpp.inc"
        >(*dialect);
  });
}
