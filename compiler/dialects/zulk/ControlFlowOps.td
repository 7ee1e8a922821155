//===- ControlFlowOps.td - jump, branch and label ops ---------------------===//
//
// Control moves by destination, not by MLIR successors: a label name while
// the program is built, a position in the region's chain once resolved.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_ZULK_CONTROL_FLOW_OPS_TD
#define TARSEL_ZULK_CONTROL_FLOW_OPS_TD

include "ZulkOpBase.td"

def ZULK_LabelOp : ZULK_InstructionOp<"label"> {
  let summary = "names a position in the region's chain";
  let arguments = (ins StrAttr:$sym_name);
  let assemblyFormat = "$sym_name `:` attr-dict";
}

def ZULK_JumpOp : ZULK_InstructionOp<"jump"> {
  let summary = "moves control to a destination";
  let arguments = (ins ZULK_Destination:$dest);
  let assemblyFormat = "`->` $dest attr-dict";
  let hasVerifier = 1;
  let hasCanonicalizer = 1;
}

def ZULK_BranchOp : ZULK_InstructionOp<"branch"> {
  let summary = "moves control to a destination depending on a register";
  let arguments = (ins ZULK_Register:$condition, ZULK_Destination:$dest);
  let assemblyFormat = "$condition `->` $dest attr-dict";
  let hasVerifier = 1;
  let hasCanonicalizer = 1;
}

#endif // TARSEL_ZULK_CONTROL_FLOW_OPS_TD
