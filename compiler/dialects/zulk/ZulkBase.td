//===- ZulkBase.td - the program dialect ----------------------------------===//
//
// The program dialect `zulk`: the compiler's last form of a model before the
// program file. Its ops mirror the entries of the program (symbols,
// functions, named regions, registers, moves, loads, context slots, labels,
// jumps, branches, calls, region invocations, data segments and records).
// Its attributes, types and ops are declared in the files that include this
// one.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_ZULK_BASE_TD
#define TARSEL_ZULK_BASE_TD

include "mlir/IR/OpBase.td"
include "mlir/IR/AttrTypeBase.td"

def ZULK_Dialect : Dialect {
  let name = "zulk";
  let cppNamespace = "::mlir::zulk";
  let summary = "Program form: the entries of a program file";
  // Loaded in this order, each skipped while it is itself being loaded.
  let dependentDialects = ["::mlir::tarsel::TarselDialect",
                           "::mlir::udml::UDMLDialect"];
  let useDefaultAttributePrinterParser = 1;
  let useDefaultTypePrinterParser = 1;
}

#endif // TARSEL_ZULK_BASE_TD
