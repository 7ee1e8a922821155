//===- TarselXEnums.td - backing kinds of allocations and images ----------===//

#ifndef TARSEL_TARSELX_ENUMS_TD
#define TARSEL_TARSELX_ENUMS_TD

include "mlir/IR/EnumAttr.td"

def TarselX_AllocationTypeEnum
    : I32EnumAttr<"AllocationTypeEnum",
                  "An enum corresponding to the backing type to be used for allocations.",
                  [I32EnumAttrCase<"Quellet", 1>, I32EnumAttrCase<"GLYBuffer", 2>,
                   I32EnumAttrCase<"Heap", 3>]> {
  let cppNamespace = "::mlir::QUIB::Compiler::TarselX";
  let genSpecializedAttr = 0;
}

def TarselX_ImageContainerTypeEnum
    : I32EnumAttr<"ImageContainerTypeEnum",
                  "An enum corresponding to the backing type to be used for allocations of image types.",
                  [I32EnumAttrCase<"ZQPixelBuffer", 1>, I32EnumAttrCase<"GLYTexture", 2>]> {
  let cppNamespace = "::mlir::QUIB::Compiler::TarselX";
  let genSpecializedAttr = 0;
}

#endif // TARSEL_TARSELX_ENUMS_TD
