//===- ZulkEnums.td - enumerations of the program dialect -----------------===//

#ifndef TARSEL_ZULK_ENUMS_TD
#define TARSEL_ZULK_ENUMS_TD

include "mlir/IR/EnumAttr.td"

// What a program symbol names; the program writer stores the number.
def ZULK_SymbolKind : I64EnumAttr<"SymbolKind", "", [
    I64EnumAttrCase<"function", 0>,
    I64EnumAttrCase<"kernel", 1>,
    I64EnumAttrCase<"delegate", 2>]> {
  // Written without the leading "::": the parse messages name the type.
  let cppNamespace = "mlir::zulk";
  let genSpecializedAttr = 0;
}

#endif // TARSEL_ZULK_ENUMS_TD
