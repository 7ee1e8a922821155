//===- ControlFlowOps.td - structured control flow and terminators --------===//
//
// The region-branching ops `tarsel.if` and `tarsel.while`, and their
// terminators: `tarsel.condition`, which ends the `before` region of a while
// and decides whether the loop goes on, and `tarsel.yield`, the terminator of
// the dialect's single-block regions (the branches of an if, the body of a
// while, the combiner of `tarsel.reduce` and `tarsel.reduce_index`, the
// update function of `tarsel.scatter_nd`, the end of a decomposition). Its
// operands are the values the region hands back to its parent. Hand-written
// semantics are in ControlFlowOps.cpp.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_CONTROL_FLOW_OPS_TD
#define TARSEL_CONTROL_FLOW_OPS_TD

include "TarselOpBase.td"
include "mlir/Interfaces/ControlFlowInterfaces.td"

// A terminator whose successors are those its direct parent reports for the
// terminator's region; none when the parent does not branch between regions.
defvar Tarsel_RegionBranchTerminator =
    DeclareOpInterfaceMethods<RegionBranchTerminatorOpInterface,
                              ["getSuccessorRegions"]>;

// Terminates the condition region of a `tarsel.while`: operand 0 decides
// whether the loop goes on, the other operands go to the `after` region or
// become the loop's results.
def Tarsel_ConditionOp
    : Tarsel_Op<"condition", [HasParent<"WhileOp">, Tarsel_RegionBranchTerminator,
                              Pure, Terminator]> {
  let summary = "loop condition and the values forwarded from a while's before region";
  let arguments = (ins Tarsel_AsRankedTensor<Tarsel_BoolTensor0D>:$condition,
                       Variadic<AnyType>:$args);
  let assemblyFormat = [{
    $condition (`,` $args^)? `:` `(` type($condition) (`,` type($args)^)? `)`
    attr-dict
  }];
}

// Runs `thenRegion` or `elseRegion` by a Boolean scalar. Both branches are
// single blocks ended by `tarsel.yield`, whose operands become the results;
// the else branch may be left out when the op has no results.
def Tarsel_IfOp
    : Tarsel_Op<"if", [SingleBlock, SingleBlockImplicitTerminator<"YieldOp">,
                       NoRegionArguments,
                       DeclareOpInterfaceMethods<RegionBranchOpInterface>,
                       RecursiveMemoryEffects]> {
  let summary = "runs one of two regions by a Boolean scalar";
  let arguments = (ins Tarsel_AsRankedTensor<Tarsel_BoolTensor0D>:$condition);
  let results = (outs Variadic<AnyType>:$results);
  let regions = (region SizedRegion<1>:$thenRegion, MaxSizedRegion<1>:$elseRegion);
  // The arrow and the result types are written only for an if with results:
  // an empty type list could not be read back.
  let assemblyFormat = [{
    $condition $thenRegion (`else` $elseRegion^)? `:` type($condition)
    (`->` type($results)^)? attr-dict
  }];
  let extraClassDeclaration = [{
    /// The block of the then branch.
    ::mlir::Block *thenBlock() { return &getThenRegion().front(); }
    /// The block of the else branch; null when the op has none.
    ::mlir::Block *elseBlock() {
      return getElseRegion().empty() ? nullptr : &getElseRegion().front();
    }
  }];
  let hasVerifier = 1;
  let hasCanonicalizer = 1;
}

// A loop over two single-block regions: `before` receives the loop-carried
// values and ends in `tarsel.condition`, which leaves the loop or passes its
// values to `after`; `after` ends in `tarsel.yield`, whose values go back to
// `before`.
def Tarsel_WhileOp
    : Tarsel_Op<"while", [SingleBlock,
                          DeclareOpInterfaceMethods<RegionBranchOpInterface,
                                                    ["getEntrySuccessorOperands"]>,
                          RecursiveMemoryEffects]> {
  let summary = "a loop of a condition region and a body region";
  let arguments = (ins Variadic<AnyType>:$inits);
  let results = (outs Variadic<AnyType>:$results);
  let regions = (region SizedRegion<1>:$before, SizedRegion<1>:$after);
  // Each type list is written only when it is not empty: an empty pair of
  // parentheses could not be read back.
  let assemblyFormat = [{
    ($inits^)? $before `do` $after (`:` `(` type($inits)^ `)`)?
    (`->` `(` type($results)^ `)`)? attr-dict
  }];
}

// Any region may end with it; what its operands must be is the parent's to
// check. A parent without region-branch semantics (a reduction's combiner)
// gives it no successors.
def Tarsel_YieldOp
    : Tarsel_Op<"yield", [Tarsel_RegionBranchTerminator, Pure, Terminator]> {
  let summary = "values a region hands back to its parent";
  let arguments = (ins Variadic<AnyType>:$values);
  let builders = [OpBuilder<(ins), [{ build($_builder, $_state, ::mlir::ValueRange()); }]>];
  let assemblyFormat = "($values^ `:` type($values))? attr-dict";
}

#endif // TARSEL_CONTROL_FLOW_OPS_TD
