//===- TargetSpecOps.td - the target of a compilation ---------------------===//
//
// `tarsel.target_spec` records in a module the target a compilation is for
// (target triple, system-on-chip name, delegate options) and how far the
// compilation has gone (`full`, `partial`, `finalized`). The target-spec
// insertion pass puts one into a module that has none; delegate compilation
// reads its compilation kind.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_TARGET_SPEC_OPS_TD
#define TARSEL_TARGET_SPEC_OPS_TD

include "TarselOpBase.td"

// The compilation kind, described for the op's messages.
def Tarsel_CompilationKind : ConfinedAttr<CompilationAttr, []> {
  let summary = "The compilation types: 'full' | 'partial' | 'finalized'";
}

// The target description; its constraint has no description of its own.
def Tarsel_TargetSpecValue : ConfinedAttr<TARSEL_TargetSpecAttr, []> {
  let summary = "";
}

// No memory-effect interface: the op stands for the whole module's target,
// so MLIR must not move or drop it.
def Tarsel_TargetSpecOp : Tarsel_Op<"target_spec"> {
  let summary = "the target and compilation kind of a module";
  let arguments = (ins Tarsel_TargetSpecValue:$spec,
                       DefaultValuedAttr<Tarsel_CompilationKind,
                                         "::mlir::tarsel::Compilation::full">:$compilation);
  let assemblyFormat = [{
    `` `{` `spec` `=` $spec `,` `compilation` `=` $compilation attr-dict `}`
  }];
}

#endif // TARSEL_TARGET_SPEC_OPS_TD
