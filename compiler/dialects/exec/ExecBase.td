//===- ExecBase.td - the execution dialect --------------------------------===//
//
// The execution dialect `exec`: the form a model takes between the model
// dialect and the program dialect. Functions in destination-passing style,
// kernel calls with output intents, the lifecycle phases of a kernel,
// contexts with typed slots and isolated groups for delegates. Its
// attributes, types, interfaces and ops are declared in the files that
// include this one.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_EXEC_BASE_TD
#define TARSEL_EXEC_BASE_TD

include "mlir/IR/OpBase.td"
include "mlir/IR/AttrTypeBase.td"

def Exec_Dialect : Dialect {
  let name = "exec";
  let cppNamespace = "::mlir::QUIB::Compiler::Exec";
  let summary = "Execution form: kernel calls, buffers, contexts and groups";
  let dependentDialects = ["::mlir::func::FuncDialect",
                           "::mlir::tarsel::TarselDialect",
                           "::mlir::udml::UDMLDialect"];
  let useDefaultAttributePrinterParser = 1;
  let useDefaultTypePrinterParser = 1;
  let extraClassDeclaration = [{
  private:
    void registerOperations();
    void registerAttributes();
    void registerTypes();
  public:
  }];
}

#endif // TARSEL_EXEC_BASE_TD
