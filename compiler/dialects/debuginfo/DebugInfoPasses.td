//===- DebugInfoPasses.td - passes of the debug-info locations -----------===//

#ifndef TARSEL_DEBUGINFO_PASSES_TD
#define TARSEL_DEBUGINFO_PASSES_TD

include "mlir/Pass/PassBase.td"

def ReplaceLocationsWithDebugInfo : Pass<"replace-locations-with-debuginfo", "::mlir::ModuleOp"> {
  let summary = "Replace all locations with DebugInfo locations";
  let options = [
    Option<"applyIfDebugInfoPresent", "apply-if-debug-info-present", "bool", /*default=*/"false",
           "Only replace locations when debug-info locations are already present.">
  ];
  let dependentDialects = ["::mlir::QUIB::DebugInfo::DebugInfoDialect"];
}

def InlineDebugInfoLocationScopes : Pass<"inline-debuginfo-location-scopes", "::mlir::ModuleOp"> {
  let summary = "Inline all debuginfo.location scopes";
  let dependentDialects = ["::mlir::QUIB::DebugInfo::DebugInfoDialect"];
}

def VerifyUniqueDebugInfoRecordOps : Pass<"verify-unique-debuginfo-record-ops", "::mlir::ModuleOp"> {
  let summary = "Verify that all DI_RecordOp ids are unique within the module";
  let dependentDialects = ["::mlir::QUIB::DebugInfo::DebugInfoDialect"];
}

#endif // TARSEL_DEBUGINFO_PASSES_TD
