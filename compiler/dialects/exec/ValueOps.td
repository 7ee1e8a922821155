//===- ValueOps.td - context slots, scalars and type queries --------------===//
//
// The ops that carry values that are not buffers: `exec.context_extract` and
// `exec.context_insert` read and replace one slot of a context value,
// `exec.scalar` is a scalar constant, `exec.get_type` reifies a value's type
// as a meta value and `exec.is_defined` tests whether a value that may be
// absent at run time is there. Slot indices are not checked against the
// context type.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_EXEC_VALUE_OPS_TD
#define TARSEL_EXEC_VALUE_OPS_TD

include "ExecOpBase.td"
include "mlir/Interfaces/InferTypeOpInterface.td"

def Exec_ContextExtractOp : Exec_Op<"context_extract", [
    Pure, Exec_ConditionallyInferenceInvariantOpInterface,
    Exec_OutputIntentOpInterface]> {
  let summary = "reads one slot of a context";
  let arguments = (ins Exec_ContextType:$context, IndexAttr:$slot_index);
  let results = (outs EXEC_AnyValueOrMetaType:$result);
  let assemblyFormat = [{
    $context `[` $slot_index `]` `:` type(operands) `->` type(results) attr-dict
  }];
  let extraClassDeclaration = Exec_UniformIntents<"Return">.method;
}

def Exec_ContextInsertOp : Exec_Op<"context_insert", [
    Pure, Exec_OutputIntentOpInterface]> {
  let summary = "replaces one slot of a context";
  let arguments = (ins Exec_ContextType:$context, EXEC_AnyValueOrMetaType:$value,
                       IndexAttr:$slot_index);
  let results = (outs Exec_ContextType:$result);
  let assemblyFormat = [{
    $context `[` $slot_index `]` `=` $value `:` type(operands) `->` type(results)
    attr-dict
  }];
  let extraClassDeclaration = Exec_UniformIntents<"Out">.method;
  let hasCanonicalizer = 1;
}

def EXEC_Scalar : AnyTypeOf<[I1, I32, I64, F16, F32, F64, Index]>;

def Exec_ScalarOp : Exec_Op<"scalar", [
    ConstantLike, Pure, AllTypesMatch<["value", "result"]>,
    DeclareOpInterfaceMethods<InferTypeOpInterface>]> {
  let summary = "a scalar constant";
  let arguments = (ins TypedAttrInterface:$value);
  let results = (outs EXEC_Scalar:$result);
  let assemblyFormat = "$value attr-dict";
  let hasFolder = 1;
}

def Exec_GetTypeOp : Exec_Op<"get_type", [
    Pure, DeclareOpInterfaceMethods<InferTypeOpInterface, ["refineReturnTypes"]>,
    Exec_OutputIntentOpInterface, Exec_ConditionallyInferenceInvariantOpInterface]> {
  let summary = "the type of a value, as a value";
  let arguments = (ins EXEC_AnyValue:$value);
  let results = (outs Exec_MetaType:$result);
  let assemblyFormat = "`(` $value `)` attr-dict `:` functional-type(operands, results)";
  let extraClassDeclaration = Exec_UniformIntents<"Return">.method;
  let hasCanonicalizer = 1;
}

def Exec_IsDefinedOp : Exec_Op<"is_defined", [
    Pure, DeclareOpInterfaceMethods<InferTypeOpInterface>]> {
  let summary = "whether a value that may be absent is there";
  let arguments = (ins AnyTypeOf<[AnyMemRef, Tarsel_SymbolRefValue, Exec_ContextType,
                                  Tarsel_ImageValue, Exec_ComputeStreamType]>:$value);
  let results = (outs I1:$result);
  let assemblyFormat = "`(` $value `)` attr-dict `:` type($value)";
}

#endif // TARSEL_EXEC_VALUE_OPS_TD
