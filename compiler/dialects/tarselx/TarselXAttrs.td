//===- TarselXAttrs.td - storage constraints of tensors and images --------===//

#ifndef TARSEL_TARSELX_ATTRS_TD
#define TARSEL_TARSELX_ATTRS_TD

include "TarselXBase.td"
include "TarselXEnums.td"
include "compiler/dialects/tarsel/TarselInterfaces.td"
include "mlir/IR/AttrTypeBase.td"
include "mlir/IR/TensorEncoding.td"

class TarselX_Attr<string name, string attrMnemonic, list<Trait> traits = []>
    : AttrDef<TarselX_Dialect, name, traits> {
  let mnemonic = attrMnemonic;
  let cppClassName = name;
}

// A list of sizes written `1x64x1`, `?` for the dynamic marker.
def TarselX_DimListParameter : ArrayRefParameter<"int64_t", "dimension list"> {
  let parser = "::mlir::QUIB::Compiler::TarselX::parseDimList($_parser)";
  let printer = "::mlir::QUIB::Compiler::TarselX::printDimList($_printer, $_self)";
}

def LMRQX_HardwareConstraints
    : TarselX_Attr<"LMRQX_HardwareConstraints", "hw_constraints",
                   [DeclareAttrInterfaceMethods<VerifiableTensorEncoding>,
                    DeclareAttrInterfaceMethods<Tarsel_StorageBackingAttrInterface>]> {
  let summary = "alignment, interleave and backing of a tensor's allocation";
  let description = [{
    `alignments` has rank + 1 entries: entry 0 aligns the allocation's total
    element count, entry i + 1 the stride of dimension i. `interleave` gives
    each dimension's interleave factor (1: not interleaved; at most one
    dimension interleaved). `baseEncoding` optionally fixes the dimension
    order of the dense layout underneath.
  }];
  let parameters = (ins TarselX_DimListParameter:$alignments,
                        TarselX_DimListParameter:$interleave,
                        "AllocationTypeEnum":$backing,
                        OptionalParameter<"::mlir::tarsel::TensorEncodingAttr">:$baseEncoding);
  let assemblyFormat = [{
    `<` $backing `,` `alignments` `` `:` `[` $alignments `]` `,` `interleave` `` `:`
    `[` $interleave `]` (`,` `baseEncoding` `` `:` custom<BaseEncoding>($baseEncoding)^)? `>`
  }];
  let extraClassDeclaration = [{
    /// Unit alignments and interleave factors for a tensor of `rank`, heap
    /// backing, no base encoding.
    static LMRQX_HardwareConstraints getDefault(::mlir::MLIRContext *context, int64_t rank);

    /// The aligned element count of the allocation, then the stride of each
    /// dimension, for a tensor of `shape`; the dynamic marker from the first
    /// dynamic value outwards. Nothing when a value does not fit a signed
    /// 64-bit integer, when the shape's rank does not fit the encoding, or
    /// for an alignment or interleave factor below 1.
    std::optional<::llvm::SmallVector<int64_t>>
    getSizeAndStrides(::llvm::ArrayRef<int64_t> shape) const;
  }];
}

def LMRQX_ImageConstraints
    : TarselX_Attr<"LMRQX_ImageConstraints", "image_constraints"> {
  let summary = "backing container and row alignment of each image plane";
  let parameters = (ins "ImageContainerTypeEnum":$backing,
                        TarselX_DimListParameter:$rowAlignmentsPerPlane);
  let assemblyFormat = [{
    `<` $backing `,` `rowAlignmentsPerPlane` `` `:` `[` $rowAlignmentsPerPlane `]` `>`
  }];
}

#endif // TARSEL_TARSELX_ATTRS_TD
