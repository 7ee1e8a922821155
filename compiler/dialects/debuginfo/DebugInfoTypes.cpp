//===- DebugInfoTypes.cpp - DWARF-style types of the debug-info dialect ---===//

#include "compiler/dialects/debuginfo/DebugInfoDialect.h"
#include "compiler/dialects/debuginfo/ParseNesting.h"

#include "mlir/IR/Builders.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/ADT/TypeSwitch.h"
#include "llvm/BinaryFormat/Dwarf.h"

using namespace mlir;
using namespace mlir::QUIB::DebugInfo;

#define GET_TYPEDEF_CLASSES
#include "compiler/dialects/debuginfo/DebugInfoTypes.cpp.inc"

void DebugInfoDialect::registerTypes() {
  addTypes<
#define GET_TYPEDEF_LIST
#include "compiler/dialects/debuginfo/DebugInfoTypes.cpp.inc"
      >();
}

bool DIType::classof(Type type) {
  return isa<UnresolvedType, BasicType, DerivedType, CompositeType>(type);
}

Type DebugInfoDialect::parseType(DialectAsmParser &parser) const {
  return parseByMnemonicNested<Type>(
      parser, "unknown  type ", getNamespace(), [&](StringRef *mnemonic, Type &type) {
        return generatedTypeParser(parser, mnemonic, type);
      });
}

void DebugInfoDialect::printType(Type type, DialectAsmPrinter &printer) const {
  (void)generatedTypePrinter(type, printer);
}

//===----------------------------------------------------------------------===//
// DWARF tags and encodings
//===----------------------------------------------------------------------===//

namespace {

constexpr llvm::StringLiteral kUnknownTagPrefix = "DW_TAG_unknown_";
constexpr llvm::StringLiteral kUnknownEncodingPrefix = "DW_ATE_unknown_";

/// The number of `keyword` when it is `prefix` and hexadecimal digits of a
/// non-zero 32-bit number that `name` does not name.
std::optional<unsigned> parseUnnamedNumber(StringRef keyword, StringRef prefix,
                                           function_ref<StringRef(unsigned)> name) {
  unsigned number = 0;
  if (!keyword.consume_front(prefix) || keyword.getAsInteger(16, number) || number == 0 ||
      !name(number).empty())
    return std::nullopt;
  return number;
}

StringRef tagName(unsigned tag) {
  return tag == kTensorTypeTag ? StringRef(kTensorTypeTagName) : llvm::dwarf::TagString(tag);
}

/// Writes the name of a number, or `prefix` and its hexadecimal digits when
/// it has none.
void printNamedNumber(AsmPrinter &printer, unsigned number, StringRef name, StringRef prefix) {
  if (!name.empty())
    printer << name;
  else
    printer << prefix << llvm::utohexstr(number, /*LowerCase=*/true);
}

} // namespace

FailureOr<unsigned> mlir::QUIB::DebugInfo::parseDwarfTag(AsmParser &parser) {
  SMLoc loc = parser.getCurrentLocation();
  StringRef keyword;
  if (parser.parseKeyword(&keyword))
    return failure();
  if (keyword == kTensorTypeTagName)
    return kTensorTypeTag;
  if (unsigned tag = llvm::dwarf::getTag(keyword); tag != llvm::dwarf::DW_TAG_invalid)
    return tag;
  if (std::optional<unsigned> tag = parseUnnamedNumber(keyword, kUnknownTagPrefix, tagName))
    return *tag;
  return parser.emitError(loc, "invalid debug info debug info tag name: ") << keyword;
}

void mlir::QUIB::DebugInfo::printDwarfTag(AsmPrinter &printer, unsigned tag) {
  printNamedNumber(printer, tag, tagName(tag), kUnknownTagPrefix);
}

FailureOr<unsigned> mlir::QUIB::DebugInfo::parseDwarfEncoding(AsmParser &parser) {
  SMLoc loc = parser.getCurrentLocation();
  StringRef keyword;
  if (parser.parseKeyword(&keyword))
    return failure();
  if (unsigned encoding = llvm::dwarf::getAttributeEncoding(keyword))
    return encoding;
  if (std::optional<unsigned> encoding = parseUnnamedNumber(
          keyword, kUnknownEncodingPrefix, llvm::dwarf::AttributeEncodingString))
    return *encoding;
  return parser.emitError(loc, "invalid debug info debug info encoding name: ") << keyword;
}

void mlir::QUIB::DebugInfo::printDwarfEncoding(AsmPrinter &printer, unsigned encoding) {
  printNamedNumber(printer, encoding, llvm::dwarf::AttributeEncodingString(encoding),
                   kUnknownEncodingPrefix);
}

//===----------------------------------------------------------------------===//
// Composite elements
//===----------------------------------------------------------------------===//

FailureOr<llvm::SmallVector<Attribute>>
mlir::QUIB::DebugInfo::parseCompositeElements(AsmParser &parser) {
  llvm::SmallVector<Attribute> elements;
  Attribute first;
  OptionalParseResult parsed = parser.parseOptionalAttribute(first);
  if (!parsed.has_value()) {
    // No element: only the end of the list may follow, which the caller
    // reads; another entry after an empty `elements` is refused.
    if (succeeded(parser.parseOptionalComma()))
      return parser.emitError(parser.getCurrentLocation(), "expected attribute value");
    return elements;
  }
  if (failed(*parsed))
    return failure();
  elements.push_back(first);
  while (succeeded(parser.parseOptionalComma())) {
    Attribute next;
    if (parser.parseAttribute(next))
      return failure();
    elements.push_back(next);
  }
  return elements;
}
