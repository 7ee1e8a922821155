//===- UdmlAttributes.cpp - attributes and types of the import dialect ----===//

#include "compiler/dialects/udml/UdmlDialect.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/DialectImplementation.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/ADT/TypeSwitch.h"

using namespace mlir;
using namespace mlir::udml;

#include "compiler/dialects/udml/UdmlEnums.cpp.inc"

#define GET_ATTRDEF_CLASSES
#include "compiler/dialects/udml/UdmlAttrs.cpp.inc"

#define GET_TYPEDEF_CLASSES
#include "compiler/dialects/udml/UdmlTypes.cpp.inc"

void UDMLDialect::registerAttributes() {
  addAttributes<
#define GET_ATTRDEF_LIST
#include "compiler/dialects/udml/UdmlAttrs.cpp.inc"
      >();
}

void UDMLDialect::registerTypes() {
  addTypes<
#define GET_TYPEDEF_LIST
#include "compiler/dialects/udml/UdmlTypes.cpp.inc"
      >();
}

//===----------------------------------------------------------------------===//
// #udml.intent
//===----------------------------------------------------------------------===//

Attribute IntentAttr::parse(AsmParser &parser, Type) {
  if (parser.parseLess())
    return {};
  SMLoc loc = parser.getCurrentLocation();
  std::string keyword;
  std::optional<Intent> intent;
  if (succeeded(parser.parseOptionalKeywordOrString(&keyword))) {
    intent = symbolizeIntent(keyword);
    if (!intent)
      parser.emitError(loc) << "expected mlir::udml::Intent to be one of: out, "
                               "inout, return, in, param, metadata";
  }
  if (!intent) {
    parser.emitError(parser.getCurrentLocation(),
                     "failed to parse UDML_IntentAttr parameter 'value' which is "
                     "to be a `mlir::udml::Intent`");
    return {};
  }
  if (parser.parseGreater())
    return {};
  return IntentAttr::get(parser.getContext(), *intent);
}

void IntentAttr::print(AsmPrinter &printer) const {
  printer << '<' << stringifyIntent(getValue()) << '>';
}

//===----------------------------------------------------------------------===//
// #udml.lifecycle
//===----------------------------------------------------------------------===//

LogicalResult LifecyclePhaseAttr::verify(function_ref<InFlightDiagnostic()> emitError,
                                         LifecyclePhase value) {
  bool needsInit = bitEnumContainsAny(value, LifecyclePhase::Prepare | LifecyclePhase::Reshape);
  if (needsInit && !bitEnumContainsAll(value, LifecyclePhase::Init))
    return emitError() << "prepare or/and reshape mode requires init mode";
  return success();
}

/// Reads the comma-separated phase names of one item; "stateless" adds no
/// bit.
static std::optional<uint32_t> parsePhaseNames(StringRef item) {
  SmallVector<StringRef> pieces;
  item.split(pieces, ',');
  uint32_t bits = 0;
  for (StringRef piece : pieces) {
    std::optional<LifecyclePhase> phase = symbolizeLifecyclePhase(piece.trim());
    if (!phase)
      return std::nullopt;
    bits |= static_cast<uint32_t>(*phase);
  }
  return bits;
}

Attribute LifecyclePhaseAttr::parse(AsmParser &parser, Type) {
  SMLoc start = parser.getCurrentLocation();
  if (parser.parseLess())
    return {};
  uint32_t bits = 0;
  auto parseItem = [&]() -> ParseResult {
    SMLoc loc = parser.getCurrentLocation();
    std::string item;
    if (failed(parser.parseOptionalKeywordOrString(&item)))
      return failure();
    std::optional<uint32_t> itemBits = parsePhaseNames(item);
    if (!itemBits)
      return parser.emitError(loc)
             << "expected mlir::udml::LifecyclePhase to be one of: stateless, "
                "init, reshape, prepare, encode";
    bits |= *itemBits;
    return success();
  };
  if (parser.parseCommaSeparatedList(parseItem)) {
    parser.emitError(parser.getCurrentLocation(),
                     "failed to parse UDML_LifecyclePhaseAttr parameter 'value' "
                     "which is to be a `mlir::udml::LifecyclePhase`");
    return {};
  }
  if (parser.parseGreater())
    return {};
  return getChecked([&] { return parser.emitError(start); }, parser.getContext(),
                    static_cast<LifecyclePhase>(bits));
}

void LifecyclePhaseAttr::print(AsmPrinter &printer) const {
  printer << '<' << stringifyLifecyclePhase(getValue()) << '>';
}

//===----------------------------------------------------------------------===//
// !udml.array
//===----------------------------------------------------------------------===//

LogicalResult ArrayType::verify(function_ref<InFlightDiagnostic()> emitError,
                                TypedAttr elementType, TypedAttr size, Attribute) {
  if (!llvm::isa<param::ParamTypeType>(elementType.getType()))
    return emitError() << "expected an element type expression of type `type`, got "
                       << elementType.getType();
  if (!llvm::isa<IndexType>(size.getType()))
    return emitError() << "expected a size expression of any index type, got "
                       << size.getType();
  return success();
}

bool mlir::udml::isIndexArrayType(Type type) {
  auto array = llvm::dyn_cast<ArrayType>(type);
  if (!array)
    return false;
  TypedAttr element = array.getElementType();
  if (auto constant = llvm::dyn_cast<param::ParamConstantAttr>(element))
    if (auto typeAttr = llvm::dyn_cast<TypeAttr>(constant.getValue()))
      if (llvm::isa<IndexType>(typeAttr.getValue()))
        return true;
  return llvm::isa<param::ParamAttrInterface>(element);
}
