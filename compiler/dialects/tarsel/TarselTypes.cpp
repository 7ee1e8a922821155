//===- TarselTypes.cpp - types of the model dialect -----------------------===//

#include "compiler/dialects/tarsel/TarselDialectBase.h"

#include "llvm/ADT/TypeSwitch.h"

using namespace mlir;
using namespace mlir::tarsel;

namespace {

/// Reads an image size: any typed attribute.
ParseResult parseImageSize(AsmParser &parser, TypedAttr &size, StringRef name) {
  FailureOr<TypedAttr> parsed = FieldParser<TypedAttr>::parse(parser);
  if (failed(parsed))
    return parser.emitError(parser.getCurrentLocation(),
                            "failed to parse TARSEL_ImageType parameter '")
           << name << "' which is to be a `TypedAttr`";
  size = *parsed;
  return success();
}

/// Writes an image size; a 64-bit integer, the type a bare number reads as,
/// is written without its type.
void printImageSize(AsmPrinter &printer, TypedAttr size) {
  auto integer = dyn_cast<IntegerAttr>(size);
  if (integer && integer.getType().isSignlessInteger(64))
    printer.printAttributeWithoutType(integer);
  else
    printer.printAttribute(size);
}

ParseResult parseImageHeight(AsmParser &parser, TypedAttr &height) {
  return parseImageSize(parser, height, "height");
}
ParseResult parseImageWidth(AsmParser &parser, TypedAttr &width) {
  return parseImageSize(parser, width, "width");
}
void printImageHeight(AsmPrinter &printer, TypedAttr height) {
  printImageSize(printer, height);
}
void printImageWidth(AsmPrinter &printer, TypedAttr width) {
  printImageSize(printer, width);
}

} // namespace

#define GET_TYPEDEF_CLASSES
#include "compiler/dialects/tarsel/TarselTypes.cpp.inc"

void TarselDialect::registerTypes() {
  addTypes<
#define GET_TYPEDEF_LIST
#include "compiler/dialects/tarsel/TarselTypes.cpp.inc"
      >();
}

//===----------------------------------------------------------------------===//
// ImageType
//===----------------------------------------------------------------------===//

namespace {

/// Checks one size of an image: integer typed, and positive when its value
/// is known.
LogicalResult verifyImageSize(function_ref<InFlightDiagnostic()> emitError,
                              StringRef name, TypedAttr size) {
  Type type = size ? size.getType() : Type();
  if (isa_and_nonnull<IntegerType>(type))
    return success();
  // The type is written as it prints, without the quotes diagnostics add.
  std::string text;
  llvm::raw_string_ostream os(text);
  os << type;
  return emitError() << "expected " << name << " to be an integer type, got "
                     << text;
}

LogicalResult verifyImageValue(function_ref<InFlightDiagnostic()> emitError,
                               StringRef name, TypedAttr size) {
  auto value = dyn_cast<IntegerAttr>(size);
  if (!value)
    return success(); // a symbolic size
  const APInt &bits = value.getValue();
  if (bits.isZero() || bits.isNegative())
    return emitError() << "expected " << name << " to be positive, got "
                       << bits.sextOrTrunc(64).getSExtValue();
  return success();
}

} // namespace

LogicalResult ImageType::verify(function_ref<InFlightDiagnostic()> emitError,
                                FourCCAttr, TypedAttr height, TypedAttr width,
                                Attribute) {
  if (failed(verifyImageSize(emitError, "height", height)) ||
      failed(verifyImageSize(emitError, "width", width)) ||
      failed(verifyImageValue(emitError, "height", height)) ||
      failed(verifyImageValue(emitError, "width", width)))
    return failure();
  return success();
}

//===----------------------------------------------------------------------===//
// SymbolRefType
//===----------------------------------------------------------------------===//

LogicalResult SymbolRefType::verify(function_ref<InFlightDiagnostic()> emitError,
                                    TypedAttr param) {
  if (!param || !isa<param::ParamSymbolType>(param.getType()))
    return emitError() << "expected a parameter expression of type `symbol`";
  return success();
}

Type SymbolRefType::parse(AsmParser &parser) {
  SMLoc loc = parser.getCurrentLocation();
  Attribute expression;
  if (parser.parseLess() || param::parseParamExpression(parser, expression) ||
      parser.parseGreater())
    return {};
  auto typed = dyn_cast<TypedAttr>(expression);
  if (!typed)
    return {};
  return getChecked([&] { return parser.emitError(loc); }, parser.getContext(),
                    typed);
}

void SymbolRefType::print(AsmPrinter &printer) const {
  printer << '<';
  TypedAttr expression = getParam();
  if (auto constant = dyn_cast<param::ParamConstantAttr>(expression)) {
    if (auto symbol = dyn_cast<SymbolRefAttr>(constant.getValue()))
      printer.printAttribute(symbol);
  } else if (auto bind = dyn_cast<param::ParamBindAttr>(expression)) {
    param::printParamBinding(printer, bind);
  } else {
    printer.printAttribute(expression);
  }
  printer << '>';
}

SymbolRefAttr SymbolRefType::getSymbolRef() const {
  Attribute current = getParam();
  if (auto bind = dyn_cast<param::ParamBindAttr>(current))
    current = bind.getRef();
  if (auto constant = dyn_cast_if_present<param::ParamConstantAttr>(current))
    current = constant.getValue();
  return dyn_cast_if_present<SymbolRefAttr>(current);
}
