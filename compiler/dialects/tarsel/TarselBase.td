//===- TarselBase.td - the model dialect ----------------------------------===//
//
// The model dialect `tarsel`: the tensor-graph IR in which model programs are
// written. Its ops, attributes and types are declared in the files that
// include this one; the base class of its ops is in TarselOpBase.td.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_TARSEL_BASE_TD
#define TARSEL_TARSEL_BASE_TD

include "mlir/IR/OpBase.td"
include "mlir/IR/AttrTypeBase.td"

def Tarsel_Dialect : Dialect {
  let name = "tarsel";
  let cppNamespace = "::mlir::tarsel";
  let summary = "The model dialect: tensor graphs of model programs";
  // The parameter dialect is loaded first; the context skips it when it is
  // itself in the middle of loading it.
  let dependentDialects = ["::mlir::param::ParamDialect", "::mlir::udml::UDMLDialect"];
  let useDefaultAttributePrinterParser = 1;
  let useDefaultTypePrinterParser = 1;
  let hasRegionArgAttrVerify = 1;
  let hasConstantMaterializer = 1;
  let extraClassDeclaration = [{
    /// Decides, when set, whether the constant folder may fold an op: an op
    /// for which it answers false is left unfolded.
    using ConstantFoldFilter = std::function<bool(::mlir::Operation *)>;

    const ConstantFoldFilter &getConstantFoldFilter() const {
      return constantFoldFilter;
    }
    void setConstantFoldFilter(ConstantFoldFilter filter) {
      constantFoldFilter = std::move(filter);
    }

    /// Which attributes of a constant take part in structural hashing:
    /// 0 all, 1 all but dense resource elements, 2 all but `value`.
    uint32_t getConstantHashingMode() const { return constantHashingMode; }
    void setConstantHashingMode(uint32_t mode) { constantHashingMode = mode; }

  private:
    void registerOperations();
    void registerAttributes();
    void registerTypes();
    void registerPromisedInterfaces();

    ConstantFoldFilter constantFoldFilter;
    uint32_t constantHashingMode = 0;

  public:
  }];
}

#endif // TARSEL_TARSEL_BASE_TD
