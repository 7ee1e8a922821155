//===- CallOps.td - the kernel call ---------------------------------------===//
//
// `exec.call` runs the kernel named by `identifier` on its inputs and writes
// result i into its output i, as output intent i says. With `dispatch` it is
// started asynchronously and yields one task instead.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_EXEC_CALL_OPS_TD
#define TARSEL_EXEC_CALL_OPS_TD

include "ExecOpBase.td"

def Exec_CallOp : Exec_Op<"call", [
    AttrSizedOperandSegments, Exec_OutputIntentOpInterface,
    DeclareOpInterfaceMethods<Exec_ConditionallyEscapingOpInterface>,
    DeclareOpInterfaceMethods<Exec_DPSOpInterface>]> {
  let summary = "a kernel call in destination-passing style";
  let arguments = (ins FlatSymbolRefAttr:$identifier,
                       Variadic<EXEC_AnyValueOrMetaType>:$inputs,
                       Variadic<EXEC_AnyValueOrMetaType>:$outputs,
                       EXEC_IntentArray:$output_intents,
                       UnitAttr:$isDispatch);
  let results = (outs Variadic<EXEC_AnyValueOrMetaType>:$results);
  let assemblyFormat = [{
    (`dispatch` $isDispatch^ ` `)? `<` $identifier `>` `` `(` $inputs `)`
    (`outs` `=` `(` $outputs^ `)`)? attr-dict `:`
    functional-type(operands, results)
  }];
  let hasVerifier = 1;
}

#endif // TARSEL_EXEC_CALL_OPS_TD
