//===- SymbolNames.cpp - flat names of nested symbol references -----------===//

#include "compiler/dialects/udml/UdmlDialect.h"

#include "llvm/Support/ErrorHandling.h"

using namespace mlir;

StringAttr mlir::udml::flattenSymbolRefToName(SymbolRefAttr symbol) {
  if (!symbol)
    llvm::report_fatal_error("must have a valid SymbolRefAttr to flatten");
  std::string name = symbol.getRootReference().str();
  for (FlatSymbolRefAttr nested : symbol.getNestedReferences()) {
    name += '_';
    name += nested.getValue();
  }
  return StringAttr::get(symbol.getContext(), name);
}
