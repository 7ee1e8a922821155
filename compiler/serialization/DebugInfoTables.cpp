//===- DebugInfoTables.cpp - the tables of one debug-info file ------------===//

#include "compiler/serialization/DebugInfoTables.h"

#include "schemas/DebugInfoFileHeader.h"

using namespace mlir;
using namespace mlir::tarsel;
using namespace DEBUGINFO_FB;

DebugInfoTableBuilder::DebugInfoTableBuilder() { addFile("unknown", "", ""); }

//===----------------------------------------------------------------------===//
// Strings and vectors
//===----------------------------------------------------------------------===//

flatbuffers::Offset<flatbuffers::String> DebugInfoTableBuilder::optionalString(llvm::StringRef text) {
  text = textBeforeNul(text);
  return text.empty() ? 0 : builder_.CreateString(text.data(), text.size());
}

template <typename T>
flatbuffers::Offset<flatbuffers::Vector<T>>
DebugInfoTableBuilder::optionalVector(const std::vector<T> &values) {
  return values.empty() ? 0 : builder_.CreateVector(values);
}

//===----------------------------------------------------------------------===//
// Files, compile units and subprograms
//===----------------------------------------------------------------------===//

uint32_t DebugInfoTableBuilder::addFile(llvm::StringRef name, llvm::StringRef directory,
                                        llvm::StringRef digest) {
  name = textBeforeNul(name);
  auto [found, inserted] = fileIndices_.try_emplace(name.str(), files_.size());
  if (!inserted)
    return found->second;
  auto nameText = builder_.CreateString(name.data(), name.size());
  // The file "unknown" stores its empty directory and digest too.
  bool always = files_.empty();
  auto directoryText = always ? builder_.CreateString(textBeforeNul(directory).str())
                              : optionalString(directory);
  auto digestText =
      always ? builder_.CreateString(textBeforeNul(digest).str()) : optionalString(digest);
  files_.push_back(CreateDEBUGINFO_FB_DebugInfoFile(builder_, nameText, directoryText, digestText));
  return found->second;
}

uint32_t DebugInfoTableBuilder::addFile(AICode::DebugInfoFileV1Attr file) {
  return addFile(file.getFilename(), file.getDirectory(), file.getSha256Sum());
}

uint32_t DebugInfoTableBuilder::addCompileUnit(Attribute attr) {
  auto unit = dyn_cast_or_null<AICode::DebugInfoCompileUnitV1Attr>(attr);
  if (!unit)
    return 0;
  std::string key = (unit.getSourceLanguage() + ":" + unit.getFile().getFilename()).str();
  if (auto found = compileUnitIndices_.find(key); found != compileUnitIndices_.end())
    return found->second;
  uint32_t file = addFile(unit.getFile());
  std::vector<uint32_t> allFiles;
  for (AICode::DebugInfoFileV1Attr each : unit.getAllFiles())
    allFiles.push_back(addFile(each));
  auto language = optionalString(unit.getSourceLanguage());
  auto producer = optionalString(unit.getProducer());
  auto flags = optionalString(unit.getFlags());
  auto fileList = optionalVector(allFiles);
  uint32_t index = compileUnits_.size();
  compileUnits_.push_back(CreateDEBUGINFO_FB_DebugInfoCompileUnit(
      builder_, language, file, producer, unit.getOptimized(), flags, fileList));
  compileUnitIndices_.emplace(std::move(key), index);
  return index;
}

std::optional<uint32_t> DebugInfoTableBuilder::addSubprogram(Attribute scope, uint32_t line) {
  auto subprogram = dyn_cast_or_null<AICode::DebugInfoSubprogramV1Attr>(scope);
  if (!subprogram)
    return std::nullopt;
  llvm::StringRef name = textBeforeNul(subprogram.getName());
  if (auto found = subprogramIndices_.find(name.str()); found != subprogramIndices_.end())
    return found->second;
  uint32_t file = addFile(subprogram.getFile());
  uint32_t unit = addCompileUnit(subprogram.getCompileUnit());
  auto nameText = builder_.CreateString(name.data(), name.size());
  auto linkageName = optionalString(subprogram.getLinkageName());
  uint32_t index = subprograms_.size();
  subprograms_.push_back(
      CreateDEBUGINFO_FB_DebugInfoSubprogram(builder_, unit, file, nameText, linkageName, line));
  subprogramIndices_.emplace(name.str(), index);
  return index;
}

//===----------------------------------------------------------------------===//
// Metadata
//===----------------------------------------------------------------------===//

namespace {

/// Appends `count` to a key as eight bytes, so that lengths and counts keep
/// keys free of prefixes.
void appendNumber(std::string &key, uint64_t count) {
  for (int byte = 0; byte < 8; ++byte)
    key.push_back(static_cast<char>(count >> (8 * byte)));
}

void appendText(std::string &key, llvm::StringRef text) {
  appendNumber(key, text.size());
  key.append(text.data(), text.size());
}

} // namespace

