//===- UdmlInterfaces.td - intents of operations --------------------------===//

#ifndef TARSEL_UDML_INTERFACES_TD
#define TARSEL_UDML_INTERFACES_TD

include "mlir/IR/OpBase.td"

def UDML_IntentProviderOpInterface : OpInterface<"IntentProviderOpInterface"> {
  let cppNamespace = "::mlir::udml";
  let description = [{
    Reports how each input and each output of an operation is used. Callees
    are resolved in `symbolTables`, or in a fresh collection when it is null.
  }];
  let methods = [
    InterfaceMethod<[{
        One intent per operand, or per function argument for a function-like
        operation.
      }],
      "::llvm::SmallVector<::mlir::udml::IntentAttr>", "getInputIntents",
      (ins "::mlir::SymbolTableCollection *":$symbolTables)>,
    InterfaceMethod<[{
        One intent per result, or per function result for a function-like
        operation.
      }],
      "::llvm::SmallVector<::mlir::udml::IntentAttr>", "getOutputIntents",
      (ins "::mlir::SymbolTableCollection *":$symbolTables)>,
  ];
}

#endif // TARSEL_UDML_INTERFACES_TD
