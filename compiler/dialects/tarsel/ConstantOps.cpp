//===- ConstantOps.cpp - semantics of the constant op ---------------------===//
//
// Result-type inference, the fold and the structural-hashing hooks of
// `tarsel.constant`, and the dialect's constant materialization, through
// which folds that give attributes become constants.
//
//===----------------------------------------------------------------------===//

#include "compiler/dialects/tarsel/TarselDialect.h"

#include "mlir/IR/Diagnostics.h"
#include "llvm/Support/ErrorHandling.h"
#include "llvm/Support/raw_ostream.h"

#include <string>

using namespace mlir;
using namespace mlir::tarsel;

Operation *TarselDialect::materializeConstant(OpBuilder &builder,
                                              Attribute value, Type type,
                                              Location location) {
  auto typed = dyn_cast<TypedAttr>(value);
  if (!typed || typed.getType() != type)
    return nullptr;
  return ConstantOp::create(builder, location, type, typed);
}

LogicalResult ConstantOp::inferReturnTypes(
    MLIRContext *, std::optional<Location> location, ValueRange operands,
    DictionaryAttr attributes, OpaqueProperties properties, RegionRange regions,
    SmallVectorImpl<Type> &inferredReturnTypes) {
  if (!operands.empty())
    return emitOptionalError(location, "expected no operands");
  Adaptor adaptor(operands, attributes, properties, regions);
  TypedAttr value = adaptor.getValueAttr();
  if (!value)
    return emitOptionalError(location, "no value attribute provided");
  inferredReturnTypes.push_back(value.getType());
  return success();
}

OpFoldResult ConstantOp::fold(FoldAdaptor adaptor) {
  return adaptor.getValueAttr();
}

void ConstantOp::hashAttributes(
    llvm::function_ref<void(StringRef, Attribute)> visit) {
  uint32_t mode =
      cast<TarselDialect>(getOperation()->getDialect())->getConstantHashingMode();
  auto hashed = [&](NamedAttribute attribute) {
    switch (mode) {
    case 0:
      return true;
    case 1:
      return !isa<DenseResourceElementsAttr>(attribute.getValue());
    case 2:
      return attribute.getName() != getValueAttrName();
    default:
      llvm::report_fatal_error("unhandled switch case");
    }
  };
  for (NamedAttribute attribute : getOperation()->getAttrDictionary())
    if (hashed(attribute))
      visit(attribute.getName(), attribute.getValue());
}

void ConstantOp::hashLocation(llvm::function_ref<void(StringRef)> update) {
  Attribute location = getLoc();
  if (auto hashable = dyn_cast<HashableAttrInterface>(location)) {
    hashable.hashInto(
        [](void *context, const void *bytes, size_t length) {
          (*static_cast<llvm::function_ref<void(StringRef)> *>(context))(
              StringRef(static_cast<const char *>(bytes), length));
        },
        &update);
    return;
  }
  std::string text;
  llvm::raw_string_ostream os(text);
  location.print(os);
  update(text);
}