std::optional<std::string> DebugInfoTableBuilder::keyOf(Attribute value, unsigned depth) const {
  if (depth > kMaxNesting)
    return std::nullopt;
  MetadataValueView view = viewMetadataValue(value);
  std::string key;
  switch (view.kind) {
  case MetadataValueView::Kind::integer:
    key = "i";
    appendNumber(key, view.integer);
    break;
  case MetadataValueView::Kind::string:
    key = "s";
    appendText(key, view.string);
    break;
  case MetadataValueView::Kind::dictionary:
    key = "d";
    appendNumber(key, view.entries.size());
    for (auto [name, entry] : view.entries) {
      std::optional<std::string> entryKey = keyOf(entry, depth + 1);
      if (!entryKey)
        return std::nullopt;
      appendText(key, textBeforeNul(name));
      key += *entryKey;
    }
    break;
  case MetadataValueView::Kind::array:
    key = "a";
    appendNumber(key, view.elements.size());
    for (Attribute element : view.elements) {
      std::optional<std::string> elementKey = keyOf(element, depth + 1);
      if (!elementKey)
        return std::nullopt;
      key += *elementKey;
    }
    break;
  case MetadataValueView::Kind::unsupported:
    key = "u";
    break;
  }
  return key;
}

// Called only after keyOf accepted the value, so the nesting is bounded.
DebugInfoTableBuilder::EncodedValue DebugInfoTableBuilder::encode(Attribute value,
                                                                  unsigned depth) {
  using Type = DEBUGINFO_FB_DebugInfoMetadataValue;
  MetadataValueView view = viewMetadataValue(value);
  switch (view.kind) {
  case MetadataValueView::Kind::integer:
    return {Type::DEBUGINFO_FB_DebugInfoIntegerValue,
            CreateDEBUGINFO_FB_DebugInfoIntegerValue(builder_, view.integer).Union()};
  case MetadataValueView::Kind::string:
    return {Type::DEBUGINFO_FB_DebugInfoStringValue,
            CreateDEBUGINFO_FB_DebugInfoStringValue(builder_, optionalString(view.string)).Union()};
  case MetadataValueView::Kind::dictionary: {
    MetadataList entries;
    for (auto [name, entry] : view.entries) {
      llvm::StringRef key = textBeforeNul(name);
      auto keyText = builder_.CreateString(key.data(), key.size());
      EncodedValue encoded = encode(entry, depth + 1);
      entries.push_back(
          CreateDEBUGINFO_FB_DebugInfoMetadata(builder_, keyText, encoded.type, encoded.table));
    }
    auto list = optionalVector(entries);
    return {Type::DEBUGINFO_FB_DebugInfoDictionaryValue,
            CreateDEBUGINFO_FB_DebugInfoDictionaryValue(builder_, list).Union()};
  }
  case MetadataValueView::Kind::array: {
    std::vector<flatbuffers::Offset<DEBUGINFO_FB_DebugInfoArrayElement>> elements;
    for (Attribute element : view.elements) {
      EncodedValue encoded = encode(element, depth + 1);
      elements.push_back(
          CreateDEBUGINFO_FB_DebugInfoArrayElement(builder_, encoded.type, encoded.table));
    }
    auto list = optionalVector(elements);
    return {Type::DEBUGINFO_FB_DebugInfoArrayValue,
            CreateDEBUGINFO_FB_DebugInfoArrayValue(builder_, list).Union()};
  }
  case MetadataValueView::Kind::unsupported:
    break;
  }
  return {Type::DEBUGINFO_FB_DebugInfoUnsupportedValue,
          CreateDEBUGINFO_FB_DebugInfoUnsupportedValue(builder_).Union()};
}

std::optional<uint32_t>
DebugInfoTableBuilder::addMetadata(AICode::DebugInfoMetadataV1Attr metadata) {
  Attribute value = metadata.getData() ? metadata.getData().getValue() : Attribute();
  std::optional<std::string> valueKey = keyOf(value, 0);
  if (!valueKey)
    return std::nullopt;
  auto [found, inserted] = metadataIndices_.try_emplace(
      std::make_pair(metadata.getName().str(), std::move(*valueKey)), metadata_.size());
  if (!inserted)
    return found->second;
  // A metadata entry's name is stored whole.
  auto name = builder_.CreateString(metadata.getName().data(), metadata.getName().size());
  EncodedValue encoded = encode(value, 0);
  metadata_.push_back(CreateDEBUGINFO_FB_DebugInfoMetadata(builder_, name, encoded.type, encoded.table));
  return found->second;
}

std::optional<std::vector<uint32_t>> DebugInfoTableBuilder::addMetadataList(
    llvm::ArrayRef<AICode::DebugInfoMetadataV1Attr> metadata) {
  std::vector<uint32_t> indices;
  for (AICode::DebugInfoMetadataV1Attr entry : metadata) {
    std::optional<uint32_t> index = addMetadata(entry);
    if (!index)
      return std::nullopt;
    indices.push_back(*index);
  }
  return indices;
}

