// Shared setup of the dialect tests: a context with the compiler's dialects
// and a parser for small modules.

#ifndef TARSEL_TESTS_UNIT_DIALECTS_DIALECTTESTSUPPORT_H
#define TARSEL_TESTS_UNIT_DIALECTS_DIALECTTESTSUPPORT_H

#include "compiler/dialects/RegisterDialects.h"
#include "compiler/dialects/param/ParamDialect.h"
#include "compiler/dialects/param/ParamScope.h"
#include "compiler/dialects/udml/UdmlDialect.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/DialectRegistry.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/Parser/Parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TarselDialectTests {

inline mlir::DialectRegistry makeRegistry() {
  mlir::DialectRegistry registry;
  mlir::tarsel::registerTarselDialects(registry);
  return registry;
}

class DialectTest : public ::testing::Test {
protected:
  DialectTest() : context(makeRegistry()) {
    context.loadAllAvailableDialects();
    context.printOpOnDiagnostic(false);
  }

  /// Parses `source`; fails the test when it does not parse.
  mlir::OwningOpRef<mlir::ModuleOp> parse(llvm::StringRef source) {
    auto module = mlir::parseSourceString<mlir::ModuleOp>(source, &context);
    EXPECT_TRUE(module) << "module did not parse:\n" << source.str();
    return module;
  }

  /// Parses `source` without verifying it.
  mlir::OwningOpRef<mlir::ModuleOp> parseUnverified(llvm::StringRef source) {
    mlir::ParserConfig config(&context, /*verifyAfterParse=*/false);
    auto module = mlir::parseSourceString<mlir::ModuleOp>(source, config);
    EXPECT_TRUE(module) << "module did not parse:\n" << source.str();
    return module;
  }

  /// The first op of type OpT in `module`.
  template <typename OpT> OpT first(mlir::ModuleOp module) {
    OpT found;
    module.walk([&](OpT op) {
      if (!found)
        found = op;
    });
    return found;
  }

  /// The function named `name` anywhere in `module`.
  mlir::udml::FuncOp function(mlir::ModuleOp module, llvm::StringRef name) {
    mlir::udml::FuncOp found;
    module.walk([&](mlir::udml::FuncOp op) {
      if (op.getSymName() == name)
        found = op;
    });
    return found;
  }

  mlir::MLIRContext context;
};

/// Collects the text of every diagnostic emitted while it lives, each
/// followed by its notes.
class DiagnosticCollector {
public:
  explicit DiagnosticCollector(mlir::MLIRContext &context)
      : handler(&context, [this](mlir::Diagnostic &diag) {
          messages.push_back(diag.str());
          for (mlir::Diagnostic &note : diag.getNotes())
            messages.push_back(note.str());
          return mlir::success();
        }) {}

  std::vector<std::string> messages;

private:
  mlir::ScopedDiagnosticHandler handler;
};

} // namespace TarselDialectTests

#endif // TARSEL_TESTS_UNIT_DIALECTS_DIALECTTESTSUPPORT_H
