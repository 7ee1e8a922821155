//===- OpIdentifier.cpp - operation identifiers in locations --------------===//

#include "compiler/serialization/OpIdentifier.h"

#include "compiler/dialects/debuginfo/DebugInfoDialect.h"

#include "mlir/IR/BuiltinAttributes.h"

using namespace mlir;

namespace {

/// Locations nest as deep as their producer made them; the search stops
/// looking deeper than this.
constexpr unsigned kMaxLocationDepth = 256;

std::optional<int64_t> lookup(Location location, StringRef key, unsigned depth) {
  if (depth > kMaxLocationDepth)
    return std::nullopt;
  if (auto name = dyn_cast<NameLoc>(location)) {
    auto file = dyn_cast<FileLineColRange>(name.getChildLoc());
    if (name.getName() == key && file && file.getFilename() == "op_id")
      return int64_t(file.getStartLine());
    return std::nullopt;
  }
  if (auto fused = dyn_cast<FusedLoc>(location)) {
    for (Location part : fused.getLocations())
      if (std::optional<int64_t> id = lookup(part, key, depth + 1))
        return id;
    return std::nullopt;
  }
  if (auto debug = dyn_cast<QUIB::DebugInfo::LocationAttr>(location)) {
    for (QUIB::DebugInfo::MetadataAttr entry : debug.getMetadata()) {
      if (entry.getName() != "op_id")
        continue;
      auto data = dyn_cast<DictionaryAttr>(Attribute(entry.getData()));
      auto type = data ? data.getAs<StringAttr>("type") : StringAttr();
      if (!type || type.getValue() != key)
        continue;
      if (auto value = data.getAs<IntegerAttr>("value"))
        return value.getValue().trySExtValue();
    }
    for (QUIB::DebugInfo::LocationAttr nested : debug.getFusedWith())
      if (nested)
        if (std::optional<int64_t> id = lookup(nested, key, depth + 1))
          return id;
    if (QUIB::DebugInfo::LocationAttr inlinedAt = debug.getInlinedAt())
      return lookup(inlinedAt, key, depth + 1);
  }
  return std::nullopt;
}

} // namespace

std::optional<int64_t> mlir::tarsel::lookupOpIdentifier(Location location, StringRef key) {
  return lookup(location, key, 0);
}