//===----------------------------------------------------------------------===//
// Locations and operations
//===----------------------------------------------------------------------===//

uint32_t DebugInfoTableBuilder::addLocation(LocationFields fields) {
  auto [found, inserted] = locationIndices_.try_emplace(fields.key, locations_.size());
  if (!inserted)
    return found->second;
  MetadataList metadata;
  for (uint32_t index : fields.key.metadata)
    metadata.push_back(metadata_[index]);
  auto fused = optionalVector(fields.key.fusedWith);
  auto metadataList = optionalVector(metadata);
  const LocationKey &key = fields.key;
  locations_.push_back(CreateDEBUGINFO_FB_DebugInfoLocation(
      builder_, key.startLine, key.startColumn, key.hasSubprogram, key.subprogram, key.inlinedAt,
      fields.endLine, fields.endColumn, fused, metadataList, fields.file));
  return found->second;
}

std::optional<uint32_t>
DebugInfoTableBuilder::addLocation(AICode::DebugInfoLocationV1LocAttr location, unsigned depth) {
  if (depth > kMaxNesting)
    return std::nullopt;
  AICode::DebugInfoSourceLocationV1Attr source = location.getSrc();
  LocationFields fields = rangeOf(source);
  if (std::optional<uint32_t> subprogram = addSubprogram(location.getScope(), source.getStartLine())) {
    fields.key.hasSubprogram = true;
    fields.key.subprogram = *subprogram;
  }
  if (AICode::DebugInfoLocationV1LocAttr site = location.getInlinedAt()) {
    std::optional<uint32_t> index = addLocation(site, depth + 1);
    if (!index)
      return std::nullopt;
    fields.key.inlinedAt = static_cast<int32_t>(*index);
  }
  std::optional<std::vector<uint32_t>> metadata = addMetadataList(location.getMetadata());
  if (!metadata)
    return std::nullopt;
  fields.key.metadata = std::move(*metadata);
  for (AICode::DebugInfoLocationV1LocAttr fused : location.getFusedWith()) {
    std::optional<uint32_t> index = addLocation(fused, depth + 1);
    if (!index)
      return std::nullopt;
    fields.key.fusedWith.push_back(*index);
  }
  return addLocation(std::move(fields));
}

std::optional<uint32_t>
DebugInfoTableBuilder::addLocation(AICode::DebugInfoLocationV1LocAttr location) {
  return addLocation(location, 0);
}

std::optional<uint32_t>
DebugInfoTableBuilder::addMetadataLocation(AICode::DebugInfoMetadataLocationV1LocAttr location) {
  std::optional<std::vector<uint32_t>> metadata = addMetadataList(location.getMetadata());
  if (!metadata)
    return std::nullopt;
  LocationFields fields;
  fields.file = addFile("unknown", "", "");
  fields.key.fileName = "unknown";
  fields.key.metadata = std::move(*metadata);
  return addLocation(std::move(fields));
}

DebugInfoTableBuilder::LocationFields
DebugInfoTableBuilder::rangeOf(AICode::DebugInfoSourceLocationV1Attr source) {
  LocationFields fields;
  fields.file = addFile(source.getFile());
  fields.key.fileName = textBeforeNul(source.getFile().getFilename()).str();
  fields.key.startLine = source.getStartLine();
  fields.key.startColumn = source.getStartColumn();
  fields.endLine = source.getEndLine();
  fields.endColumn = source.getEndColumn();
  return fields;
}

uint32_t DebugInfoTableBuilder::addSourceLocation(AICode::DebugInfoSourceLocationV1Attr source) {
  return addLocation(rangeOf(source));
}

void DebugInfoTableBuilder::addOperation(uint32_t opId, uint32_t locationIndex) {
  if (operationLocations_.try_emplace(opId, locationIndex).second)
    operations_.push_back(CreateDEBUGINFO_FB_DebugInfoOperation(builder_, opId, locationIndex));
}

llvm::ArrayRef<uint8_t> DebugInfoTableBuilder::finish(llvm::StringRef opIdAttribute) {
  auto version = builder_.CreateString(TarselSchemas::debugInfoFormatVersion);
  auto attributeName = builder_.CreateString(opIdAttribute.data(), opIdAttribute.size());
  auto versionTable = CreateDEBUGINFO_FB_DebugInfoVersion(builder_, version, attributeName);
  auto operations = optionalVector(operations_);
  auto files = optionalVector(files_);
  auto compileUnits = optionalVector(compileUnits_);
  auto subprograms = optionalVector(subprograms_);
  auto locations = optionalVector(locations_);
  builder_.Finish(CreateDEBUGINFO_FB_DebugInfoTables(builder_, versionTable, operations, files,
                                                     compileUnits, subprograms, locations));
  return {builder_.GetBufferPointer(), builder_.GetSize()};
}
