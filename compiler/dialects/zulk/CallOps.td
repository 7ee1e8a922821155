//===- CallOps.td - the call op -------------------------------------------===//

#ifndef TARSEL_ZULK_CALL_OPS_TD
#define TARSEL_ZULK_CALL_OPS_TD

include "ZulkOpBase.td"

// Calls a `zulk.symbol` with the registers passed in and the registers that
// receive its outputs.
def ZULK_CallOp : ZULK_InstructionOp<"call", [
    AttrSizedOperandSegments,
    DeclareOpInterfaceMethods<SymbolUserOpInterface>,
    ArgAndResultAttrsOpInterface,
    DeclareOpInterfaceMethods<CallOpInterface, ["getArgOperands", "getArgOperandsMutable"]>]> {
  let summary = "calls a program symbol";
  let arguments = (ins DefaultValuedOptionalAttr<DictArrayAttr, "{}">:$arg_attrs,
                       FlatSymbolRefAttr:$callee,
                       UnitAttr:$isDispatch,
                       DefaultValuedOptionalAttr<DictArrayAttr, "{}">:$res_attrs,
                       ZULK_Registers:$ins, ZULK_Registers:$outs);
  let assemblyFormat = [{
    (`dispatch` $isDispatch^)? $callee `(` $ins `)` (`outs` `=` `(` $outs^ `)`)? attr-dict
  }];
}

#endif // TARSEL_ZULK_CALL_OPS_TD
