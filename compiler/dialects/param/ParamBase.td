//===- ParamBase.td - the parameter dialect ------------------------------===//
//
// The parameter dialect makes ops of other dialects parametric: ops declare
// compile-time parameters, refer to them in their signature and body, and
// their users bind them by position.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_PARAM_BASE_TD
#define TARSEL_PARAM_BASE_TD

include "mlir/IR/OpBase.td"
include "mlir/IR/AttrTypeBase.td"

def Param_Dialect : Dialect {
  let name = "param";
  let cppNamespace = "::mlir::param";
  let summary = "Compile-time parameters of parametric ops";
  let useDefaultAttributePrinterParser = 1;
  let useDefaultTypePrinterParser = 1;
  let extraClassDeclaration = [{
  private:
    void registerAttributes();
    void registerTypes();
  public:
  }];
}

#endif // TARSEL_PARAM_BASE_TD
