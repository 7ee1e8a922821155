//===- TarselAttrs.td - attributes of the model dialect -------------------===//
//
// The sixteen attribute kinds of the dialect, in registration order; the
// dialect's attribute parser tries the mnemonics in the same order.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_TARSEL_ATTRS_TD
#define TARSEL_TARSEL_ATTRS_TD

include "TarselBase.td"
include "TarselEnums.td"
include "TarselInterfaces.td"
include "mlir/IR/BuiltinAttributeInterfaces.td"
include "mlir/IR/TensorEncoding.td"
include "mlir/IR/EnumAttr.td"
include "mlir/IR/OpAsmInterface.td"

class Tarsel_Attr<string name, string attrMnemonic, list<Trait> traits = []>
    : AttrDef<Tarsel_Dialect, name, traits> {
  let mnemonic = attrMnemonic;
}

//===----------------------------------------------------------------------===//
// Location and declaration attributes
//===----------------------------------------------------------------------===//

def TARSEL_TorchLocationExtrasAttr
    : Tarsel_Attr<"TorchLocationExtras", "torch_location_extras",
                  [Tarsel_KeywordPrintableAttr]> {
  let summary = "extra location data of an imported Torch op";
  let parameters = (ins ArrayRefParameter<"StringAttr">:$stackTrace);
  let assemblyFormat = "`(` $stackTrace `)`";
  let genVerifyDecl = 1;
}

def TARSEL_QUIBLocationFrameAttr
    : Tarsel_Attr<"QUIBLocationFrame", "quib_location_frame_attr",
                  [Tarsel_KeywordPrintableAttr]> {
  let summary = "one frame of a source location";
  let parameters = (ins "StringAttr":$method, "StringAttr":$codeSnippet,
                        OptionalParameter<"std::optional<Attribute>">:$frontendAttribute);
  let hasCustomAssemblyFormat = 1;
  let extraClassDeclaration = [{
    /// A fused location whose only child is `fileName`:`line`:0 and whose
    /// metadata is the frame of the other arguments.
    static ::mlir::Location getLocation(::mlir::MLIRContext *context,
                                        ::mlir::StringAttr fileName,
                                        unsigned line, ::mlir::StringAttr method,
                                        ::mlir::StringAttr codeSnippet,
                                        ::mlir::Attribute frontendAttribute);
    static ::mlir::Location getLocation(::mlir::MLIRContext *context,
                                        ::mlir::StringAttr fileName,
                                        unsigned line, ::mlir::StringAttr method,
                                        ::mlir::StringAttr codeSnippet);
  }];
}

def TARSEL_ExternAttr : Tarsel_Attr<"Extern", "extern",
                                    [Tarsel_KeywordPrintableAttr]> {
  let summary = "name of an external library";
  let parameters = (ins StringRefParameter<"library name">:$library);
  let assemblyFormat = "`(` $library `)`";
}

//===----------------------------------------------------------------------===//
// Tensor encodings
//===----------------------------------------------------------------------===//

def TarselTensorEncodingAttr
    : Tarsel_Attr<"TensorEncoding", "tensor_encoding",
                  [DeclareAttrInterfaceMethods<VerifiableTensorEncoding>]> {
  let summary = "order of a dense tensor's dimensions in memory";
  let parameters = (ins ArrayRefParameter<"int32_t">:$dimsOrdering);
  let assemblyFormat = "`(` $dimsOrdering `)`";
}

def TarselSparseTensorEncodingAttr
    : Tarsel_Attr<"TarselSparseTensorEncoding", "sparse_tensor_encoding"> {
  let summary = "storage of a sparse tensor";
  let parameters = (ins
    EnumParameter<Tarsel_CompressionScheme>:$compressionScheme,
    OptionalParameter<"std::optional<uint64_t>">:$numNonZero,
    "uint32_t":$posWidth,
    "uint32_t":$crdWidth,
    OptionalArrayRefParameter<"uint64_t">:$blockSize
  );
  let assemblyFormat = [{
    `<` $compressionScheme `,` (`numNonZero` `=` $numNonZero^ `,`)?
    `posWidth` `=` $posWidth `,` `crdWidth` `=` $crdWidth
    (`,` `blockSize` `=` `[` $blockSize^ `]`)? `>`
  }];
  let genVerifyDecl = 1;
  let skipDefaultBuilders = 1;
  let builders = [
    AttrBuilder<(ins "CompressionScheme":$compressionScheme,
                     "std::optional<uint64_t>":$numNonZero,
                     "uint32_t":$posWidth, "uint32_t":$crdWidth,
                     "::llvm::ArrayRef<uint64_t>":$blockSize), [{
      return $_get($_ctxt, compressionScheme, numNonZero, posWidth, crdWidth,
                   blockSize);
    }]>,
    AttrBuilder<(ins "CompressionScheme":$compressionScheme), [{
      return $_get($_ctxt, compressionScheme, std::nullopt, 32u, 32u,
                   ::llvm::ArrayRef<uint64_t>());
    }]>,
    AttrBuilder<(ins "CompressionScheme":$compressionScheme,
                     "uint64_t":$numNonZero), [{
      return $_get($_ctxt, compressionScheme,
                   std::optional<uint64_t>(numNonZero), 32u, 32u,
                   ::llvm::ArrayRef<uint64_t>());
    }]>,
    AttrBuilder<(ins "CompressionScheme":$compressionScheme,
                     "uint32_t":$posWidth, "uint32_t":$crdWidth), [{
      return $_get($_ctxt, compressionScheme, std::nullopt, posWidth, crdWidth,
                   ::llvm::ArrayRef<uint64_t>());
    }]>,
    AttrBuilder<(ins "CompressionScheme":$compressionScheme,
                     "::llvm::ArrayRef<uint64_t>":$blockSize), [{
      return $_get($_ctxt, compressionScheme, std::nullopt, 32u, 32u,
                   blockSize);
    }]>,
    AttrBuilder<(ins "CompressionScheme":$compressionScheme,
                     "uint64_t":$numNonZero, "uint32_t":$posWidth,
                     "uint32_t":$crdWidth), [{
      return $_get($_ctxt, compressionScheme,
                   std::optional<uint64_t>(numNonZero), posWidth, crdWidth,
                   ::llvm::ArrayRef<uint64_t>());
    }]>,
  ];
}

