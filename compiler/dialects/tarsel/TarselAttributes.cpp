//===- TarselAttributes.cpp - attributes of the model dialect -------------===//

#include "compiler/dialects/tarsel/TarselDialectBase.h"

#include "mlir/IR/Location.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/TypeSwitch.h"

using namespace mlir;
using namespace mlir::tarsel;

#include "compiler/dialects/tarsel/TarselEnums.cpp.inc"

#include "compiler/dialects/tarsel/TarselAttrInterfaces.cpp.inc"
#include "compiler/dialects/tarsel/TarselTypeInterfaces.cpp.inc"

#define GET_ATTRDEF_CLASSES
#include "compiler/dialects/tarsel/TarselAttrs.cpp.inc"

void TarselDialect::registerAttributes() {
  addAttributes<
#define GET_ATTRDEF_LIST
#include "compiler/dialects/tarsel/TarselAttrs.cpp.inc"
      >();
}

//===----------------------------------------------------------------------===//
// TorchLocationExtrasAttr
//===----------------------------------------------------------------------===//

LogicalResult
TorchLocationExtrasAttr::verify(function_ref<InFlightDiagnostic()> emitError,
                                ArrayRef<StringAttr> stackTrace) {
  if (stackTrace.empty())
    return emitError() << "stack trace must not be empty";
  return success();
}

//===----------------------------------------------------------------------===//
// QUIBLocationFrameAttr
//===----------------------------------------------------------------------===//

namespace {

/// Reads `name = <string attribute>`, reporting a failed value the way the
/// generated parsers do.
FailureOr<StringAttr> parseFrameString(AsmParser &parser, StringRef name) {
  if (parser.parseKeyword(name) || parser.parseEqual())
    return failure();
  FailureOr<StringAttr> value = FieldParser<StringAttr>::parse(parser);
  if (failed(value)) {
    parser.emitError(parser.getCurrentLocation(),
                     "failed to parse TARSEL_QUIBLocationFrameAttr parameter '")
        << name << "' which is to be a `StringAttr`";
    return failure();
  }
  return value;
}

} // namespace

Attribute QUIBLocationFrameAttr::parse(AsmParser &parser, Type) {
  if (parser.parseLParen())
    return {};
  FailureOr<StringAttr> method = parseFrameString(parser, "method");
  if (failed(method) || parser.parseComma())
    return {};
  FailureOr<StringAttr> codeSnippet = parseFrameString(parser, "codeSnippet");
  if (failed(codeSnippet) || parser.parseComma())
    return {};
  if (parser.parseKeyword("frontendAttribute") || parser.parseEqual())
    return {};
  FailureOr<std::optional<Attribute>> frontendAttribute =
      FieldParser<std::optional<Attribute>>::parse(parser);
  if (failed(frontendAttribute)) {
    parser.emitError(parser.getCurrentLocation(),
                     "failed to parse TARSEL_QUIBLocationFrameAttr parameter "
                     "'frontendAttribute' which is to be a "
                     "`std::optional<Attribute>`");
    return {};
  }
  if (parser.parseRParen())
    return {};
  return get(parser.getContext(), *method, *codeSnippet, *frontendAttribute);
}

void QUIBLocationFrameAttr::print(AsmPrinter &printer) const {
  printer << "(method = " << getMethod() << ", codeSnippet = "
          << getCodeSnippet() << ", frontendAttribute =";
  if (std::optional<Attribute> frontend = getFrontendAttribute();
      frontend && *frontend)
    printer << ' ' << *frontend;
  printer << ')';
}

Location QUIBLocationFrameAttr::getLocation(MLIRContext *context,
                                            StringAttr fileName, unsigned line,
                                            StringAttr method,
                                            StringAttr codeSnippet,
                                            Attribute frontendAttribute) {
  std::optional<Attribute> frontend;
  if (frontendAttribute)
    frontend = frontendAttribute;
  auto frame = get(context, method, codeSnippet, frontend);
  Location file = FileLineColLoc::get(fileName, line, 0);
  return FusedLoc::get(context, {file}, frame);
}

Location QUIBLocationFrameAttr::getLocation(MLIRContext *context,
                                            StringAttr fileName, unsigned line,
                                            StringAttr method,
                                            StringAttr codeSnippet) {
  return getLocation(context, fileName, line, method, codeSnippet, Attribute());
}

//===----------------------------------------------------------------------===//
// TensorEncodingAttr
//===----------------------------------------------------------------------===//

LogicalResult mlir::tarsel::checkLayoutOrder(ArrayRef<int32_t> order,
                                             size_t rank,
                                             EncodingRuleReport broken) {
  if (order.size() != rank)
    return broken("encoding rank is different than tensor shape.");
  llvm::SmallVector<bool> seen(order.size(), false);
  for (int32_t dim : order) {
    if (dim < 0 || static_cast<size_t>(dim) >= order.size() || seen[dim])
      return broken("encoding dimension order should be permutation of the shape.");
    seen[dim] = true;
  }
  return success();
}

LogicalResult TensorEncodingAttr::verifyEncoding(
    ArrayRef<int64_t> shape, Type,
    function_ref<InFlightDiagnostic()> emitError) const {
  return checkLayoutOrder(getDimsOrdering(), shape.size(),
                          [&](const Twine &message) -> LogicalResult {
                            return emitError() << message;
                          });
}

