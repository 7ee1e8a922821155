//===- StructureOps.td - functions, groups and terminators ----------------===//
//
// `exec.function` (a module-level function in destination-passing style),
// `exec.return` (ends its body), `exec.isolated_group` (a region isolated
// from the values around it, compiled or delegated as a unit) and
// `exec.yield` (ends a group's or an await's region).
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_EXEC_STRUCTURE_OPS_TD
#define TARSEL_EXEC_STRUCTURE_OPS_TD

include "ExecOpBase.td"

// A function whose N results are written into its last N inputs, the
// destination arguments, which have the result types in order.
def Exec_FunctionOp : Exec_Op<"function", [
    IsolatedFromAbove, Symbol, CallableOpInterface, FunctionOpInterface]> {
  let summary = "a function in destination-passing style";
  let arguments = (ins SymbolNameAttr:$sym_name,
                       TypeAttrOf<FunctionType>:$function_type,
                       OptionalAttr<StrAttr>:$sym_visibility,
                       OptionalAttr<DictArrayAttr>:$arg_attrs,
                       OptionalAttr<DictArrayAttr>:$res_attrs);
  let regions = (region AnyRegion:$body);
  let builders = [
    // The empty body region is added; `argAttrs` are stored when one of
    // them is not empty.
    OpBuilder<(ins "::llvm::StringRef":$name, "::mlir::FunctionType":$type,
                   CArg<"::llvm::ArrayRef<::mlir::NamedAttribute>", "{}">:$attrs,
                   CArg<"::llvm::ArrayRef<::mlir::DictionaryAttr>", "{}">:$argAttrs)>,
  ];
  let extraClassDeclaration = [{
    /// The body when it holds a block, else none.
    ::mlir::Region *getCallableRegion() {
      return getBody().empty() ? nullptr : &getBody();
    }
    ::llvm::ArrayRef<::mlir::Type> getArgumentTypes() {
      return getFunctionType().getInputs();
    }
    ::llvm::ArrayRef<::mlir::Type> getResultTypes() {
      return getFunctionType().getResults();
    }
    ::mlir::Type cloneTypeWith(::mlir::TypeRange inputs,
                               ::mlir::TypeRange results) {
      return getFunctionType().clone(inputs, results);
    }
    ::llvm::LogicalResult verifyType() { return ::mlir::success(); }
  }];
  let hasCustomAssemblyFormat = 1;
  let hasVerifier = 1;
}

def Exec_ReturnOp : Exec_Op<"return", [Terminator, ReturnLike, Pure]> {
  let summary = "hands back the results of an exec.function";
  let arguments = (ins Variadic<AnyType>:$operands);
  let builders = [OpBuilder<(ins), [{
    build($_builder, $_state, ::mlir::ValueRange());
  }]>];
  let assemblyFormat = "attr-dict ($operands^ `:` type($operands))?";
  let hasVerifier = 1;
}

// The parent is checked before the operands.
def Exec_YieldOp : Exec_Op<"yield", [
    ParentOneOf<["IsolatedGroupOp", "AsyncAwaitOp"]>, Terminator, ReturnLike, Pure]> {
  let summary = "hands back the results of a group or an await";
  let arguments = (ins Variadic<EXEC_AnyValue>:$operands);
  let builders = [OpBuilder<(ins), [{
    build($_builder, $_state, ::mlir::ValueRange());
  }]>];
  // Without operands the colon is left out, so that the form reads back.
  let assemblyFormat = "`(` $operands `)` attr-dict (`:` type($operands)^)?";
}

// Its operands become the entry-block arguments of its region, whose
// exec.yield gives its results.
def Exec_IsolatedGroupOp : Exec_Op<"isolated_group", [
    IsolatedFromAbove, RecursiveMemoryEffects,
    DeclareOpInterfaceMethods<RegionBranchOpInterface,
                              ["getEntrySuccessorOperands"]>]> {
  let summary = "a region compiled or delegated as a unit";
  let arguments = (ins Variadic<EXEC_AnyValue>:$inputs, StrAttr:$delegate_id);
  let results = (outs Variadic<EXEC_AnyValue>:$results);
  let regions = (region MinSizedRegion<1>:$region);
  let assemblyFormat = [{
    `<` $delegate_id `>` `` `(` $inputs `)` attr-dict-with-keyword $region `:`
    functional-type($inputs, results)
  }];
  let hasCanonicalizer = 1;
}

#endif // TARSEL_EXEC_STRUCTURE_OPS_TD
