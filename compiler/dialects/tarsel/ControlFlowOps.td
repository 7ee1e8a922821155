//===- ControlFlowOps.td - region terminators -----------------------------===//
//
// `tarsel.yield`, the terminator of the dialect's single-block regions: the
// combiner of `tarsel.reduce` and `tarsel.reduce_index`, the update function
// of `tarsel.scatter_nd`, and the end of a decomposition. Its operands are
// the values the region hands back to its parent. Hand-written semantics are
// in ControlFlowOps.cpp.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_CONTROL_FLOW_OPS_TD
#define TARSEL_CONTROL_FLOW_OPS_TD

include "TarselOpBase.td"
include "mlir/Interfaces/ControlFlowInterfaces.td"

// Any region may end with it; what its operands must be is the parent's to
// check. A parent without region-branch semantics (a reduction's combiner)
// gives it no successors.
def Tarsel_YieldOp
    : Tarsel_Op<"yield", [DeclareOpInterfaceMethods<RegionBranchTerminatorOpInterface,
                                                    ["getSuccessorRegions"]>,
                          Pure, Terminator]> {
  let summary = "values a region hands back to its parent";
  let arguments = (ins Variadic<AnyType>:$values);
  let builders = [OpBuilder<(ins), [{ build($_builder, $_state, ::mlir::ValueRange()); }]>];
  let assemblyFormat = "($values^ `:` type($values))? attr-dict";
}

#endif // TARSEL_CONTROL_FLOW_OPS_TD
