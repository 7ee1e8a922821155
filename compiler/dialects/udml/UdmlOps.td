//===- UdmlOps.td - ops of the import dialect ------------------------------===//

#ifndef TARSEL_UDML_OPS_TD
#define TARSEL_UDML_OPS_TD

include "compiler/dialects/udml/UdmlBase.td"
include "compiler/dialects/param/ParamInterfaces.td"
include "mlir/IR/OpAsmInterface.td"
include "mlir/IR/SymbolInterfaces.td"
include "mlir/Interfaces/CallInterfaces.td"
include "mlir/Interfaces/FunctionInterfaces.td"
include "mlir/Interfaces/SideEffectInterfaces.td"

class UDML_Op<string mnemonic, list<Trait> traits = []>
    : Op<UDML_Dialect, mnemonic, traits>;

// Ops whose body holds import-dialect ops written without the prefix.
def UDML_DefaultDialect : DeclareOpInterfaceMethods<OpAsmOpInterface, ["getDefaultDialect"]>;

def UDML_ParamDeclArrayAttr : Attr<CPred<"::llvm::isa<::mlir::param::ParamDeclArrayAttr>($_self)">,
                                   "Array of `param.decl`"> {
  let storageType = "::mlir::param::ParamDeclArrayAttr";
  let returnType = "::llvm::ArrayRef<::mlir::param::ParamDeclAttr>";
  let convertFromStorage = "$_self.getValue()";
  let constBuilderCall = "::mlir::param::ParamDeclArrayAttr::get($_builder.getContext(), $0)";
}

def UDML_NoParamDecls
    : DefaultValuedAttr<UDML_ParamDeclArrayAttr,
                        "::llvm::ArrayRef<::mlir::param::ParamDeclAttr>{}">;

def UDML_PointerRefAttr
    : ConfinedAttr<UDML_TypedSymbolRefAttr, [AttrConstraint<
          CPred<"::llvm::isa<::mlir::udml::PointerType>("
                "::llvm::cast<::mlir::udml::TypedSymbolRefAttr>($_self).getType())">,
          "typed symbol reference with type pointer-like object">]>;

def UDML_IndexArrayRefAttr
    : ConfinedAttr<UDML_TypedSymbolRefAttr, [AttrConstraint<
          CPred<"::mlir::udml::isIndexArrayType("
                "::llvm::cast<::mlir::udml::TypedSymbolRefAttr>($_self).getType())">,
          "typed symbol reference with type array with element type index">]>;

//===----------------------------------------------------------------------===//
// udml.call
//===----------------------------------------------------------------------===//

def UDML_CallOp : UDML_Op<"call", [
    DeclareOpInterfaceMethods<CallOpInterface,
                              ["resolveCallable", "resolveCallableInTable"]>,
    DeclareOpInterfaceMethods<SymbolUserOpInterface>,
    OpAsmOpInterface]> {
  let summary = "call of a function of the import dialect";
  let arguments = (ins TypedAttrInterface:$callee,
                       Variadic<AnyType>:$operands,
                       DefaultValuedAttr<UDML_LifecyclePhaseAttr,
                                         "::mlir::udml::LifecyclePhase::Stateless">:$lifecycle_phases,
                       OptionalAttr<DictArrayAttr>:$arg_attrs,
                       OptionalAttr<DictArrayAttr>:$res_attrs);
  let results = (outs Variadic<AnyType>);
  let builders = [
    OpBuilder<(ins "::mlir::TypeRange":$results, "::mlir::TypedAttr":$callee,
                   CArg<"::mlir::ValueRange", "{}">:$operands), [{
      build($_builder, $_state, results, callee, operands,
            ::mlir::udml::LifecyclePhaseAttr(), ::mlir::ArrayAttr(), ::mlir::ArrayAttr());
    }]>,
    OpBuilder<(ins "::mlir::udml::FuncOp":$callee, CArg<"::mlir::ValueRange", "{}">:$operands)>,
    OpBuilder<(ins "::mlir::FunctionOpInterface":$callee, "::mlir::TypeRange":$results,
                   CArg<"::mlir::ValueRange", "{}">:$operands)>,
    OpBuilder<(ins "::mlir::SymbolRefAttr":$callee, "::mlir::TypeRange":$results,
                   CArg<"::mlir::ValueRange", "{}">:$operands), [{
      build($_builder, $_state, results,
            ::mlir::TypedAttr(::mlir::param::ParamConstantAttr::get(callee)), operands);
    }]>,
    OpBuilder<(ins "::mlir::StringAttr":$callee, "::mlir::TypeRange":$results,
                   CArg<"::mlir::ValueRange", "{}">:$operands), [{
      build($_builder, $_state, ::mlir::SymbolRefAttr::get(callee), results, operands);
    }]>,
    OpBuilder<(ins "::llvm::StringRef":$callee, "::mlir::TypeRange":$results,
                   CArg<"::mlir::ValueRange", "{}">:$operands), [{
      build($_builder, $_state, $_builder.getStringAttr(callee), results, operands);
    }]>,
  ];
  let extraClassDeclaration = [{
    /// The callee symbol: a binding's ref, a constant's value, when that is a
    /// symbol reference; null otherwise.
    ::mlir::SymbolRefAttr getCalleeSymbol();
  }];
  let hasCustomAssemblyFormat = 1;
  let hasVerifier = 1;
}

