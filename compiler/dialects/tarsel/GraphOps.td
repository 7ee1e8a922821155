//===- GraphOps.td - graphs, their calls, delegates and isolated groups ---===//
//
// The spine of a model program. `tarsel.graph` is the dialect's function: a
// symbol with a function type, optional parameter declarations and a body
// that ends in `tarsel.output`. `tarsel.invoke` calls a graph (or a function
// of an imported module), binding the graph's parameters when it has any.
// `tarsel.delegate` stands for a part of the program that a delegate
// compiler has already turned into opaque bytes, and `tarsel.isolated_group`
// wraps the ops to be handed to a delegate as one unit. Hand-written
// semantics are in GraphOps.cpp.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_GRAPH_OPS_TD
#define TARSEL_GRAPH_OPS_TD

include "TarselOpBase.td"
include "compiler/dialects/param/ParamInterfaces.td"
include "mlir/IR/OpAsmInterface.td"
include "mlir/IR/SymbolInterfaces.td"
include "mlir/Interfaces/CallInterfaces.td"
include "mlir/Interfaces/FunctionInterfaces.td"

def Tarsel_ParamDeclArrayAttr
    : Attr<CPred<"::llvm::isa<::mlir::param::ParamDeclArrayAttr>($_self)">,
           "Array of `param.decl`"> {
  let storageType = "::mlir::param::ParamDeclArrayAttr";
  let returnType = "::llvm::ArrayRef<::mlir::param::ParamDeclAttr>";
  let convertFromStorage = "$_self.getValue()";
  let constBuilderCall = "::mlir::param::ParamDeclArrayAttr::get($_builder.getContext(), $0)";
}

// The lifecycle phases of the import dialect; the empty set is `stateless`.
def Tarsel_LifecyclePhaseAttr
    : Attr<CPred<"::llvm::isa<::mlir::udml::LifecyclePhaseAttr>($_self)">, ""> {
  let storageType = "::mlir::udml::LifecyclePhaseAttr";
  let returnType = "::mlir::udml::LifecyclePhaseAttr";
  let convertFromStorage = "$_self";
  let constBuilderCall = "::mlir::udml::LifecyclePhaseAttr::get($_builder.getContext(), $0)";
}

def Tarsel_CompositeDeclAttr
    : Attr<CPred<"::llvm::isa<::mlir::tarsel::CompositeDeclarationAttr>($_self)">,
           "Declaration for a composite operation with associated metadata"> {
  let storageType = "::mlir::tarsel::CompositeDeclarationAttr";
  let returnType = "::mlir::tarsel::CompositeDeclarationAttr";
  let convertFromStorage = "$_self";
}

def Tarsel_GraphOp
    : Tarsel_Op<"graph", [
        IsolatedFromAbove,
        DeclareOpInterfaceMethods<Symbol, [
            "getVisibility", "setVisibility", "isPrivate", "isPublic", "isNested",
            "setPrivate", "setPublic", "setNested", "canDiscardOnUseEmpty"]>,
        FunctionOpInterface, OpAsmOpInterface, Param_ParamScopeOpInterface,
        DeclareOpInterfaceMethods<MemoryEffectsOpInterface>]> {
  let summary = "a named graph: the model dialect's function";
  let arguments = (ins SymbolNameAttr:$sym_name,
                       TypeAttrOf<FunctionType>:$function_type,
                       Tarsel_ParamDeclArrayAttr:$param_decls,
                       UnitAttr:$priv,
                       UnitAttr:$externalize,
                       UnitAttr:$no_inline,
                       OptionalAttr<Tarsel_CompositeDeclAttr>:$composite_decl,
                       OptionalAttr<DictArrayAttr>:$arg_attrs,
                       OptionalAttr<DictArrayAttr>:$res_attrs);
  let regions = (region MaxSizedRegion<1>:$bodyRegion);
  let builders = [
    OpBuilder<(ins "::llvm::StringRef":$name, "::mlir::FunctionType":$type,
                   CArg<"bool", "false">:$isPrivate, CArg<"bool", "false">:$externalize,
                   CArg<"bool", "false">:$noInline)>,
  ];
  let extraClassDeclaration = [{
    ::mlir::Region *getCallableRegion() { return &getBodyRegion(); }
    ::llvm::ArrayRef<::mlir::Type> getArgumentTypes() {
      return getFunctionType().getInputs();
    }
    ::llvm::ArrayRef<::mlir::Type> getResultTypes() {
      return getFunctionType().getResults();
    }
    ::mlir::Type cloneTypeWith(::mlir::TypeRange inputs, ::mlir::TypeRange results) {
      return getFunctionType().clone(inputs, results);
    }
    ::mlir::LogicalResult verifyType() { return ::mlir::success(); }
    /// The argument's "tarsel.default_value", or null.
    ::mlir::Attribute getArgDefaultValue(unsigned index);
  }];
  let hasCustomAssemblyFormat = 1;
  let hasVerifier = 1;
}

