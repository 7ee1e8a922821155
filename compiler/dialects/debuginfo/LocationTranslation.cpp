//===- LocationTranslation.cpp - builtin locations to debug locations -----===//

#include "compiler/dialects/debuginfo/LocationTranslation.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/SymbolTable.h"
#include "mlir/Interfaces/FunctionInterfaces.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/SHA256.h"

#include <optional>

namespace mlir::QUIB::DebugInfo {

namespace {

/// Locations come from model files: translation recurses over their
/// nesting no deeper than this.
constexpr unsigned maxLocationDepth = 256;

/// Metadata entries with set semantics, in the order first added.
class MetadataList {
public:
  MetadataList() = default;
  explicit MetadataList(ArrayRef<MetadataAttr> entries) { add(entries); }
  void add(MetadataAttr entry) {
    if (entry && !llvm::is_contained(entries_, entry))
      entries_.push_back(entry);
  }
  void add(ArrayRef<MetadataAttr> entries) {
    for (MetadataAttr entry : entries)
      add(entry);
  }
  ArrayRef<MetadataAttr> entries() const { return entries_; }

private:
  SmallVector<MetadataAttr> entries_;
};

StringAttr symbolName(Operation *op) {
  return op->getAttrOfType<StringAttr>(SymbolTable::getSymbolAttrName());
}

bool isNamedSymbol(Operation *op) { return isa<SymbolOpInterface>(op) && symbolName(op); }

/// The nearest named symbol as a flat reference, or the unit scope.
Attribute symbolScope(Operation *op) {
  if (Operation *symbol = nearestNamedSymbol(op))
    return FlatSymbolRefAttr::get(symbolName(symbol));
  return UnitAttr::get(op->getContext());
}

bool isUsable(FileLineColRange file) {
  return file && !file.getFilename().getValue().empty() && file.getFilename().getValue() != "-";
}

/// The file location of a name location whose child is a file location
/// named "op_id", or null.
FileLineColRange opIdChild(Location location) {
  auto name = dyn_cast<NameLoc>(location);
  if (!name)
    return {};
  auto file = dyn_cast<FileLineColRange>(name.getChildLoc());
  return file && file.getFilename().getValue() == "op_id" ? file : FileLineColRange();
}

/// The metadata entry that a name location stands for.
MetadataAttr nameLocationMetadata(StringAttr name, Location child) {
  MLIRContext *context = name.getContext();
  auto file = dyn_cast<FileLineColRange>(child);
  if (!file || file.getFilename().getValue().empty())
    return MetadataAttr::get(context, name.getValue(), cast<MetadataAttrInterface>(UnitAttr::get(context)));
  StringRef value = file.getFilename().getValue();
  if (value == "op_id")
    return makeOpIdMetadata(name.getValue(), file.getStartLine(), context);
  uint64_t number = 0;
  Attribute data;
  if (llvm::all_of(value, llvm::isDigit) && !value.getAsInteger(10, number) && number <= UINT32_MAX)
    data = IntegerAttr::get(IntegerType::get(context, 32, IntegerType::Unsigned), number);
  else
    data = StringAttr::get(context, value);
  return MetadataAttr::get(context, name.getValue(), cast<MetadataAttrInterface>(data));
}

/// The entries that an attribute found as a fused location's metadata
/// stands for.
SmallVector<MetadataAttr> metadataEntriesOf(Attribute attr) {
  MetadataList list;
  if (!attr)
    return {};
  MLIRContext *context = attr.getContext();
  if (auto text = dyn_cast<StringAttr>(attr)) {
    list.add(MetadataAttr::get(context, text.getValue(), cast<MetadataAttrInterface>(UnitAttr::get(context))));
  } else if (auto dictionary = dyn_cast<DictionaryAttr>(attr)) {
    for (NamedAttribute entry : dictionary)
      if (auto data = dyn_cast<MetadataAttrInterface>(entry.getValue()))
        list.add(MetadataAttr::get(context, entry.getName().getValue(), data));
  } else if (auto data = dyn_cast<MetadataAttrInterface>(attr)) {
    list.add(MetadataAttr::get(context, "", data));
  }
  return SmallVector<MetadataAttr>(list.entries());
}

/// The metadata of a translated fused location: the primary's, then the
/// entries found on the way, then those of the fused location's own
/// metadata attribute.
SmallVector<MetadataAttr> fusedMetadata(LocationAttr primary, ArrayRef<MetadataAttr> extra, Attribute own) {
  MetadataList list(primary.getMetadata());
  list.add(extra);
  list.add(metadataEntriesOf(own));
  return SmallVector<MetadataAttr>(list.entries());
}

bool isCallStack(FusedLoc fused) {
  auto text = dyn_cast_if_present<StringAttr>(fused.getMetadata());
  return text && text.getValue() == "call_stack";
}

/// A call-stack fused location: the frame names as one "call_stack" entry
/// on an empty source in the op's symbol scope.
LocationAttr callStackLocation(Operation *op, FusedLoc fused) {
  MLIRContext *context = op->getContext();
  SmallVector<MetadataAttr> metadata;
  if (isCallStack(fused)) {
    SmallVector<Attribute> frames;
    for (Location frame : fused.getLocations()) {
      if (auto file = dyn_cast<FileLineColRange>(frame); file && !file.getFilename().getValue().empty())
        frames.push_back(file.getFilename());
      else if (auto name = dyn_cast<NameLoc>(frame))
        frames.push_back(name.getName());
    }
    if (!frames.empty())
      metadata.push_back(MetadataAttr::get(context, "call_stack",
                                           cast<MetadataAttrInterface>(ArrayAttr::get(context, frames))));
  }
  return LocationAttr::get(emptyFileLocation(context), symbolScope(op), {}, {}, metadata);
}

/// The location an op without one of its own gets: the start of its
/// nearest named symbol's file in that symbol's scope.
LocationAttr unknownLocationOf(Operation *op) {
  Operation *symbol = nearestNamedSymbol(op);
  if (!symbol)
    return unknownDebugInfoLocation(op->getContext());
  FileLineColRange file = getFileLocation(symbol->getLoc());
  StringRef name = file ? file.getFilename().getValue() : StringRef();
  return LocationAttr::get(FileLineColLoc::get(op->getContext(), name, 0, 0),
                           FlatSymbolRefAttr::get(symbolName(symbol)));
}

LocationAttr translate(Operation *op, Location location, unsigned depth);

LocationAttr translateFused(Operation *op, FusedLoc fused, unsigned depth) {
  SmallVector<Location> rest;
  SmallVector<MetadataAttr> extra;
  for (Location part : fused.getLocations()) {
    if (FileLineColRange file = opIdChild(part)) {
      extra.push_back(nameLocationMetadata(cast<NameLoc>(part).getName(), file));
      continue;
    }
    auto inner = dyn_cast<FusedLoc>(part);
    if (!inner) {
      rest.push_back(part);
      continue;
    }
    if (isCallStack(inner)) {
      ArrayRef<MetadataAttr> frames = callStackLocation(op, inner).getMetadata();
      if (frames.empty())
        rest.push_back(part);
      else
        llvm::append_range(extra, frames);
      continue;
    }
    ArrayRef<Location> innerParts = inner.getLocations();
    if (!innerParts.empty() && llvm::all_of(innerParts, [](Location l) { return bool(opIdChild(l)); })) {
      SmallVector<MetadataAttr> found = metadataEntriesOf(inner.getMetadata());
      if (LocationAttr translated = translateFused(op, inner, depth + 1))
        llvm::append_range(found, translated.getMetadata());
      if (found.empty())
        rest.push_back(part);
      else
        llvm::append_range(extra, found);
      continue;
    }
    rest.push_back(part);
  }

  auto emitError = [op] { return op->emitError(); };
  if (rest.empty()) {
    if (isCallStack(fused))
      return callStackLocation(op, fused);
    LocationAttr base = unknownLocationOf(op);
    if (!base) {
      op->emitError() << "failed to create unknown location for metadata-only FusedLoc";
      return {};
    }
    SmallVector<MetadataAttr> metadata = fusedMetadata(base, extra, fused.getMetadata());
    return LocationAttr::getChecked(emitError, base.getSrc(), base.getScope(), base.getInlinedAt(),
                                    ArrayRef<LocationAttr>(), ArrayRef<MetadataAttr>(metadata));
  }

  SmallVector<LocationAttr> translated;
  for (Location part : rest) {
    LocationAttr one = translate(op, part, depth + 1);
    if (!one) {
      op->emitError() << "failed to translate location " << part;
      return {};
    }
    translated.push_back(one);
  }
  LocationAttr primary = translated.front();
  SmallVector<MetadataAttr> metadata = fusedMetadata(primary, extra, fused.getMetadata());
  if (translated.size() == 1)
    return primary.withMetadata(emitError, metadata);
  return LocationAttr::getChecked(emitError, primary.getSrc(), primary.getScope(), primary.getInlinedAt(),
                                  ArrayRef<LocationAttr>(translated).drop_front(), ArrayRef<MetadataAttr>(metadata));
}

LocationAttr translate(Operation *op, Location location, unsigned depth) {
  if (depth > maxLocationDepth) {
    op->emitError() << "location nesting is deeper than " << maxLocationDepth << " levels";
    return {};
  }
  if (auto debugInfo = dyn_cast<LocationAttr>(location))
    return debugInfo;
  if (auto fused = dyn_cast<FusedLoc>(location))
    return translateFused(op, fused, depth);
  if (auto file = dyn_cast<FileLineColRange>(location))
    return LocationAttr::get(file, symbolScope(op));
  if (auto name = dyn_cast<NameLoc>(location)) {
    LocationAttr child = translate(op, name.getChildLoc(), depth + 1);
    if (!child) {
      op->emitError() << "failed to translate location " << name.getChildLoc();
      return {};
    }
    MetadataList metadata(child.getMetadata());
    metadata.add(nameLocationMetadata(name.getName(), name.getChildLoc()));
    return child.withMetadata([op] { return op->emitError(); }, metadata.entries());
  }
  if (auto callSite = dyn_cast<CallSiteLoc>(location))
    return translate(op, callSite.getCallee(), depth + 1);
  if (isa<UnknownLoc>(location))
    return unknownLocationOf(op);
  op->emitError() << "unknown location type " << location << "\n";
  return {};
}

FileLineColRange fileLocation(Location location, unsigned depth) {
  if (depth > maxLocationDepth)
    return {};
  if (auto debugInfo = dyn_cast<LocationAttr>(location))
    return debugInfo.getSrc();
  if (auto file = dyn_cast<FileLineColRange>(location))
    return file;
  if (auto fused = dyn_cast<FusedLoc>(location))
    return fused.getLocations().empty() ? FileLineColRange() : fileLocation(fused.getLocations().front(), depth + 1);
  if (auto name = dyn_cast<NameLoc>(location))
    return fileLocation(name.getChildLoc(), depth + 1);
  if (auto opaque = dyn_cast<OpaqueLoc>(location))
    return fileLocation(opaque.getFallbackLocation(), depth + 1);
  if (auto callSite = dyn_cast<CallSiteLoc>(location))
    return fileLocation(callSite.getCallee(), depth + 1);
  if (isa<UnknownLoc>(location))
    return emptyFileLocation(location->getContext());
  return {};
}

/// The first file location with a usable name in a post-order walk of the
/// region's ops; failing that, the last op's, or the empty file location.
FileLineColRange sourceSearch(Region *region, MLIRContext *context) {
  FileLineColRange candidate;
  if (region) {
    for (Block &block : *region)
      for (Operation &op : block) {
        WalkResult result = op.walk([&](Operation *visited) {
          candidate = getFileLocation(visited->getLoc());
          return isUsable(candidate) ? WalkResult::interrupt() : WalkResult::advance();
        });
        if (result.wasInterrupted())
          return candidate;
      }
  }
  return candidate ? candidate : emptyFileLocation(context);
}

/// The files named by usable locations in the region, in first-seen order.
SmallVector<FileAttr> fileList(Region *region, FileCache &cache) {
  SmallVector<FileAttr> files;
  if (!region)
    return files;
  for (Block &block : *region)
    for (Operation &op : block)
      op.walk([&](Operation *visited) {
        FileLineColRange file = getFileLocation(visited->getLoc());
        if (!isUsable(file))
          return;
        FileAttr attr = getOrCreateFileAttr(visited->getContext(), file.getFilename().getValue(), cache);
        if (!llvm::is_contained(files, attr))
          files.push_back(attr);
      });
  return files;
}

Region *firstRegion(Operation *op) { return op->getNumRegions() ? &op->getRegion(0) : nullptr; }

/// A source's file location, or the source search over `region` when its
/// name is not usable.
FileLineColRange sourceOf(Operation *op, Region *region) {
  FileLineColRange file = getFileLocation(op->getLoc());
  return isUsable(file) ? file : sourceSearch(region, op->getContext());
}

CompileUnitAttr compileUnitOf(Operation *symbolTable, FileLineColRange source, StringRef producer, bool optimized,
                              FileCache &cache) {
  MLIRContext *context = symbolTable->getContext();
  FileAttr file = getOrCreateFileAttr(context, source.getFilename().getValue(), cache);
  return CompileUnitAttr::get(context, "mlir", file, producer, optimized, "",
                              fileList(firstRegion(symbolTable), cache));
}

LogicalResult replaceFunctionLocation(FunctionOpInterface function, StringRef producer, bool optimized,
                                      FileCache &cache) {
  Operation *op = function.getOperation();
  MLIRContext *context = op->getContext();
  FileLineColRange source = sourceOf(op, &function.getFunctionBody());
  Attribute unit;
  if (Operation *table = nearestSymbolTable(op)) {
    if (isNamedSymbol(table))
      unit = FlatSymbolRefAttr::get(symbolName(table));
    else
      unit = compileUnitOf(table, sourceOf(table, firstRegion(table)), producer, optimized, cache);
  } else {
    // A function outside any symbol table is its own unit.
    unit = compileUnitOf(op, source, producer, optimized, cache);
  }
  auto emitError = [source] { return mlir::emitError(source); };
  StringAttr name = symbolName(op);
  StringRef nameText = name ? name.getValue() : StringRef();
  auto subprogram = SubprogramAttr::getChecked(
      emitError, context, Type(UnresolvedType::get(function.getFunctionType())), unit,
      getOrCreateFileAttr(context, source.getFilename().getValue(), cache), nameText, nameText,
      static_cast<SubprogramFlags>(0));
  if (!subprogram)
    return failure();
  auto location = LocationAttr::getChecked(emitError, source, Attribute(subprogram));
  if (!location)
    return failure();
  op->setLoc(location);
  return success();
}

LogicalResult replaceSymbolTableLocation(Operation *op, StringRef producer, bool optimized, FileCache &cache) {
  if (isa<LocationAttr>(op->getLoc()))
    return success();
  FileLineColRange source = sourceOf(op, firstRegion(op));
  CompileUnitAttr unit = compileUnitOf(op, source, producer, optimized, cache);
  auto location = LocationAttr::getChecked([source] { return mlir::emitError(source); }, source, Attribute(unit));
  if (!location)
    return failure();
  op->setLoc(location);
  return success();
}

/// Splits `name` into a directory and a file name that the file attribute
/// joins back into exactly `name`: at the last separator when that round
/// trips, else keeping the separators on the directory, else the whole name
/// as the file name.
std::pair<std::string, std::string> splitFileName(MLIRContext *context, StringRef name) {
  size_t last = name.find_last_of(llvm::sys::path::get_separator());
  if (last == StringRef::npos)
    return {"", name.str()};
  StringRef filename = name.substr(last + 1);
  StringRef withSeparators = name.substr(0, last + 1);
  StringRef withoutSeparators = withSeparators.rtrim(llvm::sys::path::get_separator());
  for (StringRef directory : {withoutSeparators, withSeparators})
    if (FileAttr::get(context, filename, directory, "").getPath() == name)
      return {directory.str(), filename.str()};
  return {"", name.str()};
}

/// The SHA-256 digest of a regular file of at most `maxHashedFileSize`
/// bytes as lower-case hex; empty for anything else. Nothing but regular
/// files is opened, so a path naming a FIFO or device never blocks.
std::string fileDigest(StringRef name) {
  llvm::sys::fs::file_status status;
  if (llvm::sys::fs::status(name, status) || !llvm::sys::fs::is_regular_file(status) ||
      status.getSize() > maxHashedFileSize)
    return "";
  llvm::ErrorOr<std::unique_ptr<llvm::MemoryBuffer>> buffer =
      llvm::MemoryBuffer::getFile(name, /*IsText=*/false, /*RequiresNullTerminator=*/false);
  if (!buffer || (*buffer)->getBufferSize() > maxHashedFileSize)
    return "";
  std::array<uint8_t, 32> digest = llvm::SHA256::hash(llvm::arrayRefFromStringRef((*buffer)->getBuffer()));
  return llvm::toHex(digest, /*LowerCase=*/true);
}

} // namespace

Operation *nearestSymbolTable(Operation *op) {
  for (Operation *parent = op->getParentOp(); parent; parent = parent->getParentOp())
    if (parent->hasTrait<OpTrait::SymbolTable>())
      return parent;
  return nullptr;
}

Operation *nearestNamedSymbol(Operation *op) {
  for (Operation *parent = op->getParentOp(); parent; parent = parent->getParentOp())
    if (isNamedSymbol(parent))
      return parent;
  return nullptr;
}

FileLineColRange emptyFileLocation(MLIRContext *context) { return FileLineColLoc::get(context, "", 0, 0); }

LocationAttr unknownDebugInfoLocation(MLIRContext *context) {
  return LocationAttr::get(emptyFileLocation(context), UnitAttr::get(context));
}

bool hasUsableFileName(Location location) { return isUsable(getFileLocation(location)); }

FileLineColRange getFileLocation(Location location) { return fileLocation(location, 0); }

LocationAttr translateLocation(Operation *op, Location location) { return translate(op, location, 0); }

FileAttr getOrCreateFileAttr(MLIRContext *context, StringRef fileName, FileCache &cache) {
  if (auto found = cache.find(fileName); found != cache.end())
    return found->second;
  auto [directory, filename] = splitFileName(context, fileName);
  FileAttr attr = FileAttr::get(context, filename, directory, fileDigest(fileName));
  cache[fileName] = attr;
  return attr;
}

MetadataAttr makeOpIdMetadata(StringRef type, uint64_t id, MLIRContext *context) {
  NamedAttribute entries[] = {
      NamedAttribute(StringAttr::get(context, "type"), StringAttr::get(context, type)),
      NamedAttribute(StringAttr::get(context, "value"),
                     IntegerAttr::get(IntegerType::get(context, 64, IntegerType::Unsigned), id)),
  };
  return MetadataAttr::get(context, "op_id", cast<MetadataAttrInterface>(DictionaryAttr::get(context, entries)));
}

void addLocationMetadata(Operation *op, MetadataAttr entry) {
  auto emitError = [op] { return op->emitError(); };
  if (auto location = dyn_cast<LocationAttr>(op->getLoc())) {
    MetadataList metadata(location.getMetadata());
    metadata.add(entry);
    if (LocationAttr updated = location.withMetadata(emitError, metadata.entries()))
      op->setLoc(updated);
  } else if (auto metadataOnly = dyn_cast<MetadataLocationAttr>(op->getLoc())) {
    MetadataList metadata(metadataOnly.getMetadata());
    metadata.add(entry);
    if (auto updated = MetadataLocationAttr::getChecked(emitError, op->getContext(), metadata.entries()))
      op->setLoc(updated);
  }
}

LocationAttr addFusedLocations(LocationAttr::EmitErrorFn emitError, LocationAttr location,
                               ArrayRef<LocationAttr> extra) {
  SmallVector<LocationAttr> fused(location.getFusedWith());
  llvm::append_range(fused, extra);
  return location.withFusedWith(emitError, fused);
}

LogicalResult replaceLocationsWithDebugInfo(Operation *root, StringRef producer, bool optimized) {
  FileCache cache;
  WalkResult result = root->walk<WalkOrder::PreOrder>([&](Operation *op) {
    LogicalResult replaced = success();
    if (auto function = dyn_cast<FunctionOpInterface>(op)) {
      replaced = replaceFunctionLocation(function, producer, optimized, cache);
    } else if (op->hasTrait<OpTrait::SymbolTable>()) {
      replaced = replaceSymbolTableLocation(op, producer, optimized, cache);
    } else if (LocationAttr location = translateLocation(op, op->getLoc())) {
      op->setLoc(location);
    } else {
      replaced = failure();
    }
    if (failed(replaced))
      return WalkResult::interrupt();
    for (Region &region : op->getRegions())
      for (Block &block : region)
        for (BlockArgument argument : block.getArguments()) {
          LocationAttr location = translateLocation(op, argument.getLoc());
          if (!location)
            return WalkResult::interrupt();
          argument.setLoc(location);
        }
    return WalkResult::advance();
  });
  return failure(result.wasInterrupted());
}

} // namespace mlir::QUIB::DebugInfo
