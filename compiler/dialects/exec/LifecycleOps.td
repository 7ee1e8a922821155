//===- LifecycleOps.td - the phases of a kernel ---------------------------===//
//
// One op per phase of a kernel's lifecycle: `exec.init` creates its context,
// `exec.prepare` and `exec.reshape` update it, `exec.infer_type` gives the
// output types as values and `exec.encode` records the kernel's work on a
// compute stream. Each is an intrinsic: the kernel id it answers (the
// kernel's name behind the phase's prefix) becomes the callee of the
// `exec.call` it is lowered to.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_EXEC_LIFECYCLE_OPS_TD
#define TARSEL_EXEC_LIFECYCLE_OPS_TD

include "ExecOpBase.td"

def Exec_InitOp : Exec_Op<"init", [
    Pure, Exec_OutputIntentOpInterface,
    Exec_ConditionallyInferenceInvariantOpInterface,
    DeclareOpInterfaceMethods<Exec_KernelBackedOpInterface>]> {
  let summary = "creates the context of a kernel";
  let arguments = (ins FlatSymbolRefAttr:$identifier,
                       Variadic<EXEC_AnyValue>:$operands);
  let results = (outs Exec_ContextType:$result);
  let assemblyFormat = [{
    `<` $identifier `>` `` `(` $operands `)` attr-dict `:`
    functional-type(operands, results)
  }];
  let extraClassDeclaration = Exec_UniformIntents<"Return">.method;
}

def Exec_PrepareOp : Exec_Op<"prepare", [
    AttrSizedOperandSegments, Exec_OutputIntentOpInterface,
    DeclareOpInterfaceMethods<Exec_DPSOpInterface>,
    DeclareOpInterfaceMethods<Exec_KernelBackedOpInterface,
                              ["getKernelAttributes"]>]> {
  let summary = "runs the prepare phase of a kernel on its context";
  let arguments = (ins FlatSymbolRefAttr:$identifier,
                       Variadic<EXEC_AnyValueOrMetaType>:$inputs,
                       Variadic<EXEC_AnyValueOrMetaType>:$outputs,
                       Exec_ContextType:$context_operand);
  let results = (outs Exec_ContextType:$result);
  let assemblyFormat = [{
    `<` $identifier `>` `` `(` $inputs `*` `,` $outputs `)` `outs` `=`
    `(` $context_operand `)` attr-dict `:` functional-type(operands, results)
  }];
  let extraClassDeclaration = Exec_UniformIntents<"InOut">.method;
  let hasVerifier = 1;
}

def Exec_ReshapeOp : Exec_Op<"reshape", [
    Pure, Exec_OutputIntentOpInterface,
    DeclareOpInterfaceMethods<Exec_DPSOpInterface>,
    Exec_ConditionallyInferenceInvariantOpInterface,
    DeclareOpInterfaceMethods<Exec_KernelBackedOpInterface>]> {
  let summary = "runs the reshape phase of a kernel on its context";
  let arguments = (ins FlatSymbolRefAttr:$identifier,
                       Variadic<EXEC_AnyValueOrMetaType>:$inputs,
                       Exec_ContextType:$context_operand);
  let results = (outs Exec_ContextType:$result);
  let assemblyFormat = [{
    `<` $identifier `>` `` `(` $inputs `)` `outs` `=` `(` $context_operand `)` attr-dict
    `:` functional-type(operands, results)
  }];
  let extraClassDeclaration = Exec_UniformIntents<"InOut">.method;
}

def Exec_InferTypeOp : Exec_Op<"infer_type", [
    AttrSizedOperandSegments, Pure, Exec_OutputIntentOpInterface,
    Exec_ConditionallyInferenceInvariantOpInterface,
    DeclareOpInterfaceMethods<Exec_KernelBackedOpInterface>,
    DeclareOpInterfaceMethods<Exec_DPSOpInterface>]> {
  let summary = "runs the type inference of a kernel";
  let arguments = (ins FlatSymbolRefAttr:$identifier,
                       Variadic<EXEC_AnyValueOrMetaType>:$inputs,
                       Variadic<Exec_MetaType>:$outputs,
                       EXEC_IntentArray:$output_intents);
  let results = (outs Variadic<Exec_MetaType>:$results);
  let assemblyFormat = [{
    `<` $identifier `>` `` `(` $inputs `)` (`outs` `=` `(` $outputs^ `)`)?
    attr-dict `:` functional-type(operands, results)
  }];
  let hasVerifier = 1;
}

def Exec_EncodeOp : Exec_Op<"encode", [
    AttrSizedOperandSegments, Exec_OutputIntentOpInterface,
    DeclareOpInterfaceMethods<Exec_DPSOpInterface>,
    DeclareOpInterfaceMethods<Exec_KernelBackedOpInterface>]> {
  let summary = "records the work of a kernel on a compute stream";
  let arguments = (ins FlatSymbolRefAttr:$identifier,
                       Exec_ComputeStreamType:$stream,
                       Variadic<EXEC_AnyValue>:$inputs,
                       Variadic<EXEC_AnyValueOrMetaType>:$outputs,
                       EXEC_IntentArray:$output_intents);
  let results = (outs Variadic<EXEC_AnyValueOrMetaType>:$results);
  let assemblyFormat = [{
    `<` $identifier `>` `` `(` $inputs `)` `outs` `=` `(` $outputs `)` `to`
    $stream attr-dict `:` functional-type(operands, results)
  }];
  let hasVerifier = 1;
}

#endif // TARSEL_EXEC_LIFECYCLE_OPS_TD
