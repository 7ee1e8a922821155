// Definitions and registration of the test-only ops.

#include "ExecTestOps.h"

#include "mlir/IR/DialectRegistry.h"

using namespace mlir;
using namespace mlir::QUIB::Compiler::Exec;

#define GET_OP_CLASSES
#include "tests/unit/ExecDialect/ExecTestOps.cpp.inc"

StringAttr KernelWithoutIntentsOp::getKernelName() {
  return StringAttr::get(getContext(), "kernel");
}

void ExecDialectTests::registerExecTestOps(DialectRegistry &registry) {
  registry.addExtension(+[](MLIRContext *, ExecDialect *dialect) {
    []<typename... Ops>(Dialect &target) {
      (RegisteredOperationName::insert<Ops>(target), ...);
    }.operator()<
#define GET_OP_LIST
#include "tests/unit/ExecDialect/ExecTestOps.cpp.inc"
        >(*dialect);
  });
}