// Ends a graph's body; its operands are the graph's results.
def Tarsel_OutputOp
    : Tarsel_Op<"output", [HasParent<"GraphOp">, Pure, Terminator]> {
  let summary = "the values a graph returns";
  let arguments = (ins Variadic<AnyType>:$operands);
  let builders = [OpBuilder<(ins), [{ build($_builder, $_state, ::mlir::ValueRange()); }]>];
  let assemblyFormat = "($operands^ `:` type($operands))? attr-dict";
}

def Tarsel_InvokeOp
    : Tarsel_Op<"invoke", [
        DeclareOpInterfaceMethods<CallOpInterface,
                                  ["resolveCallable", "resolveCallableInTable"]>,
        DeclareOpInterfaceMethods<MemoryEffectsOpInterface>,
        DeclareOpInterfaceMethods<SymbolUserOpInterface>]> {
  let summary = "a call of a graph or of an imported function";
  let arguments = (ins TypedAttrInterface:$callee,
                       Variadic<AnyType>:$operands,
                       OptionalAttr<DictArrayAttr>:$arg_attrs,
                       OptionalAttr<DictArrayAttr>:$res_attrs);
  let results = (outs Variadic<AnyType>:$results);
  let builders = [
    OpBuilder<(ins "::mlir::SymbolRefAttr":$callee, "::mlir::TypeRange":$results,
                   CArg<"::mlir::ValueRange", "{}">:$operands), [{
      build($_builder, $_state, results,
            ::mlir::TypedAttr(::mlir::param::ParamConstantAttr::get(callee)), operands,
            ::mlir::ArrayAttr(), ::mlir::ArrayAttr());
    }]>,
    OpBuilder<(ins "::llvm::StringRef":$callee, "::mlir::TypeRange":$results,
                   CArg<"::mlir::ValueRange", "{}">:$operands), [{
      build($_builder, $_state, ::mlir::FlatSymbolRefAttr::get($_builder.getStringAttr(callee)),
            results, operands);
    }]>,
  ];
  let extraClassDeclaration = [{
    /// The callee symbol: a binding's reference or a constant's value, when
    /// that is a symbol reference; null otherwise.
    ::mlir::SymbolRefAttr getCalleeSymbol();
  }];
  let hasCustomAssemblyFormat = 1;
}

def Tarsel_DelegateOp
    : Tarsel_Op<"delegate", [Pure,
                             DeclareOpInterfaceMethods<Tarsel_ConditionallyFoldable>]> {
  let summary = "a part of the program compiled by a delegate into opaque bytes";
  let arguments = (ins Variadic<AnyType>:$inputs,
                       StrAttr:$delegate_id,
                       DenseI8ArrayAttr:$resource,
                       OptionalAttr<DictArrayAttr>:$arg_attrs,
                       OptionalAttr<DictArrayAttr>:$res_attrs,
                       DefaultValuedAttr<Tarsel_LifecyclePhaseAttr,
                                         "::mlir::udml::LifecyclePhase::Stateless">:$lifecycle,
                       OptionalAttr<DictionaryAttr>:$delegate_attrs);
  let results = (outs Variadic<AnyType>:$outputs);
  let assemblyFormat = [{
    `` `<` $delegate_id `>` `` `(` $inputs `)` attr-dict `:` functional-type($inputs, $outputs)
  }];
}

def Tarsel_IsolatedGroupOp
    : Tarsel_Op<"isolated_group", [
        SingleBlock, SingleBlockImplicitTerminator<"YieldOp">,
        DeclareOpInterfaceMethods<Tarsel_ConditionallyFoldable>,
        IsolatedFromAbove, RecursiveMemoryEffects]> {
  let summary = "ops handed to a delegate as one unit";
  let arguments = (ins Variadic<AnyType>:$inputs,
                       StrAttr:$delegate_id,
                       DefaultValuedAttr<DictArrayAttr, "{}">:$arg_attrs,
                       DefaultValuedAttr<DictArrayAttr, "{}">:$res_attrs);
  let results = (outs Variadic<AnyType>:$outputs);
  let regions = (region SizedRegion<1>:$group);
  let assemblyFormat = [{
    `` `<` $delegate_id `>` `` `(` $inputs `)` attr-dict `:`
    functional-type($inputs, $outputs) $group
  }];
}

#endif // TARSEL_GRAPH_OPS_TD
