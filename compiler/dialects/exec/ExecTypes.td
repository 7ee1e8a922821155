//===- ExecTypes.td - types of the execution dialect ----------------------===//
//
// The eight types of the dialect, in registration order; the dialect's type
// reader tries the mnemonics in the same order. The summaries are what the
// op constraints print for a value of the wrong type.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_EXEC_TYPES_TD
#define TARSEL_EXEC_TYPES_TD

include "ExecAttrs.td"
include "ExecInterfaces.td"
include "mlir/IR/BuiltinTypeInterfaces.td"

class Exec_Type<string name, string typeMnemonic, list<Trait> traits = []>
    : TypeDef<Exec_Dialect, name, traits> {
  let mnemonic = typeMnemonic;
}

def Exec_MetaType : Exec_Type<"Meta", "type"> {
  let summary = "A type reified as a runtime value.";
  let parameters = (ins "::mlir::Type":$wrapped_type);
  let assemblyFormat = "`<` $wrapped_type `>`";
}

// A context with numbered slots, identified by its name. The slot types are
// a body that can be set after the type is made, so a context can hold
// values whose types name it; the unnamed context never has a body.
def Exec_ContextType : Exec_Type<"Context", "context", [MutableType]> {
  let summary = "A type represents a context object.";
  let parameters = (ins StringRefParameter<>:$name);
  let genStorageClass = 0;
  let skipDefaultBuilders = 1;
  let hasCustomAssemblyFormat = 1;
  let builders = [
    TypeBuilder<(ins), [{ return $_get($_ctxt, ::llvm::StringRef()); }]>,
    TypeBuilder<(ins "::llvm::StringRef":$name), [{
      return $_get($_ctxt, name);
    }]>,
    TypeBuilder<(ins "::llvm::StringRef":$name,
                     "::llvm::ArrayRef<::mlir::Type>":$types)>,
  ];
  let extraClassDeclaration = [{
    /// The slot types; always empty for the unnamed context.
    ::llvm::ArrayRef<::mlir::Type> getTypes() const;

    /// Replaces the slot types, for every holder of this context; fails for
    /// the unnamed context, which is left unchanged.
    ::llvm::LogicalResult setTypes(::llvm::ArrayRef<::mlir::Type> types);
  }];
}

def Exec_TaskType : Exec_Type<"Task", "task"> {
  let summary = "Task value of any type";
  let parameters = (ins OptionalArrayRefParameter<"::mlir::Type">:$result_types);
  let hasCustomAssemblyFormat = 1;
}

def Exec_TaskResultType : Exec_Type<"TaskResult", "task_result", [
    DeclareTypeInterfaceMethods<Exec_AwaitableType>]> {
  let summary = "Single result from a task";
  let parameters = (ins "::mlir::Type":$wrapped_type);
  let assemblyFormat = "`<` $wrapped_type `>`";
}

def Exec_AsyncMemRefType : Exec_Type<"AsyncMemRef", "async.memref", [
    DeclareTypeInterfaceMethods<ShapedTypeInterface, ["cloneWith", "hasRank"]>,
    DeclareTypeInterfaceMethods<Exec_AwaitableType>]> {
  let summary = "Awaitable memref of any type";
  let parameters = (ins ArrayRefParameter<"int64_t">:$shape,
                        "::mlir::Type":$elementType,
                        "::mlir::MemRefLayoutAttrInterface":$layout,
                        "::mlir::Attribute":$memorySpace);
  let hasCustomAssemblyFormat = 1;
}

def Exec_AsyncFutureType : Exec_Type<"AsyncFuture", "async.future", [
    DeclareTypeInterfaceMethods<Exec_AwaitableType>]> {
  let summary = "Future value of any type";
  let parameters = (ins "::mlir::Type":$wrapped_type);
  let assemblyFormat = "`<` $wrapped_type `>`";
}

def Exec_ComputeStreamType : Exec_Type<"ComputeStream", "compute_stream"> {
  let summary = "An ordered stream of asynchronously executed work.";
}

// The values of a dense array of `shape` and `elementType` stored as a flat
// list of the set elements and a bitmask of the dense shape.
def Exec_SparseWithBitmaskType
    : Exec_Type<"SparseWithBitmask", "sparse_with_bitmask"> {
  let summary = "A sparse tensor compressed with bitmask compression scheme.";
  let parameters = (ins ArrayRefParameter<"int64_t">:$shape,
                        "::mlir::Type":$elementType,
                        "::mlir::MemRefType":$values,
                        "::mlir::MemRefType":$bitmask);
  let assemblyFormat = [{
    `<` custom<DenseShape>($shape, $elementType) `,` `values` `=` $values `,`
    `bitmask` `=` $bitmask `>`
  }];
  let genVerifyDecl = 1;
}

#endif // TARSEL_EXEC_TYPES_TD
