//===- DebugInfoTypes.td - DWARF-style types of the debug-info dialect ----===//
//
// The four types in registration order: unresolved, basic, derived,
// composite. They carry no traits and no verifiers: any tag, encoding and
// sizes are accepted.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_DEBUGINFO_TYPES_TD
#define TARSEL_DEBUGINFO_TYPES_TD

include "compiler/dialects/debuginfo/DebugInfoBase.td"
include "compiler/dialects/debuginfo/DebugInfoAttrs.td"

class DI_Type<string name, string typeMnemonic>
    : TypeDef<DebugInfo_Dialect, name> {
  let mnemonic = typeMnemonic;
}

// A DWARF tag, written as its `DW_TAG_` keyword; 0 (no tag) is left out.
def DI_DwarfTagParameter : DefaultValuedParameter<"unsigned", "0"> {
  let parser = "::mlir::QUIB::DebugInfo::parseDwarfTag($_parser)";
  let printer = "::mlir::QUIB::DebugInfo::printDwarfTag($_printer, $_self)";
}

// A DWARF base-type encoding, written as its `DW_ATE_` keyword; 0 (no
// encoding) is left out.
def DI_DwarfEncodingParameter : DefaultValuedParameter<"unsigned", "0"> {
  let parser = "::mlir::QUIB::DebugInfo::parseDwarfEncoding($_parser)";
  let printer = "::mlir::QUIB::DebugInfo::printDwarfEncoding($_printer, $_self)";
}

// The elements of a composite type: attributes separated by ",", without
// brackets. An empty list is written as nothing, so that a type built
// without elements reads back from its printed form.
def DI_ElementsParameter : ArrayRefParameter<"Attribute"> {
  let parser = "::mlir::QUIB::DebugInfo::parseCompositeElements($_parser)";
}

def DI_UnresolvedType : DI_Type<"Unresolved", "unresolved"> {
  let summary = "an MLIR type without a DWARF description";
  let parameters = (ins "Type":$wrapped);
  let assemblyFormat = "`<` $wrapped `>`";
  let builders = [
    TypeBuilderWithInferredContext<(ins "::mlir::Type":$wrapped), [{
      return $_get(wrapped.getContext(), wrapped);
    }]>,
  ];
}

def DI_BasicType : DI_Type<"Basic", "basic"> {
  let summary = "a scalar source type";
  let parameters = (ins DI_DwarfTagParameter:$dwTag,
                        DI_DwarfEncodingParameter:$dwEncoding,
                        StringRefParameter<"name">:$name,
                        DI_UnsignedParameter<"uint64_t">:$sizeInBits);
  let assemblyFormat = "`<` struct(params) `>`";
}

def DI_DerivedType : DI_Type<"Derived", "derived"> {
  let summary = "a type derived from a base type";
  let parameters = (ins DI_DwarfTagParameter:$dwTag,
                        StringRefParameter<"name">:$name,
                        DI_UnsignedParameter<"uint64_t">:$sizeInBits,
                        DI_UnsignedParameter<"uint64_t">:$alignInBits,
                        DI_UnsignedParameter<"uint64_t">:$offsetInBits,
                        "DIType":$baseType);
  let assemblyFormat = "`<` struct(params) `>`";
}

def DI_CompositeType : DI_Type<"Composite", "composite"> {
  let summary = "a type made of elements";
  let parameters = (ins DI_DwarfTagParameter:$dwTag,
                        StringRefParameter<"name">:$name,
                        "SymbolRefAttr":$scope,
                        "mlir::FileLineColRange":$line,
                        DI_UnsignedParameter<"uint64_t">:$sizeInBits,
                        DI_UnsignedParameter<"uint64_t">:$alignInBits,
                        OptionalParameter<"DIType">:$baseType,
                        DI_FlagsParameter<"DIFlags">:$flags,
                        DI_ElementsParameter:$elements);
  let assemblyFormat = "`<` struct(params) `>`";
}

#endif // TARSEL_DEBUGINFO_TYPES_TD
