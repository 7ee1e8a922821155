// Shared setup of the program-dialect tests: the dialect tests' context, a
// collector of the diagnostics it reports, and readers of small texts.

#ifndef TARSEL_TESTS_UNIT_ZULKDIALECT_ZULKDIALECTTESTSUPPORT_H
#define TARSEL_TESTS_UNIT_ZULKDIALECT_ZULKDIALECTTESTSUPPORT_H

#include "compiler/dialects/zulk/ZulkDialect.h"

#include "tests/unit/Dialects/DialectTestSupport.h"

#include "mlir/AsmParser/AsmParser.h"

#include <string>
#include <vector>

namespace ZulkDialectTests {

class ZulkDialectTest : public TarselDialectTests::DialectTest {
protected:
  /// The attribute of `text`, when it reads and is an AttrT.
  template <typename AttrT> AttrT parseAttr(llvm::StringRef text) {
    return llvm::dyn_cast_or_null<AttrT>(mlir::parseAttribute(text, &context));
  }

  /// The text of `entity` as MLIR prints it.
  template <typename T> static std::string str(T entity) {
    std::string text;
    llvm::raw_string_ostream os(text);
    os << entity;
    return text;
  }

  /// Every op of type OpT in `module`, in order.
  template <typename OpT> std::vector<OpT> all(mlir::ModuleOp module) {
    std::vector<OpT> found;
    module.walk([&](OpT op) { found.push_back(op); });
    return found;
  }

  TarselDialectTests::DiagnosticCollector diagnostics{context};
  std::vector<std::string> &messages = diagnostics.messages;
};

} // namespace ZulkDialectTests

#endif // TARSEL_TESTS_UNIT_ZULKDIALECT_ZULKDIALECTTESTSUPPORT_H
