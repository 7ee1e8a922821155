//===- AICodeAttributes.cpp - attributes of the aicode dialect ------------===//
//
// The generated attribute classes and the syntax the declarative formats
// cannot say: the mnemonic dispatch, which bounds how deeply attributes nest,
// and `serialization.integer`.
//
//===----------------------------------------------------------------------===//

#include "compiler/dialects/aicode/AICodeDialect.h"

#include "compiler/dialects/debuginfo/FieldSyntax.h"
#include "compiler/dialects/debuginfo/ParseNesting.h"

#include "mlir/IR/Builders.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/ADT/TypeSwitch.h"

using namespace mlir;
using namespace AICode;

#include "compiler/dialects/aicode/AICodeEnums.cpp.inc"

#define GET_ATTRDEF_CLASSES
#include "compiler/dialects/aicode/AICodeAttrs.cpp.inc"

void AICodeDialect::registerAttributes() {
  addAttributes<
#define GET_ATTRDEF_LIST
#include "compiler/dialects/aicode/AICodeAttrs.cpp.inc"
      >();
}

Attribute AICodeDialect::parseAttribute(DialectAsmParser &parser, Type type) const {
  return QUIB::DebugInfo::parseByMnemonicNested<Attribute>(
      parser, "unknown attribute ", getNamespace(), [&](StringRef *mnemonic, Attribute &attr) {
        return generatedAttributeParser(parser, mnemonic, type, attr);
      });
}

void AICodeDialect::printAttribute(Attribute attr, DialectAsmPrinter &printer) const {
  (void)generatedAttributePrinter(attr, printer);
}

//===----------------------------------------------------------------------===//
// serialization.integer
//===----------------------------------------------------------------------===//

// `<(32bit signed) -5>`: the width, "bit", the signedness, then the value,
// fitted to the width (extended or truncated; bits above it are dropped).
Attribute SerializationIntegerAttr::parse(AsmParser &parser, Type) {
  uint32_t bitWidth = 0;
  if (parser.parseLess() || parser.parseLParen() || parser.parseInteger(bitWidth) ||
      parser.parseKeyword("bit"))
    return {};
  bool isUnsigned;
  if (succeeded(parser.parseOptionalKeyword("unsigned"))) {
    isUnsigned = true;
  } else if (succeeded(parser.parseOptionalKeyword("signed"))) {
    isUnsigned = false;
  } else {
    parser.emitError(parser.getCurrentLocation(), "expected 'signed' or 'unsigned' keyword");
    return {};
  }
  if (parser.parseRParen())
    return {};
  APInt value;
  OptionalParseResult parsed = parser.parseOptionalInteger(value);
  if (!parsed.has_value()) {
    parser.emitError(parser.getCurrentLocation(), "expected integer value");
    return {};
  }
  if (failed(*parsed) || parser.parseGreater())
    return {};
  value = isUnsigned ? value.zextOrTrunc(bitWidth) : value.sextOrTrunc(bitWidth);
  return get(parser.getContext(), bitWidth, isUnsigned, value);
}

void SerializationIntegerAttr::print(AsmPrinter &printer) const {
  printer << "<(" << getBitWidth() << "bit " << (getIsUnsigned() ? "unsigned" : "signed") << ") ";
  getValue().print(printer.getStream(), /*isSigned=*/!getIsUnsigned());
  printer << ">";
}
