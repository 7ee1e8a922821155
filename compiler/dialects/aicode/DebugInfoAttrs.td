//===- DebugInfoAttrs.td - versioned debug information ---------------------===//
//
// The stored form of debug information: source files, compile units,
// subprograms, named metadata entries and the two location attributes that
// stand as operation locations in versioned IR. Parameters written in the
// struct form take their keys in any order and print them in declaration
// order; a list key must come last, since its reader goes on after every
// comma. Building validates nothing.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_AICODE_DEBUGINFO_ATTRS_TD
#define TARSEL_AICODE_DEBUGINFO_ATTRS_TD

include "compiler/dialects/aicode/AICodeBase.td"
include "compiler/dialects/aicode/AICodeEnums.td"

// An unsigned number; a negative one is refused instead of wrapping around.
class AICode_UnsignedParameter<string cppType> : AttrOrTypeParameter<cppType, ""> {
  let parser = "::mlir::QUIB::DebugInfo::parseUnsignedField<" # cppType # ">($_parser)";
}

// A flag set: bare when it is one keyword, quoted when it joins several
// with "|".
class AICode_FlagsParameter<string enumName>
    : AttrOrTypeParameter<enumName, "flag set"> {
  let defaultValue = enumName # "()";
  let printer = "::mlir::QUIB::DebugInfo::printFlagSet($_printer, $_self)";
}

// A location nested in another one, alone or as a list. Their parsers count
// the nesting, so that a deeply nested text is refused instead of
// exhausting the stack.
def AICode_NestedLocationParameter
    : OptionalParameter<"::AICode::DebugInfoLocationV1LocAttr"> {
  let parser = "::mlir::QUIB::DebugInfo::parseNestedField<::AICode::DebugInfoLocationV1LocAttr>($_parser)";
}

def AICode_NestedLocationListParameter
    : OptionalArrayRefParameter<"::AICode::DebugInfoLocationV1LocAttr"> {
  let parser = "::mlir::QUIB::DebugInfo::parseNestedFieldList<::AICode::DebugInfoLocationV1LocAttr>($_parser)";
}

def AICODE_SourceLocationAttrV1
    : AICode_Attr<"DebugInfoSourceLocationV1", "debuginfo.source_location_v1"> {
  let summary = "a range of a source file";
  let parameters = (ins "::AICode::DebugInfoFileV1Attr":$file,
                        AICode_UnsignedParameter<"uint32_t">:$startLine,
                        AICode_UnsignedParameter<"uint32_t">:$startColumn,
                        AICode_UnsignedParameter<"uint32_t">:$endLine,
                        AICode_UnsignedParameter<"uint32_t">:$endColumn);
  let assemblyFormat = "`<` struct(params) `>`";
  let builders = [
    AttrBuilderWithInferredContext<(ins "::AICode::DebugInfoFileV1Attr":$file,
        "uint32_t":$startLine, "uint32_t":$startColumn, "uint32_t":$endLine,
        "uint32_t":$endColumn), [{
      return $_get(file.getContext(), file, startLine, startColumn, endLine, endColumn);
    }]>,
    // A position without an end.
    AttrBuilderWithInferredContext<(ins "::AICode::DebugInfoFileV1Attr":$file,
        "uint32_t":$line, "uint32_t":$column), [{
      return $_get(file.getContext(), file, line, column, 0, 0);
    }]>,
  ];
}

def AICODE_FileAttrV1 : AICode_Attr<"DebugInfoFileV1", "debuginfo.file_v1"> {
  let summary = "a source file";
  let parameters = (ins StringRefParameter<"file name">:$filename,
                        StringRefParameter<"directory">:$directory,
                        StringRefParameter<"SHA-256 digest as text">:$sha256Sum);
  let assemblyFormat = "`<` struct(params) `>`";
}

def AICODE_CompileUnitAttrV1 : AICode_Attr<"DebugInfoCompileUnitV1", "debuginfo.compile_unit_v1"> {
  let summary = "one compilation's unit";
  let parameters = (ins StringRefParameter<"source language">:$sourceLanguage,
                        "::AICode::DebugInfoFileV1Attr":$file,
                        StringRefParameter<"producer">:$producer,
                        "bool":$optimized,
                        StringRefParameter<"flags text">:$flags,
                        OptionalArrayRefParameter<"::AICode::DebugInfoFileV1Attr">:$allFiles);
  let assemblyFormat = "`<` struct(params) `>`";
}

def AICODE_MetadataDataAttrV1 : AICode_Attr<"DebugInfoMetadataDataV1", "debuginfo.metadata_data_v1"> {
  let summary = "the value of a metadata entry";
  let parameters = (ins "::mlir::Attribute":$value);
  let assemblyFormat = "`<` struct(params) `>`";
}

def AICODE_MetadataAttrV1 : AICode_Attr<"DebugInfoMetadataV1", "debuginfo.metadata_v1"> {
  let summary = "one named metadata entry";
  let parameters = (ins StringRefParameter<"entry name">:$name,
                        "::AICode::DebugInfoMetadataDataV1Attr":$data);
  let assemblyFormat = "`<` $name `` `:` $data `>`";
}

def AICODE_SubprogramAttrV1 : AICode_Attr<"DebugInfoSubprogramV1", "debuginfo.subprogram_v1"> {
  let summary = "a function of the source program";
  let parameters = (ins "::mlir::Type":$typeAttr,
                        "::mlir::Attribute":$compileUnit,
                        "::AICode::DebugInfoFileV1Attr":$file,
                        StringRefParameter<"name">:$name,
                        StringRefParameter<"linkage name">:$linkageName,
                        AICode_FlagsParameter<"::AICode::SubprogramFlagsV1">:$flags);
  let assemblyFormat = "`<` struct(params) `>`";
}

def AICODE_LocationV1Loc : LocationAttrDef<AICode_Dialect, "DebugInfoLocationV1Loc"> {
  let mnemonic = "debuginfo.location_v1";
  let summary = "a source range inside a scope";
  let parameters = (ins "::AICode::DebugInfoSourceLocationV1Attr":$src,
                        "::mlir::Attribute":$scope,
                        AICode_NestedLocationParameter:$inlinedAt,
                        AICode_NestedLocationListParameter:$fusedWith,
                        OptionalArrayRefParameter<"::AICode::DebugInfoMetadataV1Attr">:$metadata);
  let assemblyFormat = "`<` struct(params) `>`";
}

def AICODE_MetadataLocationV1Loc
    : LocationAttrDef<AICode_Dialect, "DebugInfoMetadataLocationV1Loc"> {
  let mnemonic = "debuginfo.metadata_location_v1";
  let summary = "a location made of metadata entries only";
  let parameters = (ins ArrayRefParameter<"::AICode::DebugInfoMetadataV1Attr">:$metadata);
  let assemblyFormat = "`<` `[` $metadata `]` `>`";
}

#endif // TARSEL_AICODE_DEBUGINFO_ATTRS_TD
