//===- ParamInterfaces.td - parameter expressions and scopes --------------===//

#ifndef TARSEL_PARAM_INTERFACES_TD
#define TARSEL_PARAM_INTERFACES_TD

include "mlir/IR/OpBase.td"
include "mlir/IR/BuiltinAttributeInterfaces.td"
include "mlir/IR/SymbolInterfaces.td"

// Marks an attribute as a parameter expression. It adds no methods: the one
// thing a parameter expression answers is its type.
def Param_ParamAttrInterface
    : AttrInterface<"ParamAttrInterface", [TypedAttrInterface]> {
  let cppNamespace = "::mlir::param";
  let description = [{
    A typed attribute that stands for a compile-time parameter expression.
  }];
}

def Param_ParamScopeOpInterface
    : OpInterface<"ParamScopeOpInterface", [Symbol]> {
  let cppNamespace = "::mlir::param";
  let description = [{
    An op that declares compile-time parameters (its `param_decls`) which the
    ops, types and attributes below it may refer to.
  }];
  let methods = [
    InterfaceMethod<"The op's own declarations, in stored order.",
      "::llvm::ArrayRef<::mlir::param::ParamDeclAttr>", "getParamDecls">,
    InterfaceMethod<"Replaces the op's own declarations.",
      "void", "setParamDecls",
      (ins "::llvm::ArrayRef<::mlir::param::ParamDeclAttr>":$decls)>,
    InterfaceMethod<[{
        The declarations visible in the op: the outermost enclosing scope's
        first, then each inner scope's, the op's own last.
      }],
      "::llvm::SmallVector<::mlir::param::ParamDeclAttr>",
      "collectVisibleParamDecls", (ins), [{}], [{
        return ::mlir::param::collectVisibleParamDecls($_op.getOperation());
      }]>,
    InterfaceMethod<[{
        Substitutes the bound values into the op and everything below it and
        drops the bound declarations. The `param.bind` attributes met on the
        way are appended to `uses`.
      }],
      "::mlir::LogicalResult", "applyParamBindings",
      (ins "const ::mlir::param::ParamBindings &":$bindings,
           "::llvm::SmallVectorImpl<::mlir::param::ParamBindingUse> &":$uses),
      [{}], [{
        auto scope = ::llvm::cast<::mlir::param::ParamScopeOpInterface>(
            $_op.getOperation());
        return ::mlir::param::applyParamBindingsToScope(scope, bindings, uses);
      }]>,
    InterfaceMethod<"Prints the op's declarations in its header.",
      "void", "printParamDecls", (ins "::mlir::OpAsmPrinter &":$printer),
      [{}], [{
        ::mlir::param::printParamDeclList(printer, $_op.getParamDecls());
      }]>,
    StaticInterfaceMethod<[{
        Parses the declaration list of an op header and adds `param_decls` to
        the op state (an empty list when no list is written).
      }],
      "::mlir::ParseResult", "parseParamDecls",
      (ins "::mlir::OpAsmParser &":$parser,
           "::mlir::OperationState &":$state),
      [{}], [{
        return ::mlir::param::parseParamDeclList(parser, state);
      }]>,
  ];
}

#endif // TARSEL_PARAM_INTERFACES_TD
