//===- DebugInfoLocations.cpp - debug locations ---------------------------===//

#include "compiler/dialects/debuginfo/DebugInfoDialect.h"
#include "compiler/dialects/debuginfo/ParseNesting.h"

// The dialect's `LocationAttr` shadows MLIR's own inside its namespace.
namespace mlir::QUIB::DebugInfo {

LogicalResult LocationAttr::verify(function_ref<InFlightDiagnostic()> emitError,
                                   FileLineColRange src, Attribute scope, LocationAttr,
                                   ArrayRef<LocationAttr> fusedWith,
                                   ArrayRef<MetadataAttr> metadata) {
  // Null entries are refused whatever the scope: the printer and the walkers
  // over a location read every entry.
  if (llvm::is_contained(fusedWith, LocationAttr()))
    return emitError() << "expected fusedWith locations to at least exist";
  if (llvm::is_contained(metadata, MetadataAttr()))
    return emitError() << "expected metadata attributes to at least exist";
  if (isa_and_present<SymbolRefAttr, UnitAttr>(scope))
    return success();
  auto concrete = dyn_cast_if_present<ScopeAttrInterface>(scope);
  if (!concrete)
    return emitError() << "expected the scope to be a symbol ref or inlined scope";
  std::string path = concrete.getScopeFilePath();
  if (path == src.getFilename().getValue())
    return success();
  return emitError() << "inconsistent filenames, expected the source "
                     << Attribute(src.getFilename()) << " to match the enclosing scope \"" << path
                     << "\"";
}

LocationAttr LocationAttr::withSrc(EmitErrorFn emitError, FileLineColRange src) const {
  return getChecked(emitError, src, getScope(), getInlinedAt(), getFusedWith(), getMetadata());
}

LocationAttr LocationAttr::withScope(EmitErrorFn emitError, Attribute scope) const {
  return getChecked(emitError, getSrc(), scope, getInlinedAt(), getFusedWith(), getMetadata());
}

LocationAttr LocationAttr::withInlinedAt(EmitErrorFn emitError, LocationAttr inlinedAt) const {
  return getChecked(emitError, getSrc(), getScope(), inlinedAt, getFusedWith(), getMetadata());
}

LocationAttr LocationAttr::withFusedWith(EmitErrorFn emitError,
                                         ArrayRef<LocationAttr> fusedWith) const {
  return getChecked(emitError, getSrc(), getScope(), getInlinedAt(), fusedWith, getMetadata());
}

LocationAttr LocationAttr::withMetadata(EmitErrorFn emitError,
                                        ArrayRef<MetadataAttr> metadata) const {
  return getChecked(emitError, getSrc(), getScope(), getInlinedAt(), getFusedWith(), metadata);
}

LogicalResult MetadataLocationAttr::verify(function_ref<InFlightDiagnostic()> emitError,
                                           ArrayRef<MetadataAttr> metadata) {
  if (metadata.empty())
    return emitError() << "expected >= 1 elements of metadata to make up this location";
  return success();
}

FailureOr<LocationAttr> parseNestedLocation(AsmParser &parser) {
  return parseNestedField<LocationAttr>(parser);
}

FailureOr<llvm::SmallVector<LocationAttr>> parseNestedLocationList(AsmParser &parser) {
  return parseNestedFieldList<LocationAttr>(parser);
}

} // namespace mlir::QUIB::DebugInfo
