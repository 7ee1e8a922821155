//===- ZulkAttrs.td - attributes of the program dialect -------------------===//
//
// Written as `key = value` lists in any order on input and in declaration
// order on output. The empty summaries make the attributes' property
// constraints read "failed to satisfy constraint: " alone.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_ZULK_ATTRS_TD
#define TARSEL_ZULK_ATTRS_TD

include "ZulkBase.td"
include "ZulkEnums.td"
include "mlir/IR/BuiltinAttributeInterfaces.td"

class ZULK_Attr<string name, string attrMnemonic>
    : AttrDef<ZULK_Dialect, name> {
  let mnemonic = attrMnemonic;
  let summary = "";
}

// An enumerator in program form: its integer and its keyword.
def ZULK_EnumAttr : ZULK_Attr<"Enum", "enum"> {
  let parameters = (ins "int64_t":$value, "StringAttr":$valueName);
  let assemblyFormat = "`<` struct(params) `>`";
}

// A place in the program's data: segment, record within it, byte offset
// within the record. -1 in a field means unset.
def ZULK_DataRefAttr : ZULK_Attr<"DataRef", "data_ref"> {
  let parameters = (ins "int32_t":$segment, "int32_t":$record,
                        "int64_t":$offset);
  let assemblyFormat = "`<` struct(params) `>`";
  let builders = [
    AttrBuilder<(ins), [{ return $_get($_ctxt, -1, -1, int64_t(-1)); }]>,
  ];
  let skipDefaultBuilders = 0;
  let extraClassDeclaration = [{
    /// True when none of the three fields is unset (-1).
    bool isResolved() const {
      return getSegment() != -1 && getRecord() != -1 && getOffset() != -1;
    }
  }];
}

// A program symbol: what it names, its name in the program file, its
// signature in program form, one intent per output and the attributes the
// file stores with it.
def ZULK_SymbolAttr : ZULK_Attr<"Symbol", "symbol"> {
  let parameters = (ins
    EnumParameter<ZULK_SymbolKind>:$kind,
    "StringAttr":$name,
    "FunctionType":$type,
    "ArrayAttr":$output_intents,
    DefaultValuedParameter<"DictionaryAttr", "::mlir::DictionaryAttr::get($_ctxt)">:$attributes);
  let assemblyFormat = "`<` struct(params) `>`";
  let builders = [
    AttrBuilder<(ins "SymbolKind":$kind, "StringAttr":$name,
                     "TypeRange":$inputs, "TypeRange":$results,
                     "ArrayAttr":$outputIntents, "DictionaryAttr":$attributes), [{
      return $_get($_ctxt, kind, name, FunctionType::get($_ctxt, inputs, results),
                   outputIntents, attributes);
    }]>,
    AttrBuilder<(ins "SymbolKind":$kind, "::llvm::StringRef":$name,
                     "TypeRange":$inputs, "TypeRange":$results,
                     "::llvm::ArrayRef<Attribute>":$outputIntents,
                     "::llvm::ArrayRef<NamedAttribute>":$attributes), [{
      return $_get($_ctxt, kind, StringAttr::get($_ctxt, name),
                   FunctionType::get($_ctxt, inputs, results),
                   ArrayAttr::get($_ctxt, outputIntents),
                   DictionaryAttr::get($_ctxt, attributes));
    }]>,
  ];
}

#endif // TARSEL_ZULK_ATTRS_TD
