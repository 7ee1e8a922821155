//===- TarselXBase.td - the hardware-constraint dialect -------------------===//

#ifndef TARSEL_TARSELX_BASE_TD
#define TARSEL_TARSELX_BASE_TD

include "mlir/IR/OpBase.td"

def TarselX_Dialect : Dialect {
  let name = "tarselx";
  let cppNamespace = "::mlir::QUIB::Compiler::TarselX";
  let summary = "storage constraints of tensors and images on hardware";
  let description = [{
    Encodings that fix how a tensor's or an image's allocation is aligned,
    interleaved and backed, and the ops that copy, view and cast tensors
    under them.
  }];
  let useDefaultAttributePrinterParser = 1;
  let useDefaultTypePrinterParser = 1;
  let hasConstantMaterializer = 1;
  let extraClassDeclaration = [{
  private:
    void registerAttributes();
    void registerTypes();
  }];
}

#endif // TARSEL_TARSELX_BASE_TD