//===----------------------------------------------------------------------===//
// Target description (target_spec)
//===----------------------------------------------------------------------===//

def TARSEL_TargetSpecAttr : Tarsel_Attr<"TargetSpec", "target_spec", []> {
  let summary = "target triple, SoC and delegate options of a compilation";
  let parameters = (ins StringRefParameter<"target triple">:$triple,
                        StringRefParameter<"SoC name">:$soc,
                        "DictionaryAttr":$delegateOptions);
  let assemblyFormat = "`<` struct(params) `>`";
}

//===----------------------------------------------------------------------===//
// Keyword enumerations
//===----------------------------------------------------------------------===//

class Tarsel_EnumAttr<EnumAttrInfo info, string attrMnemonic>
    : EnumAttr<Tarsel_Dialect, info, attrMnemonic> {
  let assemblyFormat = "`<` $value `>`";
}

def ApproximateAttr : Tarsel_EnumAttr<Tarsel_Approximate, "approximate">;
def CompilationAttr : Tarsel_EnumAttr<Tarsel_Compilation, "compilation">;
def PaddingModeAttr : Tarsel_EnumAttr<Tarsel_PaddingMode, "padding_mode">;
def InterpolationModeAttr
    : Tarsel_EnumAttr<Tarsel_InterpolationMode, "interpolation_mode">;
def SamplingModeAttr : Tarsel_EnumAttr<Tarsel_SamplingMode, "sampling_mode">;
def ScatterModeAttr : Tarsel_EnumAttr<Tarsel_ScatterMode, "scatter_mode">;

//===----------------------------------------------------------------------===//
// Resources and pixel formats
//===----------------------------------------------------------------------===//

def FileResourceAttr : Tarsel_Attr<"FileResource", "file_resource",
                                   [TypedAttrInterface]> {
  let summary = "bytes of a tensor stored in an external file at an offset";
  let parameters = (ins AttributeSelfTypeParameter<"", "ShapedType">:$type,
                        "StringAttr":$file_name, "IntegerAttr":$offset);
  let assemblyFormat = "`<` $file_name `,` $offset `>`";
  let builders = [
    AttrBuilderWithInferredContext<(ins "ShapedType":$type,
                                        "StringAttr":$file_name,
                                        "IntegerAttr":$offset), [{
      return $_get(type.getContext(), type, file_name, offset);
    }]>,
  ];
}

def FourCCAttr : Tarsel_Attr<"FourCC", "fourcc"> {
  let summary = "pixel format of an image as a four-character code";
  let parameters = (ins "uint32_t":$value);
  let hasCustomAssemblyFormat = 1;
  let builders = [
    AttrBuilder<(ins "FourCCCode":$code), [{
      return $_get($_ctxt, static_cast<uint32_t>(code));
    }]>,
  ];
  let extraClassDeclaration = [{
    /// The code of four characters, the first in the most significant byte;
    /// null unless `chars` has exactly four bytes.
    static FourCCAttr get(::mlir::MLIRContext *context, ::llvm::StringRef chars);

    /// Element type of the tensor an image of this format converts to.
    ::mlir::Type getElementType() const;
  }];
}

def TypedResourceAttr : Tarsel_Attr<"TypedResource", "typed_resource",
                                    [TypedAttrInterface,
                                     DeclareAttrInterfaceMethods<BlobAttrInterface>]> {
  let summary = "handle to a resource blob, with a type of any kind";
  let parameters = (ins AttributeSelfTypeParameter<"">:$type,
                        ResourceHandleParameter<"TypedResourceHandle">:$rawHandle);
  let assemblyFormat = "`<` $rawHandle `>`";
}

def CompositeDeclarationAttr
    : Tarsel_Attr<"CompositeDeclaration", "composite_declaration"> {
  let summary = "declaration of a composite op: a name with attributes";
  let parameters = (ins StringRefParameter<"composite name">:$name,
                        OptionalParameter<"DictionaryAttr">:$attributes);
  let assemblyFormat = "`<` $name (`=` $attributes^)? `>`";
}

#endif // TARSEL_TARSEL_ATTRS_TD
