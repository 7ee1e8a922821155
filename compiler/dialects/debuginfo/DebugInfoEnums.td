//===- DebugInfoEnums.td - flag sets and kinds of the debug-info dialect --===//
//
// The keyword tables below drive the text of each flag set in both
// directions, the message listing the keywords, and the valid-bit masks.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_DEBUGINFO_ENUMS_TD
#define TARSEL_DEBUGINFO_ENUMS_TD

include "mlir/IR/EnumAttr.td"

//===----------------------------------------------------------------------===//
// DIFlags
//===----------------------------------------------------------------------===//

def DI_FlagBit0 : I32BitEnumAttrCaseBit<"Bit0", 0>;
def DI_FlagBit1 : I32BitEnumAttrCaseBit<"Bit1", 1>;

// The access keywords are groups over the two low bits, so that the text of
// a value names them (widest first) and never the plain bit keywords.
def DIFlags : I32BitEnumAttr<"DIFlags", "LLVM DI flags", [
    I32BitEnumAttrCaseNone<"Zero">,
    DI_FlagBit0,
    DI_FlagBit1,
    I32BitEnumAttrCaseGroup<"Private", [DI_FlagBit0]>,
    I32BitEnumAttrCaseGroup<"Protected", [DI_FlagBit1]>,
    I32BitEnumAttrCaseGroup<"Public", [DI_FlagBit0, DI_FlagBit1]>,
    I32BitEnumAttrCaseBit<"FwdDecl", 2>,
    I32BitEnumAttrCaseBit<"OrvelBlock", 3>,
    I32BitEnumAttrCaseBit<"ReservedBit4", 4>,
    I32BitEnumAttrCaseBit<"Virtual", 5>,
    I32BitEnumAttrCaseBit<"Artificial", 6>,
    I32BitEnumAttrCaseBit<"Explicit", 7>,
    I32BitEnumAttrCaseBit<"Prototyped", 8>,
    I32BitEnumAttrCaseBit<"ObjcClassComplete", 9>,
    I32BitEnumAttrCaseBit<"ObjectPointer", 10>,
    I32BitEnumAttrCaseBit<"Vector", 11>,
    I32BitEnumAttrCaseBit<"StaticMember", 12>,
    I32BitEnumAttrCaseBit<"LValueReference", 13>,
    I32BitEnumAttrCaseBit<"RValueReference", 14>,
    I32BitEnumAttrCaseBit<"ExportSymbols", 15>,
    // The three inheritance keywords share one bit.
    I32BitEnumAttrCaseBit<"SingleInheritance", 16>,
    I32BitEnumAttrCaseBit<"MultipleInheritance", 16>,
    I32BitEnumAttrCaseBit<"VirtualInheritance", 16>,
    I32BitEnumAttrCaseBit<"IntroducedVirtual", 18>,
    I32BitEnumAttrCaseBit<"BitField", 19>,
    I32BitEnumAttrCaseBit<"NoReturn", 20>,
    I32BitEnumAttrCaseBit<"TypePassByValue", 22>,
    I32BitEnumAttrCaseBit<"TypePassByReference", 23>,
    I32BitEnumAttrCaseBit<"EnumClass", 24>,
    I32BitEnumAttrCaseBit<"Thunk", 25>,
    I32BitEnumAttrCaseBit<"NonTrivial", 26>,
    I32BitEnumAttrCaseBit<"BigEndian", 27>,
    I32BitEnumAttrCaseBit<"LittleEndian", 28>,
    I32BitEnumAttrCaseBit<"AllCallsDescribed", 29>]> {
  let cppNamespace = "::mlir::QUIB::DebugInfo";
  let printBitEnumPrimaryGroups = 1;
}

//===----------------------------------------------------------------------===//
// SubprogramFlags
//===----------------------------------------------------------------------===//

def SubprogramFlags : I32BitEnumAttr<"SubprogramFlags", "LLVM DISubprogram flags", [
    I32BitEnumAttrCaseBit<"Virtual", 0>,
    I32BitEnumAttrCaseBit<"PureVirtual", 1>,
    I32BitEnumAttrCaseBit<"LocalToUnit", 2>,
    I32BitEnumAttrCaseBit<"Definition", 3>,
    I32BitEnumAttrCaseBit<"Optimized", 4>,
    I32BitEnumAttrCaseBit<"Pure", 5>,
    I32BitEnumAttrCaseBit<"Elemental", 6>,
    I32BitEnumAttrCaseBit<"Recursive", 7>,
    I32BitEnumAttrCaseBit<"MainSubprogram", 8>,
    I32BitEnumAttrCaseBit<"Deleted", 9>,
    I32BitEnumAttrCaseBit<"ObjCDirect", 11>]> {
  let cppNamespace = "::mlir::QUIB::DebugInfo";
}

//===----------------------------------------------------------------------===//
// Emission and name-table kinds
//===----------------------------------------------------------------------===//

def DIEmissionKind : I64EnumAttr<"DIEmissionKind", "LLVM debug emission kind", [
    I64EnumAttrCase<"None", 0>,
    I64EnumAttrCase<"Full", 1>,
    I64EnumAttrCase<"LineTablesOnly", 2>,
    I64EnumAttrCase<"DebugDirectivesOnly", 3>]> {
  let cppNamespace = "::mlir::QUIB::DebugInfo";
}

def DINameTableKind : I64EnumAttr<"DINameTableKind", "LLVM debug name table kind", [
    I64EnumAttrCase<"Default", 0>,
    I64EnumAttrCase<"GNU", 1>,
    I64EnumAttrCase<"None", 2>,
    I64EnumAttrCase<"Orvel", 3>]> {
  let cppNamespace = "::mlir::QUIB::DebugInfo";
}

#endif // TARSEL_DEBUGINFO_ENUMS_TD
