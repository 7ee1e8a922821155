//===- TorchImportOps.td - the terminator of imported regions -------------===//

#ifndef TARSEL_TORCHIMPORT_OPS_TD
#define TARSEL_TORCHIMPORT_OPS_TD

include "TorchImportBase.td"
include "TorchImportAttrs.td"
include "TorchImportTypes.td"

// The class is `TorchImport_YieldOp`: ODS takes the class name from what
// follows the first underscore.
def TorchImport_TorchImport_YieldOp : Op<TorchImport_Dialect, "_yield", [Terminator]> {
  let summary = "ends a region of an imported op with its values";
  let arguments = (ins Variadic<AnyType>:$operands);
  let builders = [OpBuilder<(ins), [{ build($_builder, $_state, ::mlir::ValueRange()); }]>];
  // `operands attr-dict : (types) -> ()`; an empty operand list reads back.
  let hasCustomAssemblyFormat = 1;
}

#endif // TARSEL_TORCHIMPORT_OPS_TD
