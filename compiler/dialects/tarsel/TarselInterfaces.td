//===- TarselInterfaces.td - interfaces of the model dialect --------------===//

#ifndef TARSEL_TARSEL_INTERFACES_TD
#define TARSEL_TARSEL_INTERFACES_TD

include "mlir/IR/OpBase.td"

//===----------------------------------------------------------------------===//
// Op interfaces
//===----------------------------------------------------------------------===//

def Tarsel_DecomposableOpInterface : OpInterface<"DecomposableOpInterface"> {
  let cppNamespace = "::mlir::tarsel";
  let description = [{
    A composite op that can be rewritten into simpler ops of the dialect. The
    decomposition is built into a block whose arguments stand for the op's
    operands in order, and ends with a `tarsel.yield` of the replacement
    values.
  }];
  let methods = [
    StaticInterfaceMethod<[{
        Builds the decomposed form at the end of `block` and answers success,
        or reports at the builder's location and fails.
      }],
      "::llvm::LogicalResult", "decompose",
      (ins "::mlir::ImplicitLocOpBuilder &":$builder, "::mlir::Block *":$block),
      /*methodBody=*/"",
      /*defaultImplementation=*/[{
        ::mlir::emitError(builder.getLoc())
            << "'" << ConcreteOp::getOperationName()
            << "' has no decomposition";
        return ::mlir::failure();
      }]>,
  ];
}

def Tarsel_ComplexDecompositionOpInterface
    : OpInterface<"ComplexDecompositionOpInterface"> {
  let cppNamespace = "::mlir::tarsel";
  let description = [{
    An op that can rewrite its computation on complex tensors into
    real-valued ops (real and imaginary parts, real arithmetic, then
    `tarsel.create_complex`).
  }];
  let methods = [
    InterfaceMethod<[{
        Rewrites the op through `builder`, which is placed before it. Answers
        no message when done or when there is nothing to do, else the error.
      }],
      "std::optional<std::string>", "decomposeComplex",
      (ins "::mlir::ImplicitLocOpBuilder &":$builder),
      /*methodBody=*/"",
      /*defaultImplementation=*/[{
        return std::string("'") + ConcreteOp::getOperationName().str() +
               "' has no complex decomposition";
      }]>,
  ];
}

def Tarsel_KernelTypeInference : OpInterface<"KernelTypeInference"> {
  let cppNamespace = "::mlir::tarsel";
  let description = [{
    Marks an op whose result types the compile-time kernels infer.
  }];
}

def Tarsel_ConditionallyFoldable : OpInterface<"ConditionallyFoldable"> {
  let cppNamespace = "::mlir::tarsel";
  let description = [{
    An op that the constant folder asks before evaluating it on constant
    operands.
  }];
  let methods = [
    InterfaceMethod<"Whether the op may be folded on constant operands.",
      "bool", "isFoldable", (ins)>,
  ];
}

def Tarsel_HashableOpInterface : OpInterface<"HashableOpInterface"> {
  let cppNamespace = "::mlir::tarsel";
  let description = [{
    An op that chooses which of its attributes take part in its structural
    hash.
  }];
  let methods = [
    InterfaceMethod<"Calls `visit` with the name and value of each hashed attribute.",
      "void", "hashAttributes",
      (ins "::llvm::function_ref<void(::llvm::StringRef, ::mlir::Attribute)>":$visit)>,
    InterfaceMethod<"Hands the op's location to `update` as text.",
      "void", "hashLocation",
      (ins "::llvm::function_ref<void(::llvm::StringRef)>":$update)>,
  ];
}

//===----------------------------------------------------------------------===//
// Attribute and type interfaces
//===----------------------------------------------------------------------===//

def Tarsel_KeywordPrintableAttr : AttrInterface<"KeywordPrintableAttr"> {
  let cppNamespace = "::mlir::tarsel";
  let description = [{
    An attribute that can be read and written as its mnemonic followed by its
    parameters, without the dialect prefix.
  }];
  let methods = [
    StaticInterfaceMethod<[{
        When the next token is this attribute's keyword, reads the attribute
        into `result`; answers nothing, consuming nothing, otherwise.
      }],
      "::mlir::OptionalParseResult", "parseWithKeyword",
      (ins "::mlir::Attribute &":$result, "::mlir::AsmParser &":$parser),
      /*methodBody=*/"",
      /*defaultImplementation=*/[{
        if (::mlir::failed(parser.parseOptionalKeyword(ConcreteAttr::getMnemonic())))
          return std::nullopt;
        ::mlir::Attribute attr = ConcreteAttr::parse(parser, ::mlir::Type());
        if (!attr)
          return ::mlir::failure();
        result = attr;
        return ::mlir::success();
      }]>,
    InterfaceMethod<"Writes the keyword, then the parameters.",
      "void", "printWithKeyword", (ins "::mlir::AsmPrinter &":$printer),
      /*methodBody=*/"",
      /*defaultImplementation=*/[{
        printer.getStream() << ConcreteAttr::getMnemonic();
        $_attr.print(printer);
      }]>,
  ];
}

def Tarsel_StorageBackingAttrInterface : AttrInterface<"StorageBackingAttrInterface"> {
  let cppNamespace = "::mlir::tarsel";
  let description = [{
    A tensor encoding that chooses the kind of memory the tensor's
    allocation lives in (declared here, implemented by dialects that extend
    the model dialect's storage).
  }];
  let methods = [
    InterfaceMethod<"Whether the allocation lives in a GPU buffer.",
      "bool", "isGLYBufferBacked">,
  ];
}

def Tarsel_HashableAttrInterface : AttrInterface<"HashableAttrInterface"> {
  let cppNamespace = "::mlir::tarsel";
  let description = [{
    An attribute that feeds its own canonical bytes to a structural hash.
  }];
  let methods = [
    InterfaceMethod<[{
        Feeds the attribute's bytes to `update`, which receives `context`
        back as its first argument.
      }],
      "void", "hashInto",
      (ins "::mlir::tarsel::HashUpdateFn":$update, "void *":$context)>,
  ];
}

def Tarsel_HashableTypeInterface : TypeInterface<"HashableTypeInterface"> {
  let cppNamespace = "::mlir::QUIB::Compiler";
  let description = [{
    A type that feeds its own canonical bytes to a structural hash.
  }];
  let methods = [
    InterfaceMethod<[{
        Feeds the type's bytes to `update`, which receives `context` back as
        its first argument.
      }],
      "void", "hashInto",
      (ins "::mlir::tarsel::HashUpdateFn":$update, "void *":$context)>,
  ];
}

#endif // TARSEL_TARSEL_INTERFACES_TD
