//===- DebugInfoAttrs.td - attributes of the debug-info dialect -----------===//
//
// The eight attributes in registration order; the dialect's attribute parser
// tries the mnemonics in the same order. Parameter lists are written in the
// struct form (named entries in any order) except for the metadata entry
// and the two locations, whose lists are positional.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_DEBUGINFO_ATTRS_TD
#define TARSEL_DEBUGINFO_ATTRS_TD

include "compiler/dialects/debuginfo/DebugInfoBase.td"
include "compiler/dialects/debuginfo/DebugInfoEnums.td"
include "compiler/dialects/debuginfo/DebugInfoInterfaces.td"
include "mlir/IR/BuiltinAttributeInterfaces.td"
include "mlir/IR/OpAsmInterface.td"

class DI_Attr<string name, string attrMnemonic, list<Trait> traits = []>
    : AttrDef<DebugInfo_Dialect, name, traits> {
  let mnemonic = attrMnemonic;
}

// An attribute that the printer hoists into an alias definition named after
// its mnemonic.
class DI_AliasedAttr<string name, string attrMnemonic, list<Trait> traits = []>
    : DI_Attr<name, attrMnemonic, traits # [OpAsmAttrInterface]> {
  let genMnemonicAlias = 1;
}

// A flag set inside a parameter list: bare when it is one keyword, quoted
// when it is several joined by "|". It reads back through the enum's field
// parser, which takes a keyword or a quoted list.
class DI_FlagsParameter<string enumName>
    : AttrOrTypeParameter<enumName, "flag set"> {
  let defaultValue = enumName # "()";
  let printer = "::mlir::QUIB::DebugInfo::printFlagSet($_printer, $_self)";
}

// An unsigned number; a negative one is refused instead of wrapping around.
class DI_UnsignedParameter<string cppType> : AttrOrTypeParameter<cppType, ""> {
  let parser = "::mlir::QUIB::DebugInfo::parseUnsignedField<" # cppType # ">($_parser)";
}

// A debug location nested in another one. Its parser counts the nesting, so
// that a deeply nested text is refused instead of exhausting the stack.
def DI_NestedLocationParameter : OptionalParameter<"DebugInfo::LocationAttr"> {
  let parser = "::mlir::QUIB::DebugInfo::parseNestedLocation($_parser)";
}

def DI_NestedLocationListParameter
    : OptionalArrayRefParameter<"DebugInfo::LocationAttr"> {
  let parser = "::mlir::QUIB::DebugInfo::parseNestedLocationList($_parser)";
}

//===----------------------------------------------------------------------===//
// Metadata attributes
//===----------------------------------------------------------------------===//

def DI_FileAttr : DI_AliasedAttr<"File", "file"> {
  let summary = "a source file";
  let parameters = (ins StringRefParameter<"file name">:$filename,
                        StringRefParameter<"directory">:$directory,
                        StringRefParameter<"SHA-256 digest as text">:$sha256Sum);
  let assemblyFormat = "`<` struct(params) `>`";
  let extraClassDeclaration = [{
    /// The directory joined with the file name; the file name alone when the
    /// directory is empty or the file name is absolute.
    std::string getPath() const;
  }];
}

def DI_CompileUnitAttr
    : DI_AliasedAttr<"CompileUnit", "compile_unit",
                     [DeclareAttrInterfaceMethods<DI_ScopeAttrInterface>]> {
  let summary = "one compilation's unit";
  let parameters = (ins StringRefParameter<"source language">:$sourceLanguage,
                        DI_FileAttr:$file,
                        StringRefParameter<"producer">:$producer,
                        "bool":$optimized,
                        StringRefParameter<"free-text flags">:$flags,
                        OptionalArrayRefParameter<"DebugInfo::FileAttr">:$allFiles);
  let assemblyFormat = "`<` struct(params) `>`";
  let extraClassDeclaration = [{
    /// The path of the main file.
    std::string getMainFilePath() const;
    /// The paths of `allFiles`, in order.
    ::llvm::SmallVector<std::string> getAllFilePaths() const;
  }];
}

def DI_MetadataAttr : DI_AliasedAttr<"Metadata", "metadata"> {
  let summary = "one named metadata entry";
  let parameters = (ins StringRefParameter<"entry name">:$name,
                        "MetadataAttrInterface":$data);
  let assemblyFormat = "`<` $name `` `:` $data `>`";
}

