//===- UdmlBase.td - the import dialect, its enums, attributes, types -----===//
//
// The import dialect describes code imported from other modules: namespaces,
// classes and their members, imported modules, functions, calls,
// placeholders and buffer views.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_UDML_BASE_TD
#define TARSEL_UDML_BASE_TD

include "mlir/IR/OpBase.td"
include "mlir/IR/AttrTypeBase.td"
include "mlir/IR/EnumAttr.td"
include "mlir/IR/BuiltinAttributeInterfaces.td"
include "compiler/dialects/param/ParamAttrs.td"

def UDML_Dialect : Dialect {
  let name = "udml";
  let cppNamespace = "::mlir::udml";
  let summary = "Imported modules, functions, calls and intents";
  let dependentDialects = ["::mlir::param::ParamDialect"];
  let useDefaultAttributePrinterParser = 1;
  let useDefaultTypePrinterParser = 1;
  let extraClassDeclaration = [{
  private:
    void registerAttributes();
    void registerTypes();
  public:
  }];
}

//===----------------------------------------------------------------------===//
// Enumerations
//===----------------------------------------------------------------------===//

// How a value crosses an operation boundary. The values and their order are
// those of the runtime's argument intents.
def UDML_Intent : I32EnumAttr<"Intent", "", [
    I32EnumAttrCase<"Out", 0, "out">,
    I32EnumAttrCase<"InOut", 1, "inout">,
    I32EnumAttrCase<"Return", 2, "return">,
    I32EnumAttrCase<"In", 3, "in">,
    I32EnumAttrCase<"Param", 4, "param">,
    I32EnumAttrCase<"Metadata", 5, "metadata">]> {
  let cppNamespace = "mlir::udml";
  let genSpecializedAttr = 0;
}

// The phases in which an operation runs; no bit set means stateless.
def UDML_LifecyclePhase : I32BitEnumAttr<"LifecyclePhase", "", [
    I32BitEnumAttrCaseNone<"Stateless", "stateless">,
    I32BitEnumAttrCaseBit<"Init", 0, "init">,
    I32BitEnumAttrCaseBit<"Reshape", 1, "reshape">,
    I32BitEnumAttrCaseBit<"Prepare", 2, "prepare">,
    I32BitEnumAttrCaseBit<"Encode", 3, "encode">]> {
  let cppNamespace = "mlir::udml";
  let genSpecializedAttr = 0;
  let separator = ",";
}

// Kind of an imported module, stored as a 32-bit integer attribute.
def UDML_ImportType : I32EnumAttr<"ImportType", "Type of importer", [
    I32EnumAttrCase<"MLIR", 0>,
    I32EnumAttrCase<"ClangModule", 1>]> {
  let cppNamespace = "::mlir::udml";
}

//===----------------------------------------------------------------------===//
// Attributes
//===----------------------------------------------------------------------===//

def UDML_LifecyclePhaseAttr : EnumAttr<UDML_Dialect, UDML_LifecyclePhase, "lifecycle"> {
  let summary = "";
  let assemblyFormat = ?;
  let hasCustomAssemblyFormat = 1;
  let genVerifyDecl = 1;
}

def UDML_IntentAttr : EnumAttr<UDML_Dialect, UDML_Intent, "intent"> {
  let assemblyFormat = ?;
  let hasCustomAssemblyFormat = 1;
}

def UDML_TypedSymbolRefAttr : AttrDef<UDML_Dialect, "TypedSymbolRef", [TypedAttrInterface]> {
  let mnemonic = "typed_symbol_ref";
  let summary = "reference to a symbol with associated type";
  let parameters = (ins "::mlir::SymbolRefAttr":$symbol, "::mlir::Type":$type);
  let assemblyFormat = "`<` $symbol `:` $type `>`";
}

//===----------------------------------------------------------------------===//
// Types
//===----------------------------------------------------------------------===//

def UDML_PointerType : TypeDef<UDML_Dialect, "Pointer"> {
  let mnemonic = "ptr";
  let summary = "pointer-like object";
  let parameters = (ins OptionalParameter<"::mlir::TypedAttr">:$elementType,
                        OptionalParameter<"::mlir::Attribute">:$memorySpace);
  let assemblyFormat = "(`<` $elementType^ `>`)? (`[` $memorySpace^ `]`)?";
  let builders = [
    TypeBuilder<(ins), [{
      return $_get($_ctxt, ::mlir::TypedAttr(), ::mlir::Attribute());
    }]>,
    TypeBuilderWithInferredContext<(ins "::mlir::Type":$elementType), [{
      return $_get(elementType.getContext(),
                   ::mlir::param::ParamConstantAttr::get(elementType),
                   ::mlir::Attribute());
    }]>,
    TypeBuilderWithInferredContext<(ins "::mlir::TypedAttr":$elementType), [{
      return $_get(elementType.getContext(), elementType, ::mlir::Attribute());
    }]>,
  ];
}

def UDML_ArrayType : TypeDef<UDML_Dialect, "Array"> {
  let mnemonic = "array";
  let summary = "array";
  let parameters = (ins "::mlir::TypedAttr":$elementType,
                        "::mlir::TypedAttr":$size,
                        OptionalParameter<"::mlir::Attribute">:$memorySpace);
  let assemblyFormat = "`<` $size `,` $elementType (`[` $memorySpace^ `]`)? `>`";
  let genVerifyDecl = 1;
}

#endif // TARSEL_UDML_BASE_TD
