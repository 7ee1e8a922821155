//===- FunctionOps.td - function and value ops ----------------------------===//

#ifndef TARSEL_ZULK_FUNCTION_OPS_TD
#define TARSEL_ZULK_FUNCTION_OPS_TD

include "ZulkOpBase.td"

// One function of the program in destination-passing form: the body block's
// arguments are its inputs and then its outputs; `num_inputs` says where the
// inputs end. `sym_name` names the `zulk.symbol` that declares it.
def ZULK_FunctionOp : ZULK_Op<"function", [
    NoTerminator, SingleBlock, IsolatedFromAbove,
    DeclareOpInterfaceMethods<SymbolUserOpInterface>,
    RegionKindInterface, HasOnlyGraphRegion]> {
  let summary = "a function of the program";
  let arguments = (ins FlatSymbolRefAttr:$sym_name,
                       TypeAttrOf<FunctionType>:$function_type,
                       I16Attr:$num_inputs);
  let regions = (region SizedRegion<1>:$region);
  let hasCustomAssemblyFormat = 1;
  let hasVerifier = 1;
  let extraClassDeclaration = [{
    /// The name of the symbol the function implements.
    ::llvm::StringRef getName() { return getSymName(); }
    /// The number of outputs: the function type's inputs after the inputs.
    unsigned getNumOutputs();
    /// The function's body block.
    ::mlir::Block &getBody() { return getRegion().front(); }
  }];
}

// One register of a function.
def ZULK_ValueOp : ZULK_Op<"value", [
    HasParent<"::mlir::zulk::FunctionOp">, AlwaysSpeculatable,
    DeclareOpInterfaceMethods<InferTypeOpInterface>]> {
  let summary = "declares a register of the function";
  let results = (outs Res<ZULK_RegisterType, "", [MemAlloc]>:$result);
  let assemblyFormat = "attr-dict";
}

#endif // TARSEL_ZULK_FUNCTION_OPS_TD
