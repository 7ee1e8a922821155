#include "TarselRuntime/Program/DebugInfoReader.h"

#include "schemas/DebugInfoFileHeader.h"

#include <llvm/ADT/SmallString.h>
#include <llvm/Support/FileSystem.h>
#include <llvm/Support/Path.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace TarselRuntime {

using namespace DEBUGINFO_FB;

// ---------------------------------------------------------------------------
// Errors.

DebugInfoReaderError DebugInfoReaderError::failedToCreateReader(std::string path, std::string reason) {
  std::string message = "Failed to create a debug-info reader for " + path + ": " + reason;
  return DebugInfoReaderError(Case::failedToCreateReader, std::move(path), 0, std::move(message));
}

DebugInfoReaderError DebugInfoReaderError::locationNotFound(uint64_t opId) {
  return DebugInfoReaderError(Case::locationNotFound, {}, opId,
                              "No debug-info location for operation " + std::to_string(opId) + ".");
}

DebugInfoReaderError DebugInfoReaderError::invalidReader() {
  return DebugInfoReaderError(Case::invalidReader, {}, 0, "Invalid debug-info reader.");
}

DebugInfoReaderError DebugInfoReaderError::malformedLocation(std::string path, uint32_t locationIndex) {
  std::string message = "Malformed debug-info file " + path + ": location " + std::to_string(locationIndex) +
                        " refers to itself or nests too deeply.";
  return DebugInfoReaderError(Case::malformedLocation, std::move(path), 0, std::move(message));
}

bool isMainProgramDebugInfoIdentifier(std::string_view identifier) noexcept {
  return identifier == "zulk" || identifier == "zulk_op_id";
}

// ---------------------------------------------------------------------------
// Opening.

namespace {

/// The text of a stored string, up to its first zero byte.
std::string_view textOf(const flatbuffers::String *string) {
  if (!string)
    return {};
  const char *data = string->c_str();
  return std::string_view(data, ::strnlen(data, string->size()));
}

SharedBytes mapWholeFile(const std::string &path) {
  Zulk::MappedFile mapped = Zulk::mapFileReadOnly(path);
  return SharedBytes(SharedMutableBytes::make({mapped.start, mapped.end}, std::move(mapped.deallocator)));
}

} // namespace

DebugInfoReader::DebugInfoReader(std::string path) : DebugInfoReader(mapWholeFile(path), path) {}

DebugInfoReader::DebugInfoReader(SharedBytes bytes, std::string path)
    : bytes_(std::move(bytes)), path_(std::move(path)) {
  const auto size = static_cast<std::size_t>(bytes_.count());
  if (size <= minimumRefusedFileSize)
    throw DebugInfoReaderError::failedToCreateReader(path_, "the file of " + std::to_string(size) +
                                                                " bytes is too short.");
  const std::size_t flatBufferSize = size - TarselSchemas::debugInfoFileHeaderSize;
  if (flatBufferSize >= FLATBUFFERS_MAX_BUFFER_SIZE)
    throw DebugInfoReaderError::failedToCreateReader(path_, "the file is too large.");
  const auto *flatBuffer = reinterpret_cast<const uint8_t *>(bytes_.data()) + TarselSchemas::debugInfoFileHeaderSize;
  if (reinterpret_cast<std::uintptr_t>(flatBuffer) % alignof(uint64_t) != 0)
    throw DebugInfoReaderError::failedToCreateReader(path_, "the data is not 8-byte aligned.");

  // Verify every table, vector and string once, so that all later reads stay
  // inside the file. Cross-record indices are checked where they are used.
  flatbuffers::Verifier::Options options;
  options.check_alignment = true;
  flatbuffers::Verifier verifier(flatBuffer, flatBufferSize, options);
  if (!VerifyDEBUGINFO_FB_DebugInfoTablesBuffer(verifier))
    throw DebugInfoReaderError::failedToCreateReader(path_, "the data failed verification.");
  root_ = GetDEBUGINFO_FB_DebugInfoTables(flatBuffer);
  if (!root_->operations())
    throw DebugInfoReaderError::failedToCreateReader(path_, "the operation map is missing.");
}

std::shared_ptr<DebugInfoReader> DebugInfoReader::open(std::string path) {
  return std::make_shared<DebugInfoReader>(std::move(path));
}

std::optional<std::string_view> DebugInfoReader::identifier() const {
  const DEBUGINFO_FB_DebugInfoVersion *version = root_->version();
  if (!version || !version->opIdAttribute())
    return std::nullopt;
  return textOf(version->opIdAttribute());
}

