//===- UdmlPasses.td - passes of the import dialect -----------------------===//

#ifndef TARSEL_UDML_PASSES_TD
#define TARSEL_UDML_PASSES_TD

include "mlir/Pass/PassBase.td"

def VerifyIntentProviders : Pass<"verify-intent-providers", "::mlir::ModuleOp"> {
  let summary = "Verifies that IntentProviderOpInterface implementations return consistent results.";
  let description = [{
    Asks every operation that provides intents for its input and output
    intents and checks that it reports one per input and one per output.
  }];
  let dependentDialects = ["::mlir::udml::UDMLDialect"];
}

#endif // TARSEL_UDML_PASSES_TD
