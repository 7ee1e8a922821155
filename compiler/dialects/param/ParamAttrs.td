//===- ParamAttrs.td - attributes and types of the parameter dialect ------===//

#ifndef TARSEL_PARAM_ATTRS_TD
#define TARSEL_PARAM_ATTRS_TD

include "compiler/dialects/param/ParamBase.td"
include "compiler/dialects/param/ParamInterfaces.td"

class Param_Attr<string name, string attrMnemonic, list<Trait> traits = []>
    : AttrDef<Param_Dialect, name, traits> {
  let mnemonic = attrMnemonic;
  let hasCustomAssemblyFormat = 1;
}

class Param_Type<string name, string typeMnemonic, list<Trait> traits = []>
    : TypeDef<Param_Dialect, name, traits> {
  let mnemonic = typeMnemonic;
}

//===----------------------------------------------------------------------===//
// Attributes
//===----------------------------------------------------------------------===//

def Param_DeclAttr : Param_Attr<"ParamDecl", "decl",
                                [TypedAttrInterface, Param_ParamAttrInterface]> {
  let summary = "declaration of one compile-time parameter";
  let parameters = (ins StringRefParameter<"the parameter name">:$name,
                        "::mlir::Type":$type,
                        "::mlir::Attribute":$value);
  let skipDefaultBuilders = 1;
  let builders = [
    AttrBuilderWithInferredContext<(ins "::mlir::StringAttr":$name,
                                        "::mlir::Type":$type), [{
      return $_get(type.getContext(), name.getValue(), type,
                   ::mlir::Attribute());
    }]>,
    AttrBuilder<(ins "::llvm::StringRef":$name, "::mlir::Type":$type,
                     "::mlir::Attribute":$value), [{
      return $_get($_ctxt, name, type, value);
    }]>,
  ];
  let extraClassDeclaration = [{
    /// A declaration whose default value is `value`; its type is the value's.
    static ParamDeclAttr getFromValue(::mlir::StringAttr name,
                                      ::mlir::TypedAttr value);
    static ParamDeclAttr getFromValue(::llvm::StringRef name,
                                      ::mlir::TypedAttr value);
  }];
}

def Param_DeclArrayAttr : Param_Attr<"ParamDeclArray", "decl.array"> {
  let summary = "ordered list of parameter declarations";
  let parameters = (ins ArrayRefParameter<"::mlir::param::ParamDeclAttr",
                                          "declarations">:$value);
}

def Param_BindAttr : Param_Attr<"ParamBind", "bind",
                                [TypedAttrInterface, Param_ParamAttrInterface]> {
  let summary = "bindings applied to a parametric entity";
  let parameters = (ins "::mlir::Attribute":$ref, "::mlir::Type":$type,
                        ArrayRefParameter<"::mlir::TypedAttr", "bound values">:$binds);
  let skipDefaultBuilders = 1;
  let extraClassDeclaration = [{
    /// The binding builder. It does not always make a `param.bind`: without
    /// entries it gives the ref itself (or a constant of it), and a constant
    /// ref is unwrapped before binding. Rebuilding after a sub-element
    /// replacement goes through it too, since it hides the storage `get`.
    static ::mlir::TypedAttr get(::mlir::MLIRContext *context,
                                 ::mlir::Attribute ref, ::mlir::Type type,
                                 ::llvm::ArrayRef<::mlir::TypedAttr> binds);
    static ::mlir::TypedAttr get(::mlir::Attribute ref, ::mlir::Type type,
                                 ::llvm::ArrayRef<::mlir::TypedAttr> binds);
    static ::mlir::TypedAttr get(::mlir::TypedAttr ref,
                                 ::llvm::ArrayRef<::mlir::TypedAttr> binds);
    /// The uniqued `param.bind` itself, without normalisation.
    static ParamBindAttr getUnnormalized(::mlir::MLIRContext *context,
                                         ::mlir::Attribute ref, ::mlir::Type type,
                                         ::llvm::ArrayRef<::mlir::TypedAttr> binds);

    /// The ref when it is a symbol reference, the value of a constant ref,
    /// else null.
    ::mlir::Attribute getRefSymbol() const;

  }];
}

def Param_RefAttr : Param_Attr<"ParamRef", "ref", [TypedAttrInterface]> {
  let summary = "reference to a declared parameter";
  let parameters = (ins StringRefParameter<"the parameter name">:$name,
                        "::mlir::Type":$type);
  let builders = [
    AttrBuilderWithInferredContext<(ins "::mlir::param::ParamDeclAttr":$decl), [{
      return $_get(decl.getContext(), decl.getName(), decl.getType());
    }]>,
  ];
}

def Param_ConstantAttr : Param_Attr<"ParamConstant", "constant",
                                    [TypedAttrInterface, Param_ParamAttrInterface]> {
  let summary = "a concrete value used as a parameter expression";
  let parameters = (ins "::mlir::Attribute":$value, "::mlir::Type":$type);
  let builders = [
    AttrBuilderWithInferredContext<(ins "::mlir::Attribute":$value,
                                        "::mlir::Type":$type), [{
      return $_get(value.getContext(), value, type);
    }]>,
  ];
  let extraClassDeclaration = [{
    /// The constant denoting a type: a `TypeAttr` of type `param.type`.
    static ParamConstantAttr get(::mlir::Type type);
    /// The constant denoting a symbol, of type `param.symbol`.
    static ParamConstantAttr get(::mlir::SymbolRefAttr symbol);
    /// A typed attribute with its own type.
    static ParamConstantAttr get(::mlir::TypedAttr value);
  }];
}

//===----------------------------------------------------------------------===//
// Types
//===----------------------------------------------------------------------===//

def Param_TypeType : Param_Type<"ParamType", "type"> {
  let summary = "type of expressions that denote a type";
}

def Param_SymbolType : Param_Type<"ParamSymbol", "symbol"> {
  let summary = "type of expressions that denote a symbol";
}

def Param_RefType : Param_Type<"ParamRef", "param_ref"> {
  let summary = "the type a type-valued parameter expression will denote";
  let parameters = (ins "::mlir::TypedAttr":$param);
  let hasCustomAssemblyFormat = 1;
  let skipDefaultBuilders = 1;
  let extraClassDeclaration = [{
    /// A constant of a type gives that type itself; anything else the
    /// uniqued `param.param_ref`. Does not verify.
    static ::mlir::Type get(::mlir::TypedAttr param);
    static ::mlir::LogicalResult
    verify(::llvm::function_ref<::mlir::InFlightDiagnostic()> emitError,
           ::mlir::TypedAttr param);
    static ::mlir::Type
    getChecked(::llvm::function_ref<::mlir::InFlightDiagnostic()> emitError,
               ::mlir::MLIRContext *context, ::mlir::TypedAttr param);
  }];
}

#endif // TARSEL_PARAM_ATTRS_TD
