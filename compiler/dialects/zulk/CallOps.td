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
  let builders = [
    OpBuilder<(ins "::mlir::FlatSymbolRefAttr":$callee, "::mlir::ValueRange":$ins,
                   "::mlir::ValueRange":$outs, CArg<"::mlir::ArrayAttr", "{}">:$argAttrs,
                   CArg<"::mlir::ArrayAttr", "{}">:$resAttrs,
                   CArg<"::mlir::UnitAttr", "{}">:$isDispatch), [{
      build($_builder, $_state, argAttrs, callee, isDispatch, resAttrs, ins, outs);
    }]>,
    OpBuilder<(ins "::llvm::StringRef":$callee, "::mlir::ValueRange":$ins,
                   "::mlir::ValueRange":$outs, "::mlir::ArrayAttr":$argAttrs,
                   "::mlir::ArrayAttr":$resAttrs, "bool":$isDispatch), [{
      build($_builder, $_state, ::mlir::FlatSymbolRefAttr::get($_builder.getContext(), callee),
            ins, outs, argAttrs, resAttrs,
            isDispatch ? $_builder.getUnitAttr() : ::mlir::UnitAttr());
    }]>,
    // The same with the (empty) result types first.
    OpBuilder<(ins "::mlir::TypeRange":$resultTypes, "::mlir::FlatSymbolRefAttr":$callee,
                   "::mlir::ValueRange":$ins, "::mlir::ValueRange":$outs,
                   CArg<"::mlir::ArrayAttr", "{}">:$argAttrs,
                   CArg<"::mlir::ArrayAttr", "{}">:$resAttrs,
                   CArg<"::mlir::UnitAttr", "{}">:$isDispatch), [{
      build($_builder, $_state, callee, ins, outs, argAttrs, resAttrs, isDispatch);
      $_state.addTypes(resultTypes);
    }]>,
    OpBuilder<(ins "::mlir::TypeRange":$resultTypes, "::llvm::StringRef":$callee,
                   "::mlir::ValueRange":$ins, "::mlir::ValueRange":$outs,
                   "::mlir::ArrayAttr":$argAttrs, "::mlir::ArrayAttr":$resAttrs,
                   "bool":$isDispatch), [{
      build($_builder, $_state, callee, ins, outs, argAttrs, resAttrs, isDispatch);
      $_state.addTypes(resultTypes);
    }]>,
  ];
  let assemblyFormat = [{
    (`dispatch` $isDispatch^)? $callee `(` $ins `)` (`outs` `=` `(` $outs^ `)`)? attr-dict
  }];
}

#endif // TARSEL_ZULK_CALL_OPS_TD
