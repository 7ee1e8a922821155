//===- ProgramOps.td - program, header and symbol ops ---------------------===//

#ifndef TARSEL_ZULK_PROGRAM_OPS_TD
#define TARSEL_ZULK_PROGRAM_OPS_TD

include "ZulkOpBase.td"

def ZULK_ProgramOp : ZULK_ContainerOp<"program", [
    NoRegionArguments, IsolatedFromAbove, SymbolTable]> {
  let summary = "a whole program: a symbol table of one graph block";
}

def ZULK_HeaderOp : ZULK_ContainerOp<"header"> {
  let summary = "a plain container of one graph block";
}

// One entry of the program's symbol table. The symbol attribute is written
// in its stripped form `<...>`.
def ZULK_SymbolOp : ZULK_Op<"symbol", [Symbol]> {
  let summary = "a function, kernel or delegate the program calls";
  let arguments = (ins SymbolNameAttr:$sym_name, ZULK_SymbolAttr:$symbol);
  let assemblyFormat = "$sym_name $symbol attr-dict";
  let hasVerifier = 1;
}

#endif // TARSEL_ZULK_PROGRAM_OPS_TD
