//===- ExecTestOps.td - test-only ops of the execution dialect ------------===//
//
// Ops that exist only in the execution-dialect tests: they carry a
// constraint or an interface combination that no op of the dialect has yet,
// so that it is tested on its own. They are added to the dialect of a
// test's context only (ExecTestOps.h).
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_EXEC_TEST_OPS_TD
#define TARSEL_EXEC_TEST_OPS_TD

include "ExecOpBase.td"

// Values that are awaited.
def ExecTest_AwaitablesOp : Exec_Op<"test.awaitables"> {
  let arguments = (ins Variadic<EXEC_Awaitable>:$inputs);
}

// A kernel-backed op without output intents.
def ExecTest_KernelWithoutIntentsOp : Exec_Op<"test.kernel_without_intents", [
    DeclareOpInterfaceMethods<Exec_KernelBackedOpInterface>]> {
  let results = (outs Variadic<AnyType>:$results);
}

#endif // TARSEL_EXEC_TEST_OPS_TD
