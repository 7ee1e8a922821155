// A fixture that parses model-dialect text and hands out its values by name:
// the result of the op whose `name` attribute holds the name. Operands of
// any type come from unregistered "test.source" ops, constants from
// `tarsel.constant`, so that hooks see real producers.

#ifndef TARSEL_TESTS_UNIT_TARSELDIALECT_PARSEDMODULETEST_H
#define TARSEL_TESTS_UNIT_TARSELDIALECT_PARSEDMODULETEST_H

#include "TarselDialectTestSupport.h"

#include "compiler/dialects/tarsel/TarselCreation.h"

#include "mlir/AsmParser/AsmParser.h"
#include "mlir/Bytecode/BytecodeWriter.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/OwningOpRef.h"
#include "mlir/Parser/Parser.h"

#include <string>
#include <vector>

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
    ASSERT_TRUE(module) << text.str() << "\n"
                        << (messages.empty() ? "" : messages.back());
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

  /// `%<name> = <op>` with the op named `name`: `op` is a custom form, whose
  /// attributes come last, or a generic operand-less form ("test.source"()).
  static std::string named(llvm::StringRef name, llvm::StringRef op) {
    std::string attr = " {name = \"" + name.str() + "\"}";
    std::string text = op.str();
    if (op.starts_with("\""))
      text.insert(op.find("()") + 2, attr);
    else
      text += attr;
    return "%" + name.str() + " = " + text + "\n";
  }

  /// `%<name> = ...` defining a value named `name`: a `tarsel.constant` when
  /// `value` is an attribute starting with "dense", otherwise a computed value
  /// (a "test.source") of the type `value`; nothing when `value` is empty.
  static std::string namedValue(llvm::StringRef name, llvm::StringRef value) {
    if (value.empty())
      return "";
    if (value.starts_with("dense"))
      return named(name, "tarsel.constant " + value.str());
    return named(name, "\"test.source\"() : () -> " + value.str());
  }

  /// The values named `names`, in order.
  llvm::SmallVector<mlir::Value> values(llvm::ArrayRef<const char *> names) {
    llvm::SmallVector<mlir::Value> found;
    for (const char *name : names)
      found.push_back(value(name));
    return found;
  }

  /// What `OpT` infers from `operands` at a location: the printed type, or
  /// "error: " and the messages reported. Without a location the inference
  /// must fail silently where it fails.
  template <typename OpT>
  std::string inferred(mlir::ValueRange operands) {
    messages.clear();
    llvm::SmallVector<mlir::Type> types;
    if (mlir::succeeded(OpT::inferReturnTypes(
            &context, loc, operands, mlir::DictionaryAttr(),
            mlir::OpaqueProperties(nullptr), mlir::RegionRange(), types)))
      return types.size() == 1 ? text(types.front()) : "several types";
    std::string reported = "error:";
    for (const std::string &message : messages)
      reported += " " + message;
    messages.clear();
    types.clear();
    EXPECT_TRUE(mlir::failed(OpT::inferReturnTypes(
        &context, std::nullopt, operands, mlir::DictionaryAttr(),
        mlir::OpaqueProperties(nullptr), mlir::RegionRange(), types)));
    EXPECT_TRUE(messages.empty()) << "reported without a location";
    return reported;
  }

  /// Values defined by `snippet`, handed to inference by name, and what
  /// `inferred` gives for them.
  struct InferenceCase {
    std::string snippet;
    std::vector<const char *> operands;
    const char *expected;
  };

  template <typename OpT>
  void checkInference(llvm::ArrayRef<InferenceCase> cases) {
    for (const InferenceCase &c : cases) {
      SCOPED_TRACE(c.snippet);
      parse(c.snippet);
      EXPECT_EQ(inferred<OpT>(values(c.operands)), c.expected);
    }
  }

  /// A dictionary of `entries`, named by their first halves.
  mlir::DictionaryAttr
  dictionary(llvm::ArrayRef<std::pair<const char *, mlir::Attribute>> entries) {
    llvm::SmallVector<mlir::NamedAttribute> named;
    for (auto [name, value] : entries)
      named.emplace_back(mlir::StringAttr::get(&context, name), value);
    return mlir::DictionaryAttr::get(&context, named);
  }

  /// The module written as bytecode of `version` and read back, verified
  /// when `verifyAfterParse`; null when writing or reading fails.
  mlir::OwningOpRef<mlir::ModuleOp> throughBytecode(int64_t version,
                                                    bool verifyAfterParse = true) {
    std::string bytes;
    llvm::raw_string_ostream os(bytes);
    mlir::BytecodeWriterConfig config;
    config.setDesiredBytecodeVersion(version);
    if (mlir::failed(mlir::writeBytecodeToFile(*module, os, config)))
      return nullptr;
    return mlir::parseSourceString<mlir::ModuleOp>(
        bytes, mlir::ParserConfig(&context, verifyAfterParse));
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
