//===- TorchImportBase.td - the Torch import dialect ----------------------===//

#ifndef TARSEL_TORCHIMPORT_BASE_TD
#define TARSEL_TORCHIMPORT_BASE_TD

include "mlir/IR/OpBase.td"

def TorchImport_Dialect : Dialect {
  let name = "TorchImport";
  let cppNamespace = "::mlir::QUIB::Compiler::TorchImport";
  let summary = "graphs as imported from Torch, before their lowering";
  let description = [{
    Imported operations are unregistered `TorchImport.<name>` operations in
    generic form, recognised by name by the lowering; the dialect declares
    the tuple type, the stack-trace attribute and the `_yield` terminator
    that such graphs need. It is extensible: types and attributes defined at
    run time are read and written through it as well.
  }];
  let isExtensible = 1;
  let useDefaultAttributePrinterParser = 1;
  let useDefaultTypePrinterParser = 1;
  let extraClassDeclaration = [{
  private:
    void registerAttributes();
    void registerTypes();
  }];
}

#endif // TARSEL_TORCHIMPORT_BASE_TD
