//===- LocationScopes.cpp - concrete scopes and inlined locations ---------===//

#include "compiler/dialects/debuginfo/LocationScopes.h"

#include "compiler/dialects/debuginfo/LocationTranslation.h"

namespace mlir::QUIB::DebugInfo {

namespace {

bool isUsableName(StringRef name) { return !name.empty() && name != "-"; }

/// The scope as a scope interface; anything else (a symbol reference left
/// on a target's location) counts as the unit scope.
ScopeAttrInterface asScope(Attribute scope) {
  if (auto concrete = dyn_cast_if_present<ScopeAttrInterface>(scope))
    return concrete;
  return cast<ScopeAttrInterface>(UnitAttr::get(scope.getContext()));
}

} // namespace

Attribute resolveScopeSymbol(SymbolTableCollection &symbolTables, Operation *op, SymbolRefAttr symbol) {
  Operation *target = nullptr;
  Operation *named = nearestNamedSymbol(op);
  if (named && named->getAttrOfType<StringAttr>(SymbolTable::getSymbolAttrName()) == symbol.getRootReference())
    target = named;
  else
    target = symbolTables.lookupNearestSymbolFrom(op, symbol);
  if (!target) {
    op->emitWarning() << "scope " << symbol << " could not be found, using a unit scope";
    return UnitAttr::get(op->getContext());
  }
  // Every symbol op has a debug-info location once the module's locations
  // are replaced; a target without one gives the unit scope.
  if (auto location = dyn_cast<LocationAttr>(target->getLoc()))
    return location.getScope();
  return UnitAttr::get(op->getContext());
}

LocationAttr getLocationWithConcreteScope(LocationAttr location, SymbolTableCollection &symbolTables,
                                          Operation *op) {
  MLIRContext *context = op->getContext();
  Attribute given = location.getScope();
  if (isa<UnitAttr>(given))
    return location;
  auto emitError = [op] { return op->emitError(); };
  Attribute scope = given;
  if (auto symbol = dyn_cast<SymbolRefAttr>(given))
    scope = resolveScopeSymbol(symbolTables, op, symbol);
  scope = asScope(scope);
  if (auto subprogram = dyn_cast<SubprogramAttr>(scope)) {
    if (auto unitSymbol = dyn_cast<SymbolRefAttr>(subprogram.getCompileUnit())) {
      Attribute unit = asScope(resolveScopeSymbol(symbolTables, op, unitSymbol));
      Attribute concrete = SubprogramAttr::getChecked(emitError, context, subprogram.getType(), unit,
                                                      subprogram.getFile(), subprogram.getName(),
                                                      subprogram.getLinkageName(), subprogram.getFlags());
      scope = concrete ? concrete : UnitAttr::get(context);
    }
  }

  SmallVector<LocationAttr> fusedWith;
  for (LocationAttr fused : location.getFusedWith()) {
    LocationAttr concrete = getLocationWithConcreteScope(fused, symbolTables, op);
    if (!concrete) {
      op->emitError() << "could not update this location with a concrete scope " << fused;
      return {};
    }
    fusedWith.push_back(concrete);
  }

  const std::string scopePath = cast<ScopeAttrInterface>(scope).getScopeFilePath();
  FileLineColRange source = location.getSrc();
  StringRef sourceName = source ? source.getFilename().getValue() : StringRef();
  SmallVector<MetadataAttr> metadata(location.getMetadata());
  Attribute newScope = scope;
  if (isUsableName(sourceName) && sourceName.contains("mlir_snapshot")) {
    // An IR snapshot is not a user source: the location moves to the start
    // of its scope's file and keeps the snapshot position as metadata.
    auto snapshot = MetadataAttr::get(context, "snapshot_location", cast<MetadataAttrInterface>(source));
    if (!llvm::is_contained(metadata, snapshot))
      metadata.push_back(snapshot);
    source = FileLineColLoc::get(context, scopePath, 0, 0);
  } else if (isUsableName(sourceName)) {
    if (scopePath != sourceName)
      newScope = given;
  } else {
    source = FileLineColLoc::get(context, scopePath, 0, 0);
  }
  return LocationAttr::getChecked(emitError, source, newScope, location.getInlinedAt(),
                                  ArrayRef<LocationAttr>(fusedWith), ArrayRef<MetadataAttr>(metadata));
}

LogicalResult updateLocationScope(Operation *op, SymbolTableCollection &symbolTables) {
  auto location = dyn_cast<LocationAttr>(op->getLoc());
  if (!location)
    return success();
  LocationAttr concrete = getLocationWithConcreteScope(location, symbolTables, op);
  if (!concrete)
    return op->emitError() << "failed to get a new location with a concrete scope";
  op->setLoc(concrete);
  return success();
}

LocationAttr inlineLocationAt(LocationAttr::EmitErrorFn emitError, SymbolTableCollection &symbolTables,
                              Operation *call, LocationAttr callLocation, LocationAttr location) {
  SmallVector<LocationAttr> chain;
  for (LocationAttr link = location.getInlinedAt(); link; link = link.getInlinedAt())
    chain.push_back(link);
  LocationAttr tail = callLocation;
  for (LocationAttr link : llvm::reverse(chain)) {
    tail = link.withInlinedAt(emitError, tail);
    if (!tail)
      return {};
  }

  Attribute scope = location.getScope();
  if (auto symbol = dyn_cast<SymbolRefAttr>(scope)) {
    Operation *table = nearestSymbolTable(call);
    Operation *target = table ? symbolTables.lookupNearestSymbolFrom(table, symbol) : nullptr;
    if (!target) {
      emitError() << "could not look up referred-to op " << symbol;
      return {};
    }
    if (auto targetLocation = dyn_cast<LocationAttr>(target->getLoc()))
      scope = targetLocation.getScope();
  }
  return LocationAttr::getChecked(emitError, location.getSrc(), scope, tail, location.getFusedWith(),
                                  location.getMetadata());
}

LocationAttr inlineLocationAtCall(LocationAttr::EmitErrorFn emitError, SymbolTableCollection &symbolTables,
                                  Operation *call, LocationAttr location) {
  auto callLocation = dyn_cast<LocationAttr>(call->getLoc());
  if (!callLocation) {
    emitError() << "call doesn't have a DebugInfo location";
    return {};
  }
  return inlineLocationAt(emitError, symbolTables, call, callLocation, location);
}

void updateInlinedLocations(Operation *call, llvm::iterator_range<Region::iterator> inlinedBlocks) {
  // Without the debug-info dialect loaded no op can carry a debug-info
  // location (and none can be made): a module compiled without debug
  // information keeps its locations as they are.
  if (!call->getContext()->getLoadedDialect<DebugInfoDialect>())
    return;
  SymbolTableCollection symbolTables;
  for (Block &block : inlinedBlocks)
    for (Operation &inlined : block)
      inlined.walk([&](Operation *op) {
        LocationAttr callerLocation, translated;
        if (auto callSite = dyn_cast<CallSiteLoc>(op->getLoc())) {
          callerLocation = translateLocation(call, callSite.getCaller());
          op->setLoc(callSite.getCallee());
          translated = translateLocation(op, callSite.getCallee());
        } else {
          translated = translateLocation(op, op->getLoc());
        }
        if (!translated) {
          op->setLoc(unknownDebugInfoLocation(op->getContext()));
          return;
        }
        if (!callerLocation)
          callerLocation = dyn_cast<LocationAttr>(call->getLoc());
        Location here = op->getLoc();
        auto emitError = [here] { return mlir::emitError(here); };
        if (!callerLocation) {
          emitError() << "call doesn't have a DebugInfo location";
          return;
        }
        if (LocationAttr inlinedLocation = inlineLocationAt(emitError, symbolTables, call, callerLocation, translated))
          op->setLoc(inlinedLocation);
      });
}

} // namespace mlir::QUIB::DebugInfo