bool DebugInfoReader::isMainProgramDebugInfo() const {
  std::optional<std::string_view> text = identifier();
  return text && isMainProgramDebugInfoIdentifier(*text);
}

std::size_t DebugInfoReader::operationCount() const noexcept { return root_->operations()->size(); }

std::vector<DebugInfoReader::OperationEntry> DebugInfoReader::operationEntries() const {
  std::vector<OperationEntry> entries;
  entries.reserve(root_->operations()->size());
  for (const DEBUGINFO_FB_DebugInfoOperation *entry : *root_->operations())
    entries.push_back({entry->opId(), entry->location()});
  return entries;
}

// ---------------------------------------------------------------------------
// Record lookups.

std::optional<uint32_t> DebugInfoReader::locationIndex(uint32_t opId) const {
  for (const DEBUGINFO_FB_DebugInfoOperation *entry : *root_->operations())
    if (entry->opId() == opId)
      return entry->location();
  return std::nullopt;
}

template <class Record>
const Record *DebugInfoReader::cachedRecord(std::unordered_map<uint32_t, const Record *> &cache,
                                            const flatbuffers::Vector<flatbuffers::Offset<Record>> *records,
                                            uint32_t index) const {
  std::lock_guard lock(cacheMutex_);
  if (auto found = cache.find(index); found != cache.end())
    return found->second;
  if (!records || index >= records->size())
    return nullptr;
  const Record *record = records->Get(index);
  cache.emplace(index, record);
  return record;
}

std::optional<DebugInfoReader::LocationRecord> DebugInfoReader::locationRecord(uint32_t index) const {
  const DEBUGINFO_FB_DebugInfoLocation *table = cachedRecord(caches_.locations, root_->locations(), index);
  if (!table)
    return std::nullopt;
  return LocationRecord{table, index};
}

const DEBUGINFO_FB_DebugInfoFile *DebugInfoReader::fileRecord(uint32_t index) const {
  return cachedRecord(caches_.files, root_->files(), index);
}

const DEBUGINFO_FB_DebugInfoCompileUnit *DebugInfoReader::compileUnitRecord(uint32_t index) const {
  return cachedRecord(caches_.compileUnits, root_->compileUnits(), index);
}

const DEBUGINFO_FB_DebugInfoSubprogram *DebugInfoReader::subprogramRecord(uint32_t index) const {
  return cachedRecord(caches_.subprograms, root_->subprograms(), index);
}

// ---------------------------------------------------------------------------
// Building locations.

namespace {

/// Decodes a metadata value by its union type; unknown types, absent tables
/// and absent strings are unit. Nesting is bounded by the verifier's depth
/// limit and, independently, here.
Metadata::Value decodeValue(DEBUGINFO_FB_DebugInfoMetadataValue type, const void *table, unsigned depth);

template <class Entry> Metadata::Value decodeEntryValue(const Entry &entry, unsigned depth) {
  return decodeValue(entry.value_type(), entry.value(), depth);
}

Metadata::Value decodeValue(DEBUGINFO_FB_DebugInfoMetadataValue type, const void *table, unsigned depth) {
  if (!table || depth >= maximumMetadataNestingDepth)
    return Metadata::Value::unit();
  switch (type) {
  case DEBUGINFO_FB_DebugInfoMetadataValue::DEBUGINFO_FB_DebugInfoIntegerValue:
    return Metadata::Value::integer(static_cast<const DEBUGINFO_FB_DebugInfoIntegerValue *>(table)->value());
  case DEBUGINFO_FB_DebugInfoMetadataValue::DEBUGINFO_FB_DebugInfoStringValue: {
    const flatbuffers::String *text = static_cast<const DEBUGINFO_FB_DebugInfoStringValue *>(table)->value();
    if (!text)
      return Metadata::Value::unit();
    return Metadata::Value::string(std::string(textOf(text)));
  }
  case DEBUGINFO_FB_DebugInfoMetadataValue::DEBUGINFO_FB_DebugInfoDictionaryValue: {
    Metadata::Value::Dictionary entries;
    if (const auto *list = static_cast<const DEBUGINFO_FB_DebugInfoDictionaryValue *>(table)->entries())
      for (const DEBUGINFO_FB_DebugInfoMetadata *entry : *list)
        if (entry->name())
          // A later entry with the same key replaces the earlier one.
          entries.insert_or_assign(std::string(textOf(entry->name())), decodeEntryValue(*entry, depth + 1));
    return Metadata::Value::dictionary(std::move(entries));
  }
  case DEBUGINFO_FB_DebugInfoMetadataValue::DEBUGINFO_FB_DebugInfoArrayValue: {
    Metadata::Value::Array elements;
    if (const auto *list = static_cast<const DEBUGINFO_FB_DebugInfoArrayValue *>(table)->elements()) {
      elements.reserve(list->size());
      for (const DEBUGINFO_FB_DebugInfoArrayElement *element : *list)
        elements.push_back(decodeEntryValue(*element, depth + 1));
    }
    return Metadata::Value::array(std::move(elements));
  }
  default:
    return Metadata::Value::unit();
  }
}

std::vector<Metadata> decodeMetadataList(const DEBUGINFO_FB_DebugInfoLocation &record) {
  std::vector<Metadata> metadata;
  if (const auto *list = record.metadata()) {
    metadata.reserve(list->size());
    for (const DEBUGINFO_FB_DebugInfoMetadata *entry : *list)
      if (entry->name())
        metadata.push_back(Metadata{std::string(textOf(entry->name())), decodeEntryValue(*entry, 0)});
  }
  return metadata;
}

} // namespace

