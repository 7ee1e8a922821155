//===- DebugInfoWriter.cpp - the debug-info file of a program -------------===//

#include "compiler/serialization/DebugInfoWriter.h"

#include "compiler/serialization/DebugInfoTables.h"

#include "schemas/DebugInfoFileHeader.h"

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/Location.h"

#include <limits>

using namespace mlir;
using namespace mlir::tarsel;

namespace {

/// The largest 32-bit value is never an op id.
constexpr uint32_t kNoOpId = std::numeric_limits<uint32_t>::max();

std::optional<uint32_t> opIdOf(const APInt &value) {
  auto id = static_cast<uint32_t>(value.zextOrTrunc(32).getZExtValue());
  return id == kNoOpId ? std::nullopt : std::optional<uint32_t>(id);
}

/// Where op ids come from: the operation attribute `name`, or location
/// metadata, which names the attribute by its prefix (the text before the
/// first "_", when that "_" is not the first character).
class OpIdSource {
public:
  explicit OpIdSource(llvm::StringRef name) : name_(name) {
    size_t underscore = name.find('_');
    if (underscore != llvm::StringRef::npos && underscore != 0)
      prefix_ = name.take_front(underscore);
  }

  std::optional<uint32_t> find(Operation *op) const {
    if (!name_.empty())
      if (auto attr = dyn_cast_or_null<IntegerAttr>(op->getAttr(name_)))
        return opIdOf(attr.getValue());
    if (!prefix_)
      return std::nullopt;
    std::optional<uint32_t> found;
    op->getLoc()->walk([&](Location location) {
      found = inLocation(location);
      return found ? WalkResult::interrupt() : WalkResult::advance();
    });
    return found;
  }

private:
  std::optional<uint32_t> inLocation(Location location) const {
    llvm::ArrayRef<AICode::DebugInfoMetadataV1Attr> metadata;
    if (auto full = dyn_cast<AICode::DebugInfoLocationV1LocAttr>(location))
      metadata = full.getMetadata();
    else if (auto only = dyn_cast<AICode::DebugInfoMetadataLocationV1LocAttr>(location))
      metadata = only.getMetadata();
    for (AICode::DebugInfoMetadataV1Attr entry : metadata)
      if (std::optional<uint32_t> id = inEntry(entry))
        return id;
    return std::nullopt;
  }

  /// An "op_id" entry holding a dictionary whose "type" is the prefix and
  /// whose "value" is an integer, or an entry named like the attribute that
  /// holds an integer.
  std::optional<uint32_t> inEntry(AICode::DebugInfoMetadataV1Attr entry) const {
    Attribute value = entry.getData() ? entry.getData().getValue() : Attribute();
    if (entry.getName() == "op_id")
      if (auto dictionary = dyn_cast_or_null<AICode::SerializationDictionaryAttr>(value)) {
        Attribute type, id;
        for (AICode::SerializationOpaqueAttr item : dictionary.getValue()) {
          if (item.getParameters().empty())
            continue;
          if (item.getName() == "type")
            type = item.getParameters().front();
          else if (item.getName() == "value")
            id = item.getParameters().front();
        }
        auto typeText = dyn_cast_or_null<AICode::SerializationStringAttr>(type);
        auto integer = dyn_cast_or_null<AICode::SerializationIntegerAttr>(id);
        if (typeText && integer && typeText.getValue() == *prefix_)
          return opIdOf(integer.getValue());
      }
    if (entry.getName() == name_)
      if (auto integer = dyn_cast_or_null<IntegerAttr>(value))
        return opIdOf(integer.getValue());
    return std::nullopt;
  }

  llvm::StringRef name_;
  std::optional<llvm::StringRef> prefix_;
};

/// Adds the debug locations of `op` and gives the index of the first one
/// met in pre-order: a versioned location (or a metadata-only one), else the
/// first source-range attribute of the operation. Fails when the debug
/// information nests too deeply.
FailureOr<std::optional<uint32_t>> addLocations(Operation *op, DebugInfoTableBuilder &tables) {
  std::optional<uint32_t> first;
  bool tooDeep = false;
  op->getLoc()->walk([&](Location location) {
    std::optional<uint32_t> index;
    if (auto full = dyn_cast<AICode::DebugInfoLocationV1LocAttr>(location))
      index = tables.addLocation(full);
    else if (auto only = dyn_cast<AICode::DebugInfoMetadataLocationV1LocAttr>(location))
      index = tables.addMetadataLocation(only);
    else
      return WalkResult::advance();
    if (!index) {
      tooDeep = true;
      return WalkResult::interrupt();
    }
    if (!first)
      first = index;
    return WalkResult::advance();
  });
  if (tooDeep)
    return failure();
  if (first)
    return first;
  for (NamedAttribute attr : op->getAttrDictionary())
    if (auto source = dyn_cast<AICode::DebugInfoSourceLocationV1Attr>(attr.getValue()))
      return std::optional<uint32_t>(tables.addSourceLocation(source));
  return std::optional<uint32_t>();
}

} // namespace

LogicalResult mlir::tarsel::writeDebugInfoFlatBuffer(Operation *op, llvm::raw_ostream &os,
                                                     llvm::StringRef opIdAttribute) {
  if (!op->hasTrait<OpTrait::IsIsolatedFromAbove>())
    return op->emitError("operation must have IsolatedFromAbove trait for debug serialization");

  DebugInfoTableBuilder tables;
  OpIdSource opIds(opIdAttribute);
  Operation *tooDeep = nullptr;
  op->walk<WalkOrder::PostOrder>([&](Operation *nested) {
    std::optional<uint32_t> opId = opIds.find(nested);
    FailureOr<std::optional<uint32_t>> location = addLocations(nested, tables);
    if (failed(location)) {
      tooDeep = nested;
      return WalkResult::interrupt();
    }
    if (opId && *location)
      tables.addOperation(*opId, **location);
    return WalkResult::advance();
  });
  if (tooDeep)
    return tooDeep->emitError() << "debug information nested deeper than "
                                << DebugInfoTableBuilder::kMaxNesting << " levels";

  llvm::StringRef versionName = opIdAttribute.contains('_') ? opIdAttribute : "";
  llvm::ArrayRef<uint8_t> buffer = tables.finish(versionName);
  auto header = TarselSchemas::encodeDebugInfoFileHeader(
      TarselSchemas::DebugInfoFileHeader::forFlatBufferSize(buffer.size()));
  os.write(reinterpret_cast<const char *>(header.data()), header.size());
  os.write(reinterpret_cast<const char *>(buffer.data()), buffer.size());
  return success();
}

LogicalResult mlir::tarsel::writeDebugInfoFlatBuffer(Operation *op, llvm::raw_fd_ostream &os,
                                                     llvm::StringRef opIdAttribute) {
  if (failed(writeDebugInfoFlatBuffer(op, static_cast<llvm::raw_ostream &>(os), opIdAttribute)))
    return failure();
  os.flush();
  if (os.has_error())
    return op->emitError("cannot write the debug-info file: ") << os.error().message();
  return success();
}
