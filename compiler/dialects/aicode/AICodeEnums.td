//===- AICodeEnums.td - enumerations of the aicode dialect -----------------===//
//
// The keyword tables below drive the text of each enumeration in both
// directions and the message listing the keywords.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_AICODE_ENUMS_TD
#define TARSEL_AICODE_ENUMS_TD

include "mlir/IR/EnumAttr.td"

// Bit 10 has no keyword.
def AICode_SubprogramFlagsV1
    : I32BitEnumAttr<"SubprogramFlagsV1", "LLVM DISubprogram flags (versioned)", [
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
        I32BitEnumAttrCaseBit<"ObjCDirect", 11>,
      ]> {
  let cppNamespace = "::AICode";
  let separator = "|";
  let genSpecializedAttr = 0;
}

#endif // TARSEL_AICODE_ENUMS_TD
