//===- DebugInfoInterfaces.td - metadata data and debug scopes ------------===//

#ifndef TARSEL_DEBUGINFO_INTERFACES_TD
#define TARSEL_DEBUGINFO_INTERFACES_TD

include "mlir/IR/OpBase.td"

def DI_MetadataAttrInterface : AttrInterface<"MetadataAttrInterface"> {
  let cppNamespace = "::mlir::QUIB::DebugInfo";
  let description = [{
    An attribute that may be the data of a named metadata entry.
  }];
  let methods = [
    InterfaceMethod<"The metadata as a plain attribute that any reader understands.",
      "::mlir::Attribute", "getMetadataAttrValue">,
  ];
}

def DI_ScopeAttrInterface : AttrInterface<"ScopeAttrInterface"> {
  let cppNamespace = "::mlir::QUIB::DebugInfo";
  let description = [{
    An attribute that may stand as the scope of a debug location; the file
    names of the locations inside it must agree with its source file.
  }];
  let methods = [
    InterfaceMethod<"The path of the source file that the scope belongs to.",
      "std::string", "getScopeFilePath">,
  ];
}

#endif // TARSEL_DEBUGINFO_INTERFACES_TD
