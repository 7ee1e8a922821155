//===- SerializableInterfaces.td - program forms of types and attributes --===//
//
// How a type or an attribute of any dialect is turned into the plain form the
// program file stores: a type becomes a kind name plus parameter attributes
// (the program dialect's operand type), an attribute one the program writer
// can write. The execution dialect asks the kind name for per-type kernel
// names; the program dialect and its writer convert through both. Models are
// attached by the program serializer, not here, so this library depends on no
// dialect.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_SERIALIZABLE_INTERFACES_TD
#define TARSEL_SERIALIZABLE_INTERFACES_TD

include "mlir/IR/OpBase.td"

def ZULK_SerializableType : TypeInterface<"ZULKSerializableType"> {
  let cppNamespace = "::mlir::QUIB::Compiler::ZULK";
  let description = [{
    A type the program file can carry. Its program form is the program
    dialect's operand type: a kind name ("NDArray", "Scalar", "Context", ...)
    and the kind's parameters.
  }];
  let methods = [
    InterfaceMethod<[{
        The program form of the type: an operand type of the program dialect
        named by `getKernelId`, with the kind's parameters.
      }],
      "::mlir::Type", "toZULKSerializableType", (ins)>,
    InterfaceMethod<[{
        The kind name of the program form, without building it. It is also
        the prefix of the type's per-type kernel names ("NDArray.alloc").
      }],
      "::llvm::StringRef", "getKernelId", (ins)>,
  ];
}

def ZULK_SerializableAttr : AttrInterface<"ZULKSerializableAttr"> {
  let cppNamespace = "::mlir::QUIB::Compiler::ZULK";
  let description = [{
    An attribute with a program form of its own, such as an enumeration
    attribute that becomes its integer value with its keyword.
  }];
  let methods = [
    InterfaceMethod<"The program form of the attribute.",
      "::mlir::Attribute", "toZULKSerializableAttr", (ins)>,
  ];
}

#endif // TARSEL_SERIALIZABLE_INTERFACES_TD
