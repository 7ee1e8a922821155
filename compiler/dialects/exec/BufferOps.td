//===- BufferOps.td - buffers and their views -----------------------------===//
//
// The ops that create, reinterpret, fill, read and release the values kernel
// calls work on: `exec.alloc` (a fresh buffer, shaped at run time by a meta
// value when its type does not say), `exec.alloc_const` (the buffer of a
// global constant), `exec.alloc_view` (a buffer read as another type from an
// offset on), `exec.copy` (a kernel copy in destination-passing style),
// `exec.load` (a new value from a source) and `exec.dealloc` (releases).
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_EXEC_BUFFER_OPS_TD
#define TARSEL_EXEC_BUFFER_OPS_TD

include "ExecOpBase.td"
include "mlir/Interfaces/InferTypeOpInterface.td"

def Exec_AllocOp : Exec_Op<"alloc", [
    Exec_OutputIntentOpInterface, Exec_ConditionallyInferenceInvariantOpInterface]> {
  let summary = "allocates a buffer of its result type";
  let arguments = (ins Optional<Exec_MetaType>:$meta_type);
  let results = (outs Res<EXEC_AnyValue, "",
                          [MemAlloc<DefaultResource, 0, FullEffect>]>:$result);
  let builders = [
    OpBuilder<(ins "::mlir::Type":$result), [{
      build($_builder, $_state, result, ::mlir::Value());
    }]>,
  ];
  let assemblyFormat = "`(` $meta_type `)` attr-dict `:` functional-type(operands, results)";
  let extraClassDeclaration = Exec_UniformIntents<"Return">.method;
  let hasVerifier = 1;
  let hasCanonicalizer = 1;
}

def Exec_AllocConstOp : Exec_Op<"alloc_const", [
    Pure, DeclareOpInterfaceMethods<SymbolUserOpInterface>,
    DeclareOpInterfaceMethods<Exec_OutputIntentOpInterface, ["getResultEffects"]>,
    Exec_ConditionallyInferenceInvariantOpInterface]> {
  let summary = "the buffer of a global constant";
  let arguments = (ins FlatSymbolRefAttr:$name);
  let results = (outs EXEC_AnyValue:$result);
  let assemblyFormat = "$name `:` type($result) attr-dict";
}

def Exec_AllocViewOp : Exec_Op<"alloc_view", [
    Pure,
    DeclareOpInterfaceMethods<Exec_OutputIntentOpInterface, ["getResultEffects"]>,
    Exec_ConditionallyInferenceInvariantOpInterface]> {
  let summary = "a buffer read as a value of another type, from an offset on";
  let arguments = (ins EXEC_AnyValue:$source, IndexAttr:$offset,
                       UnitAttr:$is_type_adaptation);
  let results = (outs EXEC_AnyValue:$result);
  // The parentheses take an operand list; the one-operand trait refuses
  // other counts when the op is verified.
  let assemblyFormat = "`(` operands `)` attr-dict `:` functional-type(operands, results)";
  let hasVerifier = 1;
  let hasCanonicalizer = 1;
}

// The copy reads its source and writes its destination, so it is neither
// dead while its destination is read later nor free to move.
def Exec_CopyOp : Exec_Op<"copy", [
    SameOperandsAndResultType, DeclareOpInterfaceMethods<Exec_DPSOpInterface>,
    Exec_OutputIntentOpInterface,
    DeclareOpInterfaceMethods<Exec_KernelBackedOpInterface>,
    Exec_EncodingKernelBackedOpInterface, InferTypeOpInterface]> {
  let summary = "copies its source into its destination";
  let arguments = (ins Arg<EXEC_AnyValue, "", [MemRead]>:$source,
                       Arg<EXEC_AnyValue, "", [MemWrite]>:$destination);
  let results = (outs EXEC_AnyValue:$result);
  let assemblyFormat = [{
    `(` $source `)` `outs` `=` `(` $destination `)` attr-dict `:`
    functional-type(operands, results)
  }];
  let extraClassDeclaration = Exec_UniformIntents<"Out">.method;
}

// The load reads its source: two loads with a write to the source between
// them are different values.
def Exec_LoadOp : Exec_Op<"load", [
    AlwaysSpeculatable, Exec_OutputIntentOpInterface]> {
  let summary = "a new value from a source";
  let arguments = (ins Arg<EXEC_AnyValue, "", [MemRead]>:$source);
  let results = (outs EXEC_AnyValue:$result);
  let assemblyFormat = "$source `:` type($source) `->` type($result) attr-dict";
  let extraClassDeclaration = Exec_UniformIntents<"Return">.method;
}

def Exec_DeallocOp : Exec_Op<"dealloc", [
    Exec_ConditionallyInferenceInvariantOpInterface]> {
  let summary = "releases its operands";
  let arguments = (ins Arg<Variadic<EXEC_AnyValueOrMetaType>, "",
                           [MemFree<DefaultResource, 0, FullEffect>]>:$operands);
  // `exec.dealloc %a, %b : t1, t2`; without operands `exec.dealloc :`, which
  // reads back even when an op with results follows.
  let hasCustomAssemblyFormat = 1;
}

#endif // TARSEL_EXEC_BUFFER_OPS_TD
