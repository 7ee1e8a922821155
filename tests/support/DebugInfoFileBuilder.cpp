#include "tests/support/DebugInfoFileBuilder.h"

#include "schemas/DebugInfoFileHeader.h"

#include <stdexcept>

namespace TarselTestSupport {

using namespace DEBUGINFO_FB;

DebugInfoFileBuilder::DebugInfoFileBuilder(std::string_view opIdAttribute,
                                           std::string_view version)
    : fbb_(1024), opIdAttribute_(opIdAttribute), version_(version) {
  fbb_.ForceDefaults(false);
  fbb_.DedupVtables(true);
}

void DebugInfoFileBuilder::requireBuilding() const {
  if (built_)
    throw std::logic_error("DebugInfoFileBuilder: used after build()");
}

flatbuffers::Offset<flatbuffers::String>
DebugInfoFileBuilder::optionalString(std::string_view text) {
  if (text.empty())
    return 0;
  return fbb_.CreateString(text.data(), text.size());
}

std::uint32_t DebugInfoFileBuilder::addFile(std::string_view filename,
                                            std::string_view directory,
                                            std::string_view sha256Sum) {
  requireBuilding();
  auto name = fbb_.CreateString(filename.data(), filename.size());
  auto dir = optionalString(directory);
  auto sha = optionalString(sha256Sum);
  files_.push_back(CreateDEBUGINFO_FB_DebugInfoFile(fbb_, name, dir, sha));
  return static_cast<std::uint32_t>(files_.size() - 1);
}

std::uint32_t DebugInfoFileBuilder::addCompileUnit(const CompileUnitSpec &spec) {
  requireBuilding();
  auto language = optionalString(spec.sourceLanguage);
  auto producer = optionalString(spec.producer);
  auto flags = optionalString(spec.flags);
  flatbuffers::Offset<flatbuffers::Vector<std::uint32_t>> allFiles;
  if (!spec.allFiles.empty())
    allFiles = fbb_.CreateVector(spec.allFiles);
  compileUnits_.push_back(CreateDEBUGINFO_FB_DebugInfoCompileUnit(
      fbb_, language, spec.file, producer, spec.optimized, flags, allFiles));
  return static_cast<std::uint32_t>(compileUnits_.size() - 1);
}

std::uint32_t DebugInfoFileBuilder::addSubprogram(const SubprogramSpec &spec) {
  requireBuilding();
  auto name = fbb_.CreateString(spec.name);
  auto linkageName = optionalString(spec.linkageName);
  subprograms_.push_back(CreateDEBUGINFO_FB_DebugInfoSubprogram(
      fbb_, spec.compileUnit, spec.file, name, linkageName, spec.line));
  return static_cast<std::uint32_t>(subprograms_.size() - 1);
}

std::uint32_t DebugInfoFileBuilder::addLocation(const DebugLocationSpec &spec) {
  requireBuilding();
  flatbuffers::Offset<flatbuffers::Vector<std::uint32_t>> fusedWith;
  if (!spec.fusedWith.empty())
    fusedWith = fbb_.CreateVector(spec.fusedWith);
  flatbuffers::Offset<flatbuffers::Vector<MetadataRef>> metadata;
  if (!spec.metadata.empty())
    metadata = fbb_.CreateVector(spec.metadata);
  locations_.push_back(CreateDEBUGINFO_FB_DebugInfoLocation(
      fbb_, spec.startLine, spec.startColumn, spec.subprogram.has_value(),
      spec.subprogram.value_or(0), spec.inlinedAt, spec.endLine, spec.endColumn, fusedWith,
      metadata, spec.file));
  return static_cast<std::uint32_t>(locations_.size() - 1);
}

void DebugInfoFileBuilder::addOperation(std::uint32_t opId, std::uint32_t location) {
  requireBuilding();
  operations_.push_back(CreateDEBUGINFO_FB_DebugInfoOperation(fbb_, opId, location));
}

MetadataValue DebugInfoFileBuilder::integerValue(std::uint64_t value) {
  requireBuilding();
  return {MetadataValueType::DEBUGINFO_FB_DebugInfoIntegerValue,
          CreateDEBUGINFO_FB_DebugInfoIntegerValue(fbb_, value).Union()};
}

MetadataValue DebugInfoFileBuilder::stringValue(std::string_view value) {
  requireBuilding();
  auto text = optionalString(value);
  return {MetadataValueType::DEBUGINFO_FB_DebugInfoStringValue,
          CreateDEBUGINFO_FB_DebugInfoStringValue(fbb_, text).Union()};
}

MetadataValue DebugInfoFileBuilder::unsupportedValue() {
  requireBuilding();
  return {MetadataValueType::DEBUGINFO_FB_DebugInfoUnsupportedValue,
          CreateDEBUGINFO_FB_DebugInfoUnsupportedValue(fbb_).Union()};
}

MetadataValue DebugInfoFileBuilder::dictionaryValue(const std::vector<MetadataRef> &entries) {
  requireBuilding();
  flatbuffers::Offset<flatbuffers::Vector<MetadataRef>> vector;
  if (!entries.empty())
    vector = fbb_.CreateVector(entries);
  return {MetadataValueType::DEBUGINFO_FB_DebugInfoDictionaryValue,
          CreateDEBUGINFO_FB_DebugInfoDictionaryValue(fbb_, vector).Union()};
}

MetadataValue DebugInfoFileBuilder::arrayValue(const std::vector<MetadataValue> &elements) {
  requireBuilding();
  std::vector<flatbuffers::Offset<DEBUGINFO_FB_DebugInfoArrayElement>> tables;
  for (const MetadataValue &element : elements)
    tables.push_back(
        CreateDEBUGINFO_FB_DebugInfoArrayElement(fbb_, element.type, element.table));
  flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<DEBUGINFO_FB_DebugInfoArrayElement>>>
      vector;
  if (!tables.empty())
    vector = fbb_.CreateVector(tables);
  return {MetadataValueType::DEBUGINFO_FB_DebugInfoArrayValue,
          CreateDEBUGINFO_FB_DebugInfoArrayValue(fbb_, vector).Union()};
}

MetadataRef DebugInfoFileBuilder::metadata(std::string_view name, MetadataValue value) {
  requireBuilding();
  auto nameOffset = fbb_.CreateString(name.data(), name.size());
  return CreateDEBUGINFO_FB_DebugInfoMetadata(fbb_, nameOffset, value.type, value.table);
}

BuiltFile DebugInfoFileBuilder::build() {
  requireBuilding();
  auto versionTable = CreateDEBUGINFO_FB_DebugInfoVersion(
      fbb_, fbb_.CreateString(version_), fbb_.CreateString(opIdAttribute_));
  auto vectorOrNone = [this](const auto &tables) {
    using Offset = decltype(fbb_.CreateVector(tables));
    return tables.empty() ? Offset() : fbb_.CreateVector(tables);
  };
  auto operations = vectorOrNone(operations_);
  auto files = vectorOrNone(files_);
  auto compileUnits = vectorOrNone(compileUnits_);
  auto subprograms = vectorOrNone(subprograms_);
  auto locations = vectorOrNone(locations_);
  auto root = CreateDEBUGINFO_FB_DebugInfoTables(fbb_, versionTable, operations, files,
                                                 compileUnits, subprograms, locations);
  fbb_.Finish(root);
  built_ = true;

  BuiltFile file;
  file.flatBufferOffset = TarselSchemas::debugInfoFileHeaderSize;
  file.flatBufferSize = fbb_.GetSize();
  auto header = TarselSchemas::encodeDebugInfoFileHeader(
      TarselSchemas::DebugInfoFileHeader::forFlatBufferSize(file.flatBufferSize));
  file.bytes.reserve(header.size() + file.flatBufferSize);
  file.bytes.insert(file.bytes.end(), header.begin(), header.end());
  file.bytes.insert(file.bytes.end(), fbb_.GetBufferPointer(),
                    fbb_.GetBufferPointer() + file.flatBufferSize);
  return file;
}

bool verifyDebugInfoFlatBuffer(const BuiltFile &file) {
  std::span<const std::uint8_t> buffer = file.flatBuffer();
  flatbuffers::Verifier verifier(buffer.data(), buffer.size());
  return VerifyDEBUGINFO_FB_DebugInfoTablesBuffer(verifier);
}

const DEBUGINFO_FB_DebugInfoTables *debugInfoRoot(const BuiltFile &file) {
  return GetDEBUGINFO_FB_DebugInfoTables(file.flatBuffer().data());
}

} // namespace TarselTestSupport
