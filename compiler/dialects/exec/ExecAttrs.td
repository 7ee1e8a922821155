//===- ExecAttrs.td - attributes of the execution dialect -----------------===//
//
// The three attributes of the dialect, in registration order: the calling
// convention, the memory layout and the sparse encoding. The layout and the
// encoding can be the layout of a memref; their text forms are read and
// written in ExecAttributes.cpp.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_EXEC_ATTRS_TD
#define TARSEL_EXEC_ATTRS_TD

include "ExecBase.td"
include "ExecEnums.td"
include "mlir/IR/BuiltinAttributeInterfaces.td"

def EXEC_CallingConventionsAttr
    : EnumAttr<Exec_Dialect, Exec_CallingConventions, "calling_conventions"> {
  let assemblyFormat = "`<` $value `>`";
}

// How an array value lies in memory. Every list may be empty. The ordering
// gives the rank; alignments and interleave count as present when they have
// one entry per dimension, strides when they have rank + 1 entries (the
// buffer's element count, then one stride per dimension). No relation
// between the lists is checked.
def EXEC_MemoryLayout : AttrDef<Exec_Dialect, "MemoryLayout", [
    DeclareAttrInterfaceMethods<MemRefLayoutAttrInterface, ["isIdentity"]>]> {
  let mnemonic = "memory_layout";
  let summary = "memory layout of an array value";
  let parameters = (ins OptionalArrayRefParameter<"int32_t">:$dimsOrdering,
                        OptionalArrayRefParameter<"int64_t">:$alignments,
                        OptionalArrayRefParameter<"int64_t">:$interleave,
                        OptionalArrayRefParameter<"int64_t">:$strides);
  let builders = [
    AttrBuilder<(ins "::llvm::ArrayRef<int32_t>":$dimsOrdering), [{
      return $_get($_ctxt, dimsOrdering, ::llvm::ArrayRef<int64_t>(),
                   ::llvm::ArrayRef<int64_t>(), ::llvm::ArrayRef<int64_t>());
    }]>,
  ];
  let hasCustomAssemblyFormat = 1;
  let extraClassDeclaration = [{
    /// The number of dimensions: the length of the ordering.
    size_t getRank() const { return getDimsOrdering().size(); }
  }];
}

// A sparse array: its compression scheme, the shape of the dense array it
// stands for, and the scheme's storage details.
def EXEC_SparseEncoding : AttrDef<Exec_Dialect, "SparseEncoding", [
    DeclareAttrInterfaceMethods<MemRefLayoutAttrInterface, ["isIdentity"]>]> {
  let mnemonic = "sparse_tensor_encoding";
  let summary = "storage of a sparse array";
  let parameters = (ins
    "::mlir::tarsel::CompressionSchemeAttr":$compressionScheme,
    ArrayRefParameter<"int64_t">:$denseShape,
    OptionalParameter<"std::optional<uint64_t>">:$numNonZero,
    DefaultValuedParameter<"unsigned", "32">:$posWidth,
    DefaultValuedParameter<"unsigned", "32">:$crdWidth,
    OptionalArrayRefParameter<"uint64_t">:$blockSize
  );
  let hasCustomAssemblyFormat = 1;
}

#endif // TARSEL_EXEC_ATTRS_TD
