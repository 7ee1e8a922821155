//===- ZulkTypes.td - types of the program dialect ------------------------===//

#ifndef TARSEL_ZULK_TYPES_TD
#define TARSEL_ZULK_TYPES_TD

include "ZulkBase.td"

class ZULK_Type<string name, string typeMnemonic>
    : TypeDef<ZULK_Dialect, name> {
  let mnemonic = typeMnemonic;
}

// The one value type of program code. Its summary is the text of every
// register operand's constraint message.
def ZULK_RegisterType : ZULK_Type<"Register", "reg"> {
  let summary = "A register in the ZULK dialect that abstracts away concrete types";
}

// A value type in program form: the kind name the program file records and
// the kind's parameters.
def ZULK_OperandType : ZULK_Type<"Operand", "type"> {
  let summary = "a value type in program form";
  let parameters = (ins StringRefParameter<>:$name, "ArrayAttr":$attrs);
  let assemblyFormat = "`<` $name `:` $attrs `>`";
}

#endif // TARSEL_ZULK_TYPES_TD
