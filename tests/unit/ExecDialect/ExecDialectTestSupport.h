// Shared setup of the execution-dialect tests: the dialect tests' context
// (every dialect of the compiler) with the test-only ops added, a collector
// of the diagnostics it reports, readers of small texts, and a builder in a
// fresh module for the tests that build ops themselves.

#ifndef TARSEL_TESTS_UNIT_EXECDIALECT_EXECDIALECTTESTSUPPORT_H
#define TARSEL_TESTS_UNIT_EXECDIALECT_EXECDIALECTTESTSUPPORT_H

#include "ExecTestOps.h"

#include "tests/unit/Dialects/DialectTestSupport.h"

#include "mlir/AsmParser/AsmParser.h"
#include "mlir/IR/Builders.h"

#include <string>
#include <vector>

namespace ExecDialectTests {

class ExecDialectTest : public TarselDialectTests::DialectTest {
protected:
  ExecDialectTest() {
    mlir::DialectRegistry registry;
    registerExecTestOps(registry);
    context.appendDialectRegistry(registry);
  }

  /// Parses `source`; null when it does not parse (the messages say why).
  mlir::OwningOpRef<mlir::ModuleOp> tryParse(llvm::StringRef source) {
    return mlir::parseSourceString<mlir::ModuleOp>(source, &context);
  }

  /// The attribute of `text`, when it reads and is an AttrT.
  template <typename AttrT> AttrT parseAttr(llvm::StringRef text) {
    return llvm::dyn_cast_or_null<AttrT>(mlir::parseAttribute(text, &context));
  }

  /// The type of `text`, when it reads and is a TypeT.
  template <typename TypeT = mlir::Type> TypeT parseTy(llvm::StringRef text) {
    return llvm::dyn_cast_or_null<TypeT>(mlir::parseType(text, &context));
  }

  /// Every op of type OpT in `module`, in order.
  template <typename OpT> std::vector<OpT> all(mlir::ModuleOp module) {
    std::vector<OpT> found;
    module.walk([&](OpT op) { found.push_back(op); });
    return found;
  }

  mlir::Location unknown() { return mlir::UnknownLoc::get(&context); }

  TarselDialectTests::DiagnosticCollector diagnostics{context};
  std::vector<std::string> &messages = diagnostics.messages;
};

/// A test that builds ops itself: a builder at the end of a fresh module.
class ExecBuildingTest : public ExecDialectTest {
protected:
  ExecBuildingTest() : builder(&context) {
    module = mlir::ModuleOp::create(unknown());
    builder.setInsertionPointToEnd(module->getBody());
  }

  /// A function whose body is the builder's insertion block, with arguments
  /// of `types`.
  mlir::Block &body(llvm::ArrayRef<mlir::Type> types) {
    auto function = mlir::QUIB::Compiler::Exec::FunctionOp::create(
        builder, unknown(), "f", builder.getFunctionType(types, {}));
    mlir::Block *block =
        builder.createBlock(&function.getBody(), {}, types,
                            llvm::SmallVector<mlir::Location>(types.size(), unknown()));
    builder.setInsertionPointToEnd(block);
    return *block;
  }

  mlir::Type f32() { return builder.getF32Type(); }
  mlir::Type context_(llvm::StringRef name) {
    return mlir::QUIB::Compiler::Exec::ContextType::get(&context, name);
  }

  mlir::OpBuilder builder;
  mlir::OwningOpRef<mlir::ModuleOp> module;
};

} // namespace ExecDialectTests

#endif // TARSEL_TESTS_UNIT_EXECDIALECT_EXECDIALECTTESTSUPPORT_H
