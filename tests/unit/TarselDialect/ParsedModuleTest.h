// A fixture that parses model-dialect text and hands out its values by name:
// the result of the op whose `name` attribute holds the name. Operands of
// any type come from unregistered "test.source" ops, constants from
// `tarsel.constant`, so that hooks see real producers.

#ifndef TARSEL_TESTS_UNIT_TARSELDIALECT_PARSEDMODULETEST_H
#define TARSEL_TESTS_UNIT_TARSELDIALECT_PARSEDMODULETEST_H

#include "TarselDialectTestSupport.h"

#include "compiler/dialects/tarsel/TarselCreation.h"

#include "mlir/AsmParser/AsmParser.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/OwningOpRef.h"
#include "mlir/Parser/Parser.h"

#include <string>

namespace TarselModelDialectTests {

class ParsedModuleTest : public ModelDialectTest {
protected:
  ParsedModuleTest()
      : builder(&context), loc(mlir::UnknownLoc::get(&context)) {
    context.allowUnregisteredDialects();
  }

  /// Parses `text` as a module; the builder then inserts at its end.
  void parse(llvm::StringRef text) {
    module = mlir::parseSourceString<mlir::ModuleOp>(text, &context);
    ASSERT_TRUE(module) << text.str();
    builder.setInsertionPointToEnd(module->getBody());
  }

  /// Result 0 of the op named `name`; null when there is none.
  mlir::Value value(llvm::StringRef name) {
    mlir::Operation *found = op(name);
    return found ? found->getResult(0) : mlir::Value();
  }

  mlir::Operation *op(llvm::StringRef name) {
    mlir::Operation *found = nullptr;
    module->walk([&](mlir::Operation *candidate) {
      auto attr = candidate->getAttrOfType<mlir::StringAttr>("name");
      if (attr && attr.getValue() == name)
        found = candidate;
    });
    return found;
  }

  mlir::Type type(llvm::StringRef text) {
    return mlir::parseType(text, &context);
  }

  /// The single fold result of `op` when it folds to a value; null
  /// otherwise.
  static mlir::Value foldedValue(mlir::Operation *op) {
    llvm::SmallVector<mlir::OpFoldResult> results;
    if (mlir::failed(op->fold(results)) || results.size() != 1)
      return {};
    return llvm::dyn_cast<mlir::Value>(results.front());
  }

  /// The single fold result of `op` when it folds to an attribute.
  static mlir::Attribute foldedAttr(mlir::Operation *op) {
    llvm::SmallVector<mlir::OpFoldResult> results;
    if (mlir::failed(op->fold(results)) || results.size() != 1)
      return {};
    return llvm::dyn_cast<mlir::Attribute>(results.front());
  }

  static std::string text(mlir::Type type) {
    std::string out;
    llvm::raw_string_ostream os(out);
    os << type;
    return out;
  }

  mlir::OpBuilder builder;
  mlir::Location loc;
  mlir::OwningOpRef<mlir::ModuleOp> module;
};

} // namespace TarselModelDialectTests

#endif // TARSEL_TESTS_UNIT_TARSELDIALECT_PARSEDMODULETEST_H