struct DebugInfoReader::Build {
  std::size_t visitedRecords = 0;
};

/// A location and the number of levels nested below it (0 for a leaf).
struct DebugInfoReader::BuiltLocation {
  Location location;
  unsigned height = 0;
};

std::optional<std::string> DebugInfoReader::fileName(const DEBUGINFO_FB_DebugInfoLocation &record) const {
  uint32_t fileIndex = record.file();
  if (fileIndex == 0) {
    // The file comes from the scope.
    if (record.hasSubprogram()) {
      const DEBUGINFO_FB_DebugInfoSubprogram *subprogram = subprogramRecord(record.subprogram());
      if (!subprogram)
        return std::nullopt;
      fileIndex = subprogram->file();
    } else {
      const DEBUGINFO_FB_DebugInfoCompileUnit *unit = compileUnitRecord(record.subprogram());
      if (!unit)
        return std::nullopt;
      fileIndex = unit->file();
    }
  }
  const DEBUGINFO_FB_DebugInfoFile *file = fileRecord(fileIndex);
  if (!file || !file->filename())
    return std::nullopt;
  std::string_view name = textOf(file->filename());
  std::string_view directory = textOf(file->directory());
  if (directory.empty() || llvm::sys::path::is_absolute(name))
    return std::string(name);
  llvm::SmallString<256> path(directory);
  llvm::sys::path::append(path, name);
  return std::string(path.str());
}

DebugInfoReader::BuiltLocation DebugInfoReader::build(const LocationRecord &record, Build &state,
                                                      unsigned recordDepth) const {
  // A record reached again on its own path is a cycle; it always runs into
  // the depth bound. The visit budget bounds records shared many times.
  if (recordDepth >= maximumLocationNestingDepth || ++state.visitedRecords > maximumRecordsPerLocation)
    throw DebugInfoReaderError::malformedLocation(path_, record.index);
  const DEBUGINFO_FB_DebugInfoLocation &table = *record.table;

  const uint32_t line = table.startLine();
  const uint32_t column = table.startColumn();
  const uint32_t endLine = table.endLine();
  const uint32_t endColumn = table.endColumn();
  std::vector<Metadata> metadata = decodeMetadataList(table);

  std::vector<BuiltLocation> fused;
  if (const flatbuffers::Vector<uint32_t> *indices = table.fusedWith())
    for (uint32_t index : *indices)
      if (std::optional<LocationRecord> fusedRecord = locationRecord(index))
        fused.push_back(build(*fusedRecord, state, recordDepth + 1));

  std::optional<BuiltLocation> inlinedAt;
  if (int32_t index = table.inlinedAt(); index >= 0)
    if (std::optional<LocationRecord> callerRecord = locationRecord(static_cast<uint32_t>(index)))
      inlinedAt = build(*callerRecord, state, recordDepth + 1);

  const DEBUGINFO_FB_DebugInfoSubprogram *subprogram =
      table.hasSubprogram() ? subprogramRecord(table.subprogram()) : nullptr;
  const flatbuffers::String *subprogramName = subprogram ? subprogram->name() : nullptr;

  auto checkedHeight = [&](unsigned height) {
    if (height >= maximumLocationNestingDepth)
      throw DebugInfoReaderError::malformedLocation(path_, record.index);
    return height;
  };

  std::optional<std::string> name = fileName(table);
  if (!name || line == 0) {
    if (subprogramName)
      return {Location::named(NamedLocation{std::string(textOf(subprogramName)), std::nullopt}, std::move(metadata)),
              0};
    return {Location::unknown(), 0};
  }

  BuiltLocation current{Location::file(FileLocation{*name, line, column,
                                                    endLine ? std::optional<int64_t>(endLine) : std::nullopt,
                                                    endColumn ? std::optional<int64_t>(endColumn) : std::nullopt}),
                        0};
  if (inlinedAt) {
    unsigned height = checkedHeight(1 + std::max(inlinedAt->height, current.height));
    current = {Location::call(CallSiteLocation{std::move(inlinedAt->location), std::move(current.location)}), height};
  }
  if (!fused.empty()) {
    unsigned height = current.height;
    std::vector<Location> parts;
    parts.reserve(1 + fused.size());
    parts.push_back(std::move(current.location));
    for (BuiltLocation &part : fused) {
      height = std::max(height, part.height);
      parts.push_back(std::move(part.location));
    }
    current = {Location::fused(FusedLocation{std::move(parts)}), checkedHeight(1 + height)};
  }
  if (subprogramName)
    return {Location::named(NamedLocation{std::string(textOf(subprogramName)), std::move(current.location)},
                            std::move(metadata)),
            checkedHeight(1 + current.height)};
  return {current.location.withMetadata(std::move(metadata)), current.height};
}

