//===- TorchImportAttrs.td - stack traces of imported ops -----------------===//

#ifndef TARSEL_TORCHIMPORT_ATTRS_TD
#define TARSEL_TORCHIMPORT_ATTRS_TD

include "TorchImportBase.td"
include "mlir/IR/AttrTypeBase.td"

def TorchImport_StackTraceAttr : AttrDef<TorchImport_Dialect, "TorchImport_StackTrace"> {
  let mnemonic = "stack_trace";
  let cppClassName = "TorchImport_StackTraceAttr";
  let summary = "the stack trace of an imported op, one string per frame";
  let parameters = (ins ArrayRefParameter<"StringAttr">:$stackTrace);
  let assemblyFormat = "`<` $stackTrace `>`";
  let genVerifyDecl = 1;
}

#endif // TARSEL_TORCHIMPORT_ATTRS_TD
