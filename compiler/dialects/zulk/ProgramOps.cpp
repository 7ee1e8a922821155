//===- ProgramOps.cpp - program, header and symbol ops --------------------===//

#include "compiler/dialects/zulk/ZulkDialect.h"
#include "compiler/dialects/zulk/ZulkServices.h"

#include "mlir/IR/BuiltinOps.h"
#include "llvm/ADT/StringExtras.h"

using namespace mlir;
using namespace mlir::zulk;

LogicalResult SymbolOp::verify() {
  SymbolAttr symbol = getSymbol();
  if (symbol.getOutputIntents().size() != symbol.getType().getNumResults())
    return emitOpError(
        "Inconsistent output intents, each output should have an explicit "
        "intent");
  return success();
}

SymbolOp mlir::zulk::lookupProgramSymbol(Operation *user, FlatSymbolRefAttr name,
                                         SymbolTableCollection &tables) {
  auto module = user->getParentOfType<ModuleOp>();
  return module ? dyn_cast_or_null<SymbolOp>(tables.lookupSymbolIn(module, name))
                : SymbolOp();
}

namespace {

/// `name` without a trailing "_<digits>arg" whose "_" is its last one.
StringRef withoutArgumentSuffix(StringRef name) {
  if (!name.ends_with("arg"))
    return name;
  size_t underscore = name.rfind('_');
  if (underscore == StringRef::npos)
    return name;
  StringRef digits = name.slice(underscore + 1, name.size() - 3);
  if (digits.empty() || !llvm::all_of(digits, llvm::isDigit))
    return name;
  return name.take_front(underscore);
}

} // namespace

std::optional<StringRef> mlir::zulk::getFunctionBaseName(FunctionOp function) {
  StringRef name = function.getSymNameAttr().getRootReference().getValue();
  if (name.empty())
    return std::nullopt;
  switch (name.front()) {
  case '!':
  case '#':
  case '~':
    return name.drop_front();
  case '$':
    return withoutArgumentSuffix(name.drop_front());
  default:
    break;
  }
  SymbolTableCollection tables;
  SymbolOp symbol = lookupProgramSymbol(function, function.getSymNameAttr(), tables);
  if (!symbol || !symbol.getSymbol().getAttributes().contains("exec.lumora_model"))
    return std::nullopt;
  return name;
}
