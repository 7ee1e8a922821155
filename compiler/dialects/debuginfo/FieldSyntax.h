//===- FieldSyntax.h - parameter syntax of the debug-info dialects -*- C++ -*-===//
//
// Parameter syntax shared by the debug-info dialects (`debuginfo` and the
// versioned debug information of `aicode`): flag sets and unsigned numbers.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_DEBUGINFO_FIELDSYNTAX_H
#define TARSEL_COMPILER_DIALECTS_DEBUGINFO_FIELDSYNTAX_H

#include "mlir/IR/OpImplementation.h"
#include "llvm/ADT/StringRef.h"

#include <string>

namespace mlir::QUIB::DebugInfo {

/// Writes a flag set bare when its text is one keyword (or the value is 0)
/// and in double quotes when it joins several with "|": a bare keyword
/// cannot hold "|", and the quoted text reads back through the enum's field
/// parser.
template <typename FlagsT>
void printFlagSet(AsmPrinter &printer, FlagsT flags) {
  std::string text = stringifyEnum(flags);
  if (llvm::StringRef(text).contains('|'))
    printer << '"' << text << '"';
  else
    printer << text;
}

/// An unsigned parameter in decimal. A minus sign is refused: MLIR's integer
/// parser would wrap a negative number into a large unsigned one.
template <typename UIntT>
FailureOr<UIntT> parseUnsignedField(AsmParser &parser) {
  SMLoc loc = parser.getCurrentLocation();
  if (succeeded(parser.parseOptionalMinus()))
    return parser.emitError(loc, "expected a non-negative integer value");
  UIntT value{};
  if (parser.parseInteger(value))
    return failure();
  return value;
}

} // namespace mlir::QUIB::DebugInfo

#endif // TARSEL_COMPILER_DIALECTS_DEBUGINFO_FIELDSYNTAX_H
