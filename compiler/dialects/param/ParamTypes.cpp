//===- ParamTypes.cpp - types of the parameter dialect --------------------===//

#include "compiler/dialects/param/ParamDialect.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/DialectImplementation.h"
#include "llvm/ADT/TypeSwitch.h"

using namespace mlir;
using namespace mlir::param;

#define GET_TYPEDEF_CLASSES
#include "compiler/dialects/param/ParamTypes.cpp.inc"

void ParamDialect::registerTypes() {
  addTypes<
#define GET_TYPEDEF_LIST
#include "compiler/dialects/param/ParamTypes.cpp.inc"
      >();
}

Type ParamRefType::get(TypedAttr param) {
  if (auto constant = llvm::dyn_cast<ParamConstantAttr>(param))
    if (auto typeAttr = llvm::dyn_cast<TypeAttr>(constant.getValue()))
      return typeAttr.getValue();
  return Base::get(param.getContext(), param);
}

LogicalResult ParamRefType::verify(function_ref<InFlightDiagnostic()> emitError,
                                   TypedAttr param) {
  if (!llvm::isa<ParamTypeType>(param.getType()))
    return emitError() << "expected a parameter expression of type `type`";
  return success();
}

Type ParamRefType::getChecked(function_ref<InFlightDiagnostic()> emitError,
                              MLIRContext *, TypedAttr param) {
  if (failed(verify(emitError, param)))
    return {};
  return get(param);
}

Type ParamRefType::parse(AsmParser &parser) {
  SMLoc loc = parser.getCurrentLocation();
  if (parser.parseLess())
    return {};
  SMLoc attrLoc = parser.getCurrentLocation();
  Attribute raw;
  if (parser.parseAttribute(raw)) {
    parser.emitError(parser.getCurrentLocation(),
                     "failed to parse ParamRefType parameter 'param' which is to "
                     "be a `mlir::TypedAttr`");
    return {};
  }
  auto param = llvm::dyn_cast<TypedAttr>(raw);
  if (!param) {
    parser.emitError(attrLoc, "invalid kind of attribute specified");
    return {};
  }
  if (parser.parseGreater())
    return {};
  return getChecked([&] { return parser.emitError(loc); }, parser.getContext(), param);
}

void ParamRefType::print(AsmPrinter &printer) const {
  printer << '<';
  printer.printAttribute(getParam());
  printer << '>';
}