Location DebugInfoReader::location(const LocationRecord &record) const {
  if (!record.table)
    throw DebugInfoReaderError::invalidReader();
  Build state;
  return build(record, state, 0).location;
}

Location DebugInfoReader::location(uint64_t opId) const {
  if (opId > UINT32_MAX)
    throw DebugInfoReaderError::locationNotFound(opId);
  std::optional<uint32_t> index = locationIndex(static_cast<uint32_t>(opId));
  if (!index)
    throw DebugInfoReaderError::locationNotFound(opId);
  std::optional<LocationRecord> record = locationRecord(*index);
  if (!record)
    throw DebugInfoReaderError::locationNotFound(opId);
  return location(*record);
}

// ---------------------------------------------------------------------------
// Discovery.

namespace {

bool hasDebugInfoExtension(llvm::StringRef path) {
  llvm::StringRef extension = llvm::sys::path::extension(path);
  return extension == ".debuginfo" || extension == ".dbgi" || extension == ".dbginfo";
}

} // namespace

std::vector<std::string> debugInfoFilePaths(const std::string &directory) {
  std::vector<std::string> paths;
  std::error_code error;
  // Symbolic links are neither followed nor counted as regular files, so a
  // link cycle cannot make the walk endless.
  llvm::sys::fs::recursive_directory_iterator entry(directory, error, /*follow_symlinks=*/false);
  for (llvm::sys::fs::recursive_directory_iterator end; !error && entry != end; entry.increment(error)) {
    llvm::StringRef name = llvm::sys::path::filename(entry->path());
    if (name.starts_with(".")) {
      entry.no_push(); // a hidden directory is not entered
      continue;
    }
    llvm::ErrorOr<llvm::sys::fs::basic_file_status> status = entry->status();
    if (!status || status->type() != llvm::sys::fs::file_type::regular_file)
      continue;
    if (hasDebugInfoExtension(name))
      paths.push_back(entry->path());
  }
  std::stable_sort(paths.begin(), paths.end(), [](const std::string &a, const std::string &b) {
    return llvm::sys::path::filename(a) < llvm::sys::path::filename(b);
  });
  return paths;
}

std::vector<std::shared_ptr<DebugInfoReader>>
makeDebugInfoReaders(std::span<const std::optional<std::string>> directories) {
  std::vector<std::shared_ptr<DebugInfoReader>> readers;
  for (const std::optional<std::string> &directory : directories) {
    if (!directory)
      continue;
    for (std::string &path : debugInfoFilePaths(*directory)) {
      try {
        readers.push_back(DebugInfoReader::open(std::move(path)));
      } catch (const std::exception &) {
        // A file that cannot be read gives no reader; the others still do.
      }
    }
  }
  return readers;
}

std::vector<std::shared_ptr<DebugInfoReader>> makeDebugInfoReaders(std::span<const Zulk::Program> programs) {
  std::vector<std::optional<std::string>> directories;
  directories.reserve(programs.size());
  for (const Zulk::Program &program : programs)
    directories.push_back(program.packageURL());
  return makeDebugInfoReaders(std::span<const std::optional<std::string>>(directories));
}

} // namespace TarselRuntime
