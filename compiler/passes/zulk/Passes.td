//===- Passes.td - passes of the program dialect ----------------------------===//

#ifndef TARSEL_ZULK_PASSES_TD
#define TARSEL_ZULK_PASSES_TD

include "mlir/Pass/PassBase.td"

def ResolveJumpLabels : Pass<"resolve-jump-labels", "::mlir::zulk::FunctionOp"> {
  let summary = "Resolves textual jump/branch targets to indices within a chain.";
  let dependentDialects = ["::mlir::zulk::ZULKDialect"];
}

def SimplifyZulkFunctions : Pass<"simplify-zulk-functions", "::mlir::zulk::FunctionOp"> {
  let summary = "Simplifies Zulk functions.";
  let dependentDialects = ["::mlir::zulk::ZULKDialect"];
}

#endif // TARSEL_ZULK_PASSES_TD
