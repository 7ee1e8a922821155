//===- BuiltinModels.cpp - debug-info interfaces of builtin attributes ----===//
//
// Builtin attributes that may be the data of a metadata entry answer
// `MetadataAttrInterface` with themselves; the unit attribute also stands as
// the scope of a location without a concrete scope.
//
//===----------------------------------------------------------------------===//

#include "compiler/dialects/debuginfo/DebugInfoDialect.h"

using namespace mlir;
using namespace mlir::QUIB::DebugInfo;

namespace {

template <typename AttrT>
struct PlainMetadataModel
    : MetadataAttrInterface::ExternalModel<PlainMetadataModel<AttrT>, AttrT> {
  Attribute getMetadataAttrValue(Attribute attr) const { return attr; }
};

struct UnitScopeModel : ScopeAttrInterface::ExternalModel<UnitScopeModel, UnitAttr> {
  std::string getScopeFilePath(Attribute) const { return "-"; }
};

template <typename... AttrTs>
void attachPlainMetadataModels(MLIRContext &context) {
  (AttrTs::template attachInterface<PlainMetadataModel<AttrTs>>(context), ...);
}

} // namespace

void DebugInfoDialect::registerBuiltinModels() {
  MLIRContext &context = *getContext();
  UnitAttr::attachInterface<PlainMetadataModel<UnitAttr>, UnitScopeModel>(context);
  attachPlainMetadataModels<StringAttr, IntegerAttr, DenseResourceElementsAttr,
                            FileLineColRange, ArrayAttr, DictionaryAttr>(context);
}
