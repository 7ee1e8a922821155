//===- ParseNesting.h - nesting bound of the dialect's parsers --*- C++ -*-===//
//
// Debug-info attributes and types nest inside each other (locations through
// `inlined at` and `fused with`, types through their base types, scopes
// through subprograms), and their text comes from model files. Every parser
// that can start such a nesting holds a guard; past the bound the text is
// refused with an error instead of exhausting the stack.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_DEBUGINFO_PARSENESTING_H
#define TARSEL_COMPILER_DIALECTS_DEBUGINFO_PARSENESTING_H

#include "mlir/IR/DialectImplementation.h"
#include "mlir/IR/OpImplementation.h"
#include "llvm/ADT/SmallVector.h"

namespace mlir::QUIB::DebugInfo {

/// How deeply the dialect's attributes and types may nest in text.
inline constexpr unsigned kMaxParseNesting = 200;

/// One level of nesting for as long as it lives, counted per thread.
class ParseNestingGuard {
public:
  ParseNestingGuard() { ++depth(); }
  ~ParseNestingGuard() { --depth(); }
  ParseNestingGuard(const ParseNestingGuard &) = delete;
  ParseNestingGuard &operator=(const ParseNestingGuard &) = delete;

  /// Fails after a report at the parser's position when the bound is passed.
  LogicalResult check(AsmParser &parser) const {
    if (depth() <= kMaxParseNesting)
      return success();
    return parser.emitError(parser.getCurrentLocation())
           << "debug info nested deeper than " << kMaxParseNesting << " levels";
  }

private:
  static unsigned &depth() {
    thread_local unsigned current = 0;
    return current;
  }
};

/// Parses an attribute or type of the dialect by its mnemonic with
/// `parseByMnemonic` (a generated parser) as one level of nesting. A
/// mnemonic that no kind has is reported at its position as `unknownWhat`,
/// the mnemonic and the dialect between backquotes.
template <typename ValueT>
ValueT parseByMnemonicNested(
    AsmParser &parser, StringRef unknownWhat, StringRef dialectName,
    function_ref<OptionalParseResult(StringRef *mnemonic, ValueT &value)> parseByMnemonic) {
  SMLoc mnemonicLoc = parser.getCurrentLocation();
  ParseNestingGuard nesting;
  if (failed(nesting.check(parser)))
    return {};
  StringRef mnemonic;
  ValueT value;
  if (parseByMnemonic(&mnemonic, value).has_value())
    return value;
  parser.emitError(mnemonicLoc) << unknownWhat << "`" << mnemonic << "` in dialect `"
                                << dialectName << "`";
  return {};
}

/// Parses one `AttrT` (alias, full or body form) as one level of nesting.
template <typename AttrT>
FailureOr<AttrT> parseNestedField(AsmParser &parser) {
  ParseNestingGuard nesting;
  if (failed(nesting.check(parser)))
    return failure();
  return FieldParser<AttrT>::parse(parser);
}

/// A non-empty ","-separated list of them, each one level of nesting.
template <typename AttrT>
FailureOr<llvm::SmallVector<AttrT>> parseNestedFieldList(AsmParser &parser) {
  llvm::SmallVector<AttrT> values;
  if (parser.parseCommaSeparatedList([&]() -> ParseResult {
        FailureOr<AttrT> value = parseNestedField<AttrT>(parser);
        if (failed(value))
          return failure();
        values.push_back(*value);
        return success();
      }))
    return failure();
  return values;
}

} // namespace mlir::QUIB::DebugInfo

#endif // TARSEL_COMPILER_DIALECTS_DEBUGINFO_PARSENESTING_H
