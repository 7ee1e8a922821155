//===- ParamAttributes.cpp - attributes of the parameter dialect ----------===//

#include "compiler/dialects/param/ParamDialect.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/DialectImplementation.h"
#include "llvm/ADT/TypeSwitch.h"

using namespace mlir;
using namespace mlir::param;

#include "compiler/dialects/param/ParamAttrInterfaces.cpp.inc"

#define GET_ATTRDEF_CLASSES
#include "compiler/dialects/param/ParamAttrs.cpp.inc"

void ParamDialect::registerAttributes() {
  addAttributes<
#define GET_ATTRDEF_LIST
#include "compiler/dialects/param/ParamAttrs.cpp.inc"
      >();
}

namespace {

/// Reads `<` and a parameter name written as a keyword or a string.
ParseResult parseNameInAngles(AsmParser &parser, std::string &name) {
  if (parser.parseLess())
    return failure();
  SMLoc loc = parser.getCurrentLocation();
  if (parser.parseOptionalKeywordOrString(&name))
    return parser.emitError(loc, "expected valid keyword or string");
  return success();
}

/// The type of an attribute whose body says nothing about it: the type
/// handed in from a trailing `: type`, else one that follows the body.
Type expectedOrTrailingType(AsmParser &parser, Type expected) {
  if (expected)
    return expected;
  Type type;
  if (parser.parseColon() || parser.parseType(type))
    return {};
  return type;
}

} // namespace

//===----------------------------------------------------------------------===//
// param.decl
//===----------------------------------------------------------------------===//

ParamDeclAttr ParamDeclAttr::getFromValue(StringAttr name, TypedAttr value) {
  return get(value.getContext(), name.getValue(), value.getType(), value);
}

ParamDeclAttr ParamDeclAttr::getFromValue(StringRef name, TypedAttr value) {
  return get(value.getContext(), name, value.getType(), value);
}

/// Body of one declaration after `<`: `name : type [= value]`.
static ParamDeclAttr parseDeclBodyAfterLess(AsmParser &parser) {
  std::string name;
  SMLoc nameLoc = parser.getCurrentLocation();
  if (parser.parseOptionalKeywordOrString(&name)) {
    parser.emitError(nameLoc, "expected valid keyword or string");
    return {};
  }
  Type type;
  if (parser.parseColon() || parser.parseType(type))
    return {};
  TypedAttr value;
  if (succeeded(parser.parseOptionalEqual())) {
    SMLoc valueLoc = parser.getCurrentLocation();
    Attribute raw;
    if (parser.parseAttribute(raw, type))
      return {};
    value = llvm::dyn_cast<TypedAttr>(raw);
    if (!value) {
      parser.emitError(valueLoc, "invalid kind of attribute specified");
      return {};
    }
  }
  if (parser.parseGreater())
    return {};
  if (value)
    return ParamDeclAttr::getFromValue(name, value);
  return ParamDeclAttr::get(parser.getContext(), name, type, Attribute());
}

Attribute ParamDeclAttr::parse(AsmParser &parser, Type) {
  if (parser.parseLess())
    return {};
  return parseDeclBodyAfterLess(parser);
}

void ParamDeclAttr::print(AsmPrinter &printer) const {
  printer << '<';
  printer.printKeywordOrString(getName());
  printer << ": " << getType();
  if (getValue()) {
    printer << " = ";
    printer.printAttributeWithoutType(getValue());
  }
  printer << '>';
}

//===----------------------------------------------------------------------===//
// param.decl.array
//===----------------------------------------------------------------------===//

Attribute ParamDeclArrayAttr::parse(AsmParser &parser, Type) {
  if (parser.parseLess() || parser.parseLSquare())
    return {};
  SmallVector<ParamDeclAttr> decls;
  if (failed(parser.parseOptionalRSquare())) {
    auto parseElement = [&]() -> ParseResult {
      SMLoc loc = parser.getCurrentLocation();
      Attribute element;
      if (succeeded(parser.parseOptionalLess())) {
        element = parseDeclBodyAfterLess(parser);
        if (!element)
          return failure();
      } else if (parser.parseAttribute(element)) {
        return failure();
      }
      auto decl = llvm::dyn_cast<ParamDeclAttr>(element);
      if (!decl)
        return parser.emitError(loc, "invalid kind of attribute specified");
      decls.push_back(decl);
      return success();
    };
    if (parser.parseCommaSeparatedList(parseElement)) {
      parser.emitError(parser.getCurrentLocation(),
                       "failed to parse ParamDeclArrayAttr parameter 'value' "
                       "which is to be a "
                       "`::llvm::ArrayRef<::mlir::param::ParamDeclAttr>`");
      return {};
    }
    if (parser.parseRSquare())
      return {};
  }
  if (parser.parseGreater())
    return {};
  return ParamDeclArrayAttr::get(parser.getContext(), decls);
}

