//===- SerializationAttrs.td - generic value attributes --------------------===//
//
// The version-independent value containers in which the dialect stores
// values: strings, integers of any width, lists, dictionaries and the opaque
// attribute that carries any other value as a name with parameters. None has
// a verifier; `get` takes any parameters.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_AICODE_SERIALIZATION_ATTRS_TD
#define TARSEL_AICODE_SERIALIZATION_ATTRS_TD

include "compiler/dialects/aicode/AICodeBase.td"

def AICODE_StringAttr : AICode_Attr<"SerializationString", "serialization.string"> {
  let summary = "a string";
  let parameters = (ins StringRefParameter<"the text">:$value);
  let assemblyFormat = "`<` $value `>`";
}

// The value's own width is normally `bitWidth` (the parser fits it), but
// values of different widths make different attributes.
def AICODE_IntegerAttr : AICode_Attr<"SerializationInteger", "serialization.integer"> {
  let summary = "an integer of any width, signed or unsigned";
  let parameters = (ins "uint32_t":$bitWidth, "bool":$isUnsigned,
                        APIntParameter<"the value">:$value);
  let hasCustomAssemblyFormat = 1;
}

def AICODE_ArrayAttr : AICode_Attr<"SerializationArray", "serialization.array"> {
  let summary = "a list of attributes";
  let parameters = (ins OptionalArrayRefParameter<"::mlir::Attribute">:$value);
  let assemblyFormat = "`<` (`[` $value^ `]`)? `>`";
}

// Entries keep the order given; keys are neither sorted nor tested for
// repeats.
def AICODE_DictionaryAttr : AICode_Attr<"SerializationDictionary", "serialization.dictionary"> {
  let summary = "a list of named entries";
  let parameters = (ins OptionalArrayRefParameter<"::AICode::SerializationOpaqueAttr">:$value);
  let assemblyFormat = "`<` (`{` $value^ `}`)? `>`";
}

def AICODE_OpaqueAttr : AICode_Attr<"SerializationOpaque", "serialization.opaque"> {
  let summary = "a value carried by name with a list of parameters";
  let parameters = (ins StringRefParameter<"the name">:$name,
                        OptionalArrayRefParameter<"::mlir::Attribute">:$parameters);
  let assemblyFormat = "`<` $name (`=` `[` $parameters^ `]`)? `>`";
}

#endif // TARSEL_AICODE_SERIALIZATION_ATTRS_TD
