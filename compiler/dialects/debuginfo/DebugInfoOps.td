//===- DebugInfoOps.td - ops of the debug-info dialect --------------------===//
//
// Two statements about one SSA value; neither has results. Both stay through
// dead-code elimination: the record op declares a write, and the value op
// declares no effect information at all.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_DEBUGINFO_OPS_TD
#define TARSEL_DEBUGINFO_OPS_TD

include "compiler/dialects/debuginfo/DebugInfoTypes.td"
include "mlir/Interfaces/SideEffectInterfaces.td"

class DI_Op<string mnemonic, list<Trait> traits = []>
    : Op<DebugInfo_Dialect, mnemonic, traits>;

def DI_RecordOp : DI_Op<"record", [MemoryEffects<[MemWrite]>]> {
  let summary = "ties a value to a numeric record identifier";
  let arguments = (ins AnyType:$input, UI64Attr:$id);
  let assemblyFormat = "`(` $input `:` type($input) `)` $id attr-dict";
}

def DI_ValueOp : DI_Op<"value"> {
  let summary = "ties a value to a source-level local variable";
  let arguments = (ins AnyType:$input, DI_LocalVariableAttr:$variable);
  // The variable is written in its short form (an alias reference or the
  // bare parameter list), and in full when neither would keep its type.
  let assemblyFormat = [{
    `(` $input `:` type($input) `)` custom<Variable>($variable) attr-dict
  }];
  let hasVerifier = 1;
}

#endif // TARSEL_DEBUGINFO_OPS_TD