void ParamDeclArrayAttr::print(AsmPrinter &printer) const {
  printer << "<[";
  llvm::interleaveComma(getValue(), printer, [&](ParamDeclAttr decl) {
    if (failed(printer.printAlias(decl)))
      decl.print(printer);
  });
  printer << "]>";
}

//===----------------------------------------------------------------------===//
// param.bind
//===----------------------------------------------------------------------===//

TypedAttr ParamBindAttr::get(MLIRContext *context, Attribute ref, Type type,
                             ArrayRef<TypedAttr> binds) {
  if (binds.empty()) {
    if (auto typed = llvm::dyn_cast<TypedAttr>(ref))
      return typed;
    return ParamConstantAttr::get(context, ref, type);
  }
  if (auto constant = llvm::dyn_cast<ParamConstantAttr>(ref))
    return get(context, constant.getValue(), constant.getType(), binds);
  return getUnnormalized(context, ref, type, binds);
}

TypedAttr ParamBindAttr::get(Attribute ref, Type type, ArrayRef<TypedAttr> binds) {
  return get(ref.getContext(), ref, type, binds);
}

TypedAttr ParamBindAttr::get(TypedAttr ref, ArrayRef<TypedAttr> binds) {
  return get(ref.getContext(), ref, ref.getType(), binds);
}

ParamBindAttr ParamBindAttr::getUnnormalized(MLIRContext *context, Attribute ref,
                                             Type type, ArrayRef<TypedAttr> binds) {
  return Base::get(context, ref, type, binds);
}

Attribute ParamBindAttr::getRefSymbol() const {
  Attribute ref = getRef();
  if (llvm::isa<SymbolRefAttr>(ref))
    return ref;
  if (auto constant = llvm::dyn_cast<ParamConstantAttr>(ref))
    return constant.getValue();
  return {};
}

Attribute ParamBindAttr::parse(AsmParser &parser, Type expected) {
  Attribute ref;
  if (parser.parseLess() || parser.parseAttribute(ref) || parser.parseComma() ||
      parser.parseLSquare())
    return {};
  SmallVector<TypedAttr> binds;
  if (failed(parser.parseOptionalRSquare())) {
    if (parser.parseCommaSeparatedList([&]() -> ParseResult {
          TypedAttr entry;
          if (parseParamBindEntry(parser, entry))
            return failure();
          binds.push_back(entry);
          return success();
        }) ||
        parser.parseRSquare())
      return {};
  }
  if (parser.parseGreater())
    return {};
  Type type = expectedOrTrailingType(parser, expected);
  if (!type)
    return {};
  return ParamBindAttr::get(parser.getContext(), ref, type, binds);
}

void ParamBindAttr::print(AsmPrinter &printer) const {
  printer << '<';
  // The ref keeps its type: the body parser reads it without an expected
  // type, so a typed ref printed bare would read back as another attribute.
  printer.printAttribute(getRef());
  printer << ", [";
  llvm::interleaveComma(getBinds(), printer,
                        [&](TypedAttr entry) { printParamBindEntry(printer, entry); });
  printer << "]>";
}

//===----------------------------------------------------------------------===//
// param.ref
//===----------------------------------------------------------------------===//

Attribute ParamRefAttr::parse(AsmParser &parser, Type expected) {
  std::string name;
  if (parseNameInAngles(parser, name) || parser.parseGreater())
    return {};
  Type type = expectedOrTrailingType(parser, expected);
  if (!type)
    return {};
  return ParamRefAttr::get(parser.getContext(), name, type);
}

void ParamRefAttr::print(AsmPrinter &printer) const {
  printer << '<';
  printer.printKeywordOrString(getName());
  printer << '>';
}

//===----------------------------------------------------------------------===//
// param.constant
//===----------------------------------------------------------------------===//

ParamConstantAttr ParamConstantAttr::get(Type type) {
  MLIRContext *context = type.getContext();
  return get(context, TypeAttr::get(type), ParamTypeType::get(context));
}

ParamConstantAttr ParamConstantAttr::get(SymbolRefAttr symbol) {
  MLIRContext *context = symbol.getContext();
  return get(context, symbol, ParamSymbolType::get(context));
}

