//===- TorchImportTypes.td - the tuple type of imported graphs ------------===//

#ifndef TARSEL_TORCHIMPORT_TYPES_TD
#define TARSEL_TORCHIMPORT_TYPES_TD

include "TorchImportBase.td"
include "mlir/IR/AttrTypeBase.td"

def TorchImport_TupleType : TypeDef<TorchImport_Dialect, "TorchImport_Tuple"> {
  let mnemonic = "tuple";
  let cppClassName = "TorchImport_TupleType";
  let summary = "a tuple of types";
  let parameters = (ins ArrayRefParameter<"::mlir::Type">:$elementTypes);
  // `<>` is read too, so that an empty tuple reads back as it prints.
  let hasCustomAssemblyFormat = 1;
}

#endif // TARSEL_TORCHIMPORT_TYPES_TD
