//===- TarselTypes.td - types of the model dialect ------------------------===//
//
// The six types of the dialect, in registration order; the dialect's type
// parser tries the mnemonics in the same order.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_TARSEL_TYPES_TD
#define TARSEL_TARSEL_TYPES_TD

include "TarselAttrs.td"

class Tarsel_Type<string name, string typeMnemonic, list<Trait> traits = []>
    : TypeDef<Tarsel_Dialect, name, traits> {
  let mnemonic = typeMnemonic;
}

def TARSEL_OpaqueType : Tarsel_Type<"Opaque", "opaque"> {
  let summary = "a value the compiler does not look into";
}

def TARSEL_SymbolRefType : Tarsel_Type<"SymbolRef", "symbol_ref"> {
  let summary = "a first-class reference to a symbol";
  let parameters = (ins "TypedAttr":$param);
  let hasCustomAssemblyFormat = 1;
  let genVerifyDecl = 1;
  let extraClassDeclaration = [{
    /// The symbol the parameter expression names, through a binding or a
    /// constant; null when it names none.
    ::mlir::SymbolRefAttr getSymbolRef() const;
  }];
}

def TARSEL_HandleType : Tarsel_Type<"Handle", "handle"> {
  let summary = "a handle to mutable state";
  let parameters = (ins "::mlir::Type":$innerType);
  let assemblyFormat = "`<` $innerType `>`";
}

def TARSEL_TokenType : Tarsel_Type<"Token", "token"> {
  let summary = "an ordering token";
}

def TARSEL_AsyncValueType : Tarsel_Type<"AsyncValue", "async.value"> {
  let summary = "a value that becomes available later";
  let parameters = (ins "::mlir::Type":$innerType);
  let assemblyFormat = "`<` $innerType `>`";
}

def TARSEL_ImageType : Tarsel_Type<"Image", "image"> {
  let summary = "an image of a pixel format, height and width";
  let parameters = (ins "FourCCAttr":$fourCC, "TypedAttr":$height,
                        "TypedAttr":$width,
                        OptionalParameter<"Attribute">:$ImageConstraints);
  let assemblyFormat = [{
    `<` $fourCC `x` custom<ImageHeight>($height) `x` custom<ImageWidth>($width)
    (`,` `image_constraints` `=` $ImageConstraints^)? `>`
  }];
  let genVerifyDecl = 1;
}

#endif // TARSEL_TARSEL_TYPES_TD
