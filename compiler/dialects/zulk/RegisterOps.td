//===- RegisterOps.td - register and context ops --------------------------===//
//
// Each op names every register it reads or writes as an operand, the
// written one included; none has results.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_ZULK_REGISTER_OPS_TD
#define TARSEL_ZULK_REGISTER_OPS_TD

include "ZulkOpBase.td"

def ZULK_MoveOp : ZULK_InstructionOp<"move", [
    SameOperandsElementType, SameOperandsShape]> {
  let summary = "copies one register into another";
  let arguments = (ins ZULK_Register:$src, ZULK_Register:$dst);
  let assemblyFormat = "$src `to` $dst attr-dict";
  let hasCanonicalizer = 1;
}

def ZULK_LoadImmOp : ZULK_InstructionOp<"load_imm", [
    SameOperandsElementType, SameOperandsShape]> {
  let summary = "loads an immediate constant into a register";
  let arguments = (ins AnyAttrOf<[Builtin_IntegerAttr, Builtin_FloatAttr, IndexAttr]>:$imm,
                       ZULK_Register:$dst);
  let assemblyFormat = "$dst attr-dict";
}

def ZULK_LoadDsOp : ZULK_InstructionOp<"load_ds", [
    SameOperandsElementType, SameOperandsShape]> {
  let summary = "loads a reference to the program's data into a register";
  let arguments = (ins ZULK_DataRefAttr:$data_segment, ZULK_Register:$dst);
  let assemblyFormat = "$dst attr-dict";
}

def ZULK_GetContextOp : ZULK_InstructionOp<"get_context"> {
  let summary = "reads a slot of a context into a register";
  let arguments = (ins ZULK_Register:$context, IndexAttr:$slot,
                       ZULK_Register:$dst);
  let assemblyFormat = "$context `[` $slot `]` `outs` `=` `(` $dst `)` attr-dict";
}

def ZULK_SetContextOp : ZULK_InstructionOp<"set_context"> {
  let summary = "stores a register into a slot of a context";
  let arguments = (ins ZULK_Register:$context, IndexAttr:$slot,
                       ZULK_Register:$src);
  let assemblyFormat = "$context `[` $slot `]` `=` $src attr-dict";
}

#endif // TARSEL_ZULK_REGISTER_OPS_TD