//===----------------------------------------------------------------------===//
// TarselSparseTensorEncodingAttr
//===----------------------------------------------------------------------===//

namespace {

bool isValidSparseWidth(uint32_t width) {
  switch (width) {
  case 1: case 2: case 3: case 4: case 6: case 8: case 16: case 32: case 64:
    return true;
  default:
    return false;
  }
}

} // namespace

LogicalResult mlir::tarsel::checkSparseEncoding(
    CompressionScheme compressionScheme, uint32_t posWidth, uint32_t crdWidth,
    ArrayRef<uint64_t> blockSize, EncodingRuleReport broken) {
  if (!isValidSparseWidth(posWidth))
    return broken("posWidth must be 1, 2, 3, 4, 6, 8, 16, 32, or 64, got " +
                  Twine(posWidth));
  if (!isValidSparseWidth(crdWidth))
    return broken("crdWidth must be 1, 2, 3, 4, 6, 8, 16, 32, or 64, got " +
                  Twine(crdWidth));
  if (compressionScheme == CompressionScheme::bsr) {
    if (blockSize.empty())
      return broken(
          "block-sparse compression schemes (BSR) require non-empty blockSize");
    if (blockSize.size() != 2)
      return broken("BSR requires 2D block dimensions, got " +
                    Twine(blockSize.size()) + " dimensions");
    return success();
  }
  if (!blockSize.empty())
    return broken("blockSize should only be specified for block-sparse "
                  "compression schemes (BSR)");
  if (compressionScheme == CompressionScheme::bitmask &&
      (posWidth != 1 || crdWidth != 1))
    return broken("For Bitmask compression scheme, both posWidth and "
                  "crdWidth must be equal to 1.");
  return success();
}

LogicalResult TarselSparseTensorEncodingAttr::verify(
    function_ref<InFlightDiagnostic()> emitError,
    CompressionScheme compressionScheme, std::optional<uint64_t>,
    uint32_t posWidth, uint32_t crdWidth, ArrayRef<uint64_t> blockSize) {
  return checkSparseEncoding(compressionScheme, posWidth, crdWidth, blockSize,
                             [&](const Twine &message) -> LogicalResult {
                               return emitError() << message;
                             });
}

//===----------------------------------------------------------------------===//
// FourCCAttr
//===----------------------------------------------------------------------===//

FourCCAttr FourCCAttr::get(MLIRContext *context, StringRef chars) {
  if (chars.size() != 4)
    return {};
  uint32_t code = 0;
  for (char c : chars)
    code = (code << 8) | static_cast<uint8_t>(c);
  return get(context, code);
}

Type FourCCAttr::getElementType() const {
  return IntegerType::get(getContext(), 8, IntegerType::Unsigned);
}

Attribute FourCCAttr::parse(AsmParser &parser, Type) {
  MLIRContext *context = parser.getContext();
  if (parser.parseLess())
    return {};

  std::string chars;
  if (succeeded(parser.parseOptionalString(&chars))) {
    if (chars.size() != 4) {
      parser.emitError(parser.getCurrentLocation(),
                       "fourCC string must be exactly 4 characters");
      return {};
    }
    if (parser.parseGreater())
      return {};
    return get(context, StringRef(chars));
  }

  StringRef keyword;
  if (succeeded(parser.parseOptionalKeyword(&keyword))) {
    if (!keyword.starts_with("k")) {
      parser.emitError(parser.getCurrentLocation(),
                       "expected string, integer, or enum value for FourCC");
      return {};
    }
    std::optional<FourCCCode> code = symbolizeFourCCCode(keyword);
    if (!code) {
      parser.emitError(parser.getCurrentLocation(),
                       "unknown FourCC enum value: ")
          << keyword;
      return {};
    }
    if (parser.parseGreater())
      return {};
    return get(context, *code);
  }

  APInt value;
  OptionalParseResult parsed = parser.parseOptionalInteger(value);
  if (!parsed.has_value() || failed(*parsed) || value.isNegative() ||
      value.getActiveBits() > 32) {
    parser.emitError(parser.getCurrentLocation(),
                     "expected string, integer, or enum value for FourCC");
    return {};
  }
  if (parser.parseGreater())
    return {};
  return get(context, static_cast<uint32_t>(value.getZExtValue()));
}

void FourCCAttr::print(AsmPrinter &printer) const {
  uint32_t code = getValue();
  raw_ostream &os = printer.getStream();
  os << '<';
  if (std::optional<FourCCCode> named = symbolizeFourCCCode(code)) {
    os << stringifyFourCCCode(*named);
  } else {
    char chars[4];
    bool quotable = true;
    for (int i = 0; i < 4; ++i) {
      chars[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xff);
      unsigned byte = static_cast<uint8_t>(chars[i]);
      // A quote or backslash inside the quotes would not read back as the
      // same four bytes, so such codes are written as numbers.
      if (byte < 32 || byte > 126 || chars[i] == '"' || chars[i] == '\\')
        quotable = false;
    }
    if (quotable)
      os << '"' << StringRef(chars, 4) << '"';
    else
      os << code;
  }
  os << '>';
}

//===----------------------------------------------------------------------===//
// TypedResourceAttr
//===----------------------------------------------------------------------===//

ArrayRef<char> TypedResourceAttr::getData() const {
  if (AsmResourceBlob *blob = getRawHandle().getBlob())
    return blob->getData();
  return {};
}