//===----------------------------------------------------------------------===//
// udml.namespace and udml.class
//===----------------------------------------------------------------------===//

class UDML_ContainerOp<string mnemonic> : UDML_Op<mnemonic, [
    NoRegionArguments, NoTerminator, SingleBlock, IsolatedFromAbove, SymbolTable,
    Symbol, Param_ParamScopeOpInterface, UDML_DefaultDialect]> {
  let regions = (region SizedRegion<1>:$bodyRegion);
  let hasCustomAssemblyFormat = 1;
}

def UDML_ClassOp : UDML_ContainerOp<"class"> {
  let summary = "an imported class with its data members";
  let arguments = (ins SymbolNameAttr:$sym_name, UnitAttr:$extern_c,
                       UDML_NoParamDecls:$param_decls);
}

def UDML_NamespaceOp : UDML_ContainerOp<"namespace"> {
  let summary = "a namespace of imported code";
  let arguments = (ins SymbolNameAttr:$sym_name, UDML_NoParamDecls:$param_decls);
}

//===----------------------------------------------------------------------===//
// udml.func and udml.return
//===----------------------------------------------------------------------===//

def UDML_FuncOp : UDML_Op<"func", [
    IsolatedFromAbove,
    DeclareOpInterfaceMethods<Symbol, ["canDiscardOnUseEmpty"]>,
    Param_ParamScopeOpInterface, FunctionOpInterface, UDML_DefaultDialect]> {
  let summary = "a function of an imported module";
  let arguments = (ins SymbolNameAttr:$sym_name,
                       TypeAttrOf<FunctionType>:$function_type,
                       UnitAttr:$no_inline,
                       UnitAttr:$extern_c,
                       UDML_NoParamDecls:$param_decls,
                       OptionalAttr<DictArrayAttr>:$arg_attrs,
                       OptionalAttr<DictArrayAttr>:$res_attrs);
  let regions = (region AnyRegion:$body);
  let extraClassDeclaration = [{
    ::mlir::Region *getCallableRegion() { return &getBody(); }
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
  }];
  let hasCustomAssemblyFormat = 1;
  let hasVerifier = 1;
}

def UDML_ReturnOp : UDML_Op<"return", [HasParent<"::mlir::udml::FuncOp">, Terminator,
                                       UDML_DefaultDialect]> {
  let summary = "returns from a function of the import dialect";
  let arguments = (ins Variadic<AnyType>:$operands);
  let builders = [OpBuilder<(ins), [{ build($_builder, $_state, ::mlir::ValueRange()); }]>];
  let assemblyFormat = "($operands^ `:` type($operands))? attr-dict";
}

//===----------------------------------------------------------------------===//
// udml.member and udml.import
//===----------------------------------------------------------------------===//

def UDML_MemberOp : UDML_Op<"member", [HasParent<"::mlir::udml::ClassOp">, Symbol,
                                       OpAsmOpInterface]> {
  let summary = "a data member of an imported class";
  let arguments = (ins SymbolNameAttr:$sym_name, TypeAttr:$type,
                       OptionalAttr<TypedAttrInterface>:$value,
                       OptionalAttr<UI64Attr>:$offset_in_bits);
  let assemblyFormat = "$sym_name `:` $type (`=` $value^)? attr-dict";
  let hasVerifier = 1;
}

def UDML_ImportOp : UDML_Op<"import", [Symbol, UDML_DefaultDialect]> {
  let summary = "an imported module";
  let arguments = (ins SymbolNameAttr:$sym_name, OptionalAttr<StrAttr>:$module_name,
                       UDML_ImportType:$import_type);
  let assemblyFormat = "` ` `[` $import_type `]` $sym_name (`from` $module_name^)? attr-dict";
  let hasVerifier = 1;
}

//===----------------------------------------------------------------------===//
// udml.placeholder
//===----------------------------------------------------------------------===//

def UDML_PlaceholderOp : UDML_Op<"placeholder", [UDML_DefaultDialect]> {
  let summary = "stands for an operation known only by its name";
  let arguments = (ins StrAttr:$opname, UnitAttr:$keep_placeholder,
                       Variadic<AnyType>:$inputs);
  let results = (outs Variadic<AnyType>:$outputs);
  let assemblyFormat = "$opname `(` $inputs `)` attr-dict `:` functional-type($inputs, $outputs)";
  let hasCanonicalizer = 1;
}

//===----------------------------------------------------------------------===//
// udml.to_memref
//===----------------------------------------------------------------------===//

def UDML_ToMemRefOp : UDML_Op<"to_memref", [Pure, UDML_DefaultDialect]> {
  let summary = "views an imported buffer as a memref";
  let arguments = (ins UDML_PointerRefAttr:$buffer, UDML_PointerRefAttr:$aligned_buffer,
                       UDML_IndexArrayRefAttr:$dims, UDML_IndexArrayRefAttr:$strides);
  let results = (outs AnyMemRef:$result);
  let assemblyFormat = [{
    `(` `buffer` $buffer `,` `aligned` $aligned_buffer `,` `dims` $dims `,`
    `strides` $strides `)` `:` type($result) attr-dict-with-keyword
  }];
  let hasVerifier = 1;
}

#endif // TARSEL_UDML_OPS_TD