ParamConstantAttr ParamConstantAttr::get(TypedAttr value) {
  return get(value.getContext(), value, value.getType());
}

Attribute ParamConstantAttr::parse(AsmParser &parser, Type expected) {
  Attribute value;
  if (parser.parseLess() || parser.parseAttribute(value) || parser.parseGreater())
    return {};
  MLIRContext *context = parser.getContext();
  if (llvm::isa<TypeAttr>(value))
    return get(context, value, ParamTypeType::get(context));
  if (llvm::isa<SymbolRefAttr>(value))
    return get(context, value, ParamSymbolType::get(context));
  if (auto typed = llvm::dyn_cast<TypedAttr>(value))
    return get(context, value, typed.getType());
  Type type = expectedOrTrailingType(parser, expected);
  if (!type)
    return {};
  return get(context, value, type);
}

void ParamConstantAttr::print(AsmPrinter &printer) const {
  printer << '<';
  // The value keeps its type: the body is read without an expected type, so
  // `4 : i32` printed bare would read back as a 64-bit integer.
  printer.printAttribute(getValue());
  printer << '>';
}

//===----------------------------------------------------------------------===//
// Parameter expressions and bound entries
//===----------------------------------------------------------------------===//

ParseResult mlir::param::parseParamExpression(AsmParser &parser, Attribute &result,
                                              Type expectedType) {
  if (parser.parseAttribute(result, expectedType))
    return failure();
  auto symbol = llvm::dyn_cast<SymbolRefAttr>(result);
  if (!symbol)
    return success();
  SmallVector<TypedAttr> binds;
  if (succeeded(parser.parseOptionalLess()) && failed(parser.parseOptionalGreater())) {
    if (parser.parseCommaSeparatedList([&]() -> ParseResult {
          TypedAttr entry;
          if (parseParamBindEntry(parser, entry))
            return failure();
          binds.push_back(entry);
          return success();
        }) ||
        parser.parseGreater())
      return failure();
  }
  MLIRContext *context = parser.getContext();
  if (binds.empty())
    result = ParamConstantAttr::get(symbol);
  else
    result = ParamBindAttr::get(context, symbol, ParamSymbolType::get(context), binds);
  return success();
}

ParseResult mlir::param::parseParamBindEntry(AsmParser &parser, TypedAttr &entry) {
  // `<` binding `>`: the printed form of a binding whose ref is no symbol.
  if (succeeded(parser.parseOptionalLess())) {
    SMLoc loc = parser.getCurrentLocation();
    Attribute bind;
    if (parser.parseAttribute(bind))
      return failure();
    if (!llvm::isa<ParamBindAttr>(bind))
      return parser.emitError(loc, "invalid kind of attribute specified");
    entry = llvm::cast<ParamBindAttr>(bind);
    return parser.parseGreater();
  }
  Type type;
  OptionalParseResult typeResult = parser.parseOptionalType(type);
  if (typeResult.has_value()) {
    if (failed(*typeResult))
      return failure();
    entry = ParamConstantAttr::get(type);
    return success();
  }
  Attribute value;
  if (parseParamExpression(parser, value))
    return failure();
  if (auto typed = llvm::dyn_cast<TypedAttr>(value)) {
    entry = typed;
    return success();
  }
  if (parser.parseColon() || parser.parseType(type))
    return failure();
  entry = ParamConstantAttr::get(parser.getContext(), value, type);
  return success();
}

void mlir::param::printParamBindEntry(AsmPrinter &printer, TypedAttr entry) {
  if (auto constant = llvm::dyn_cast<ParamConstantAttr>(entry)) {
    Attribute value = constant.getValue();
    if (llvm::isa<TypeAttr, SymbolRefAttr>(value)) {
      printer.printAttributeWithoutType(value);
      return;
    }
    printer.printAttribute(value);
    printer << " : " << constant.getType();
    return;
  }
  if (auto bind = llvm::dyn_cast<ParamBindAttr>(entry)) {
    printParamBinding(printer, bind);
    return;
  }
  printer.printAttribute(entry);
}

void mlir::param::printParamBinding(AsmPrinter &printer, ParamBindAttr bind) {
  if (llvm::isa<SymbolRefAttr>(bind.getRef())) {
    printer.printAttributeWithoutType(bind.getRef());
    printer << '<';
    llvm::interleaveComma(bind.getBinds(), printer,
                          [&](TypedAttr entry) { printParamBindEntry(printer, entry); });
    printer << '>';
    return;
  }
  printer << '<';
  printer.printAttribute(bind);
  printer << '>';
}