def DI_SubprogramAttr
    : DI_AliasedAttr<"Subprogram", "subprogram",
                     [TypedAttrInterface,
                      DeclareAttrInterfaceMethods<DI_ScopeAttrInterface>]> {
  let summary = "a function";
  let parameters = (ins AttributeSelfTypeParameter<"">:$type,
                        "Attribute":$compileUnit,
                        DI_FileAttr:$file,
                        StringRefParameter<"name">:$name,
                        StringRefParameter<"linkage name">:$linkageName,
                        DI_FlagsParameter<"SubprogramFlags">:$flags);
  let assemblyFormat = "`<` struct(params) `>`";
  let genVerifyDecl = 1;
}

def DI_LocalVariableAttr
    : DI_AliasedAttr<"LocalVariable", "local_variable", [TypedAttrInterface]> {
  // No summary: the `debuginfo.value` op reports a `variable` of another
  // kind with an empty constraint description.
  let parameters = (ins AttributeSelfTypeParameter<"">:$type,
                        StringRefParameter<"name">:$name,
                        "mlir::FileLineColRange":$line,
                        "SymbolRefAttr":$scope,
                        DI_UnsignedParameter<"unsigned">:$alignInBits,
                        DI_FlagsParameter<"DIFlags">:$flags);
  let assemblyFormat = "`<` struct(params) `>`";
}

//===----------------------------------------------------------------------===//
// Locations
//===----------------------------------------------------------------------===//

def DI_LocationAttr : LocationAttrDef<DebugInfo_Dialect, "Location"> {
  let mnemonic = "location";
  let summary = "a source range inside a debug scope";
  let parameters = (ins "mlir::FileLineColRange":$src,
                        "Attribute":$scope,
                        DI_NestedLocationParameter:$inlinedAt,
                        DI_NestedLocationListParameter:$fusedWith,
                        OptionalArrayRefParameter<"DebugInfo::MetadataAttr">:$metadata);
  let assemblyFormat = [{
    `<` $src `in` $scope (`inlined` `at` $inlinedAt^)?
        (`fused` `with` ` ` `[` $fusedWith^ `]`)?
        (`metadata` `=` `[` $metadata^ `]`)? `>`
  }];
  let genVerifyDecl = 1;
  let skipDefaultBuilders = 1;
  let builders = [
    AttrBuilderWithInferredContext<(ins
        "::mlir::FileLineColRange":$src, "::mlir::Attribute":$scope,
        CArg<"LocationAttr", "{}">:$inlinedAt,
        CArg<"::llvm::ArrayRef<LocationAttr>", "{}">:$fusedWith,
        CArg<"::llvm::ArrayRef<MetadataAttr>", "{}">:$metadata), [{
      return $_get(src.getContext(), src, scope, inlinedAt, fusedWith, metadata);
    }]>,
  ];
  let extraClassDeclaration = [{
    using EmitErrorFn = ::llvm::function_ref<::mlir::InFlightDiagnostic()>;

    /// Copies with one parameter replaced; null after a report through
    /// `emitError` when the copy does not verify.
    LocationAttr withSrc(EmitErrorFn emitError, ::mlir::FileLineColRange src) const;
    LocationAttr withScope(EmitErrorFn emitError, ::mlir::Attribute scope) const;
    LocationAttr withInlinedAt(EmitErrorFn emitError, LocationAttr inlinedAt) const;
    LocationAttr withFusedWith(EmitErrorFn emitError,
                               ::llvm::ArrayRef<LocationAttr> fusedWith) const;
    LocationAttr withMetadata(EmitErrorFn emitError,
                              ::llvm::ArrayRef<MetadataAttr> metadata) const;
  }];
}

def DI_MetadataLocationAttr : LocationAttrDef<DebugInfo_Dialect, "MetadataLocation"> {
  let mnemonic = "metadata.location";
  let summary = "a location made of metadata entries only";
  let parameters = (ins ArrayRefParameter<"DebugInfo::MetadataAttr">:$metadata);
  let assemblyFormat = "`<` $metadata `>`";
  let genVerifyDecl = 1;
  let builders = [
    AttrBuilderWithInferredContext<(ins "::llvm::ArrayRef<MetadataAttr>":$metadata), [{
      return $_get(metadata.front().getContext(), metadata);
    }]>,
  ];
}

//===----------------------------------------------------------------------===//
// Array bounds
//===----------------------------------------------------------------------===//

def DI_BoundsAttr : DI_AliasedAttr<"Bounds", "bounds"> {
  let summary = "bounds of one array dimension";
  let parameters = (ins DefaultValuedParameter<"int32_t", "0">:$count,
                        DefaultValuedParameter<"int32_t", "0">:$lower,
                        DefaultValuedParameter<"int32_t", "0">:$upper,
                        DefaultValuedParameter<"int32_t", "0">:$stride);
  let assemblyFormat = "`<` struct(params) `>`";
}

#endif // TARSEL_DEBUGINFO_ATTRS_TD
