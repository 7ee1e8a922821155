#pragma once
// Reads a debug-info file (the 64-byte header and FlatBuffer the compiler
// writes beside a program file) and answers the source Location of a
// program operation identifier.
//
// The file is memory-mapped read-only for the reader's lifetime and its
// FlatBuffer verified once when the reader opens; records are read in place.
// Record accessors found by index are cached under the reader's own mutex,
// so one reader may be shared by several threads. Locations are built afresh
// on every request, with bounded nesting: records that refer to each other
// in a cycle, or nest deeper than a Location may, are refused.

#include "TarselRuntime/Arrays/SharedBytes.h"
#include "TarselRuntime/Program/Location.h"
#include "TarselRuntime/Program/ZulkProgram.h"

#include "schemas/debuginfo_generated.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace TarselRuntime {

class DebugInfoReaderError : public std::exception {
public:
  enum class Case : uint8_t {
    /// The file is too short, fails verification or has no operation map.
    failedToCreateReader,
    /// No location is known for the operation identifier.
    locationNotFound,
    invalidReader,
    /// A location record refers to itself, directly or through others, or
    /// nests deeper than a Location may.
    malformedLocation,
  };

  static DebugInfoReaderError failedToCreateReader(std::string path, std::string reason);
  static DebugInfoReaderError locationNotFound(uint64_t opId);
  static DebugInfoReaderError invalidReader();
  static DebugInfoReaderError malformedLocation(std::string path, uint32_t locationIndex);

  Case errorCase() const noexcept { return case_; }
  /// The file of failedToCreateReader and malformedLocation; empty otherwise.
  const std::string &path() const noexcept { return path_; }
  /// The identifier of locationNotFound; 0 otherwise.
  uint64_t opId() const noexcept { return opId_; }
  const char *what() const noexcept override { return message_.c_str(); }

private:
  DebugInfoReaderError(Case errorCase, std::string path, uint64_t opId, std::string message)
      : case_(errorCase), path_(std::move(path)), opId_(opId), message_(std::move(message)) {}

  Case case_;
  std::string path_;
  uint64_t opId_;
  std::string message_;
};

/// Whether a debug-info file's identifier text names the main program's own
/// debug information: "zulk", or "zulk_op_id" as the compiler writes it.
bool isMainProgramDebugInfoIdentifier(std::string_view identifier) noexcept;

class DebugInfoReader {
public:
  /// A location record of the file, read in place.
  struct LocationRecord {
    const DEBUGINFO_FB::DEBUGINFO_FB_DebugInfoLocation *table = nullptr;
    uint32_t index = 0;
  };

  /// Files of this many bytes or fewer are refused: the root offset alone
  /// takes the four bytes after the 64-byte header.
  static constexpr std::size_t minimumRefusedFileSize = 68;
  /// Most location records one build may visit; bounds the work of records
  /// that share sub-locations many times over.
  static constexpr std::size_t maximumRecordsPerLocation = 1u << 16;

  /// Maps and verifies the file. Failures of the system calls throw
  /// ProgramFileError::system; a short, malformed or map-less file throws
  /// DebugInfoReaderError::failedToCreateReader with the path.
  explicit DebugInfoReader(std::string path);
  /// The same for bytes already in memory (kept alive by `bytes`); `path`
  /// names them in errors.
  DebugInfoReader(SharedBytes bytes, std::string path);

  static std::shared_ptr<DebugInfoReader> open(std::string path);

  DebugInfoReader(const DebugInfoReader &) = delete;
  DebugInfoReader &operator=(const DebugInfoReader &) = delete;

  const std::string &path() const noexcept { return path_; }

  /// The identifier text of the file ("zulk_op_id" or "zulk" for the main
  /// program, a delegate's identifier otherwise); none when absent.
  std::optional<std::string_view> identifier() const;
  /// Whether identifier() names the main program's debug information.
  bool isMainProgramDebugInfo() const;
  /// Number of entries of the operation map.
  std::size_t operationCount() const noexcept;
  /// One entry of the operation map.
  struct OperationEntry {
    uint32_t opId;
    uint32_t locationIndex;
  };
  /// Every entry of the operation map, in stored order (duplicates kept).
  std::vector<OperationEntry> operationEntries() const;

  /// The location of operation `opId`. Throws locationNotFound when the
  /// identifier is wider than 32 bits, absent from the operation map or
  /// mapped to a missing record, malformedLocation when its records nest
  /// without bound.
  Location location(uint64_t opId) const;

  /// The location index of the first operation-map entry for `opId`.
  std::optional<uint32_t> locationIndex(uint32_t opId) const;
  /// The location record at `index`, through the cache; none when out of
  /// range.
  std::optional<LocationRecord> locationRecord(uint32_t index) const;
  /// Builds the Location of a record. Throws malformedLocation.
  Location location(const LocationRecord &record) const;

  // The names the operation-location lookup uses.
  std::optional<uint32_t> findTableEntry(uint32_t opId) const { return locationIndex(opId); }
  std::optional<LocationRecord> cachedEntry(uint32_t index) const { return locationRecord(index); }

private:
  struct Build;
  struct BuiltLocation;

  template <class Record>
  const Record *cachedRecord(std::unordered_map<uint32_t, const Record *> &cache,
                             const flatbuffers::Vector<flatbuffers::Offset<Record>> *records, uint32_t index) const;
  const DEBUGINFO_FB::DEBUGINFO_FB_DebugInfoFile *fileRecord(uint32_t index) const;
  const DEBUGINFO_FB::DEBUGINFO_FB_DebugInfoCompileUnit *compileUnitRecord(uint32_t index) const;
  const DEBUGINFO_FB::DEBUGINFO_FB_DebugInfoSubprogram *subprogramRecord(uint32_t index) const;

  BuiltLocation build(const LocationRecord &record, Build &state, unsigned recordDepth) const;
  std::optional<std::string> fileName(const DEBUGINFO_FB::DEBUGINFO_FB_DebugInfoLocation &record) const;

  SharedBytes bytes_;
  std::string path_;
  const DEBUGINFO_FB::DEBUGINFO_FB_DebugInfoTables *root_ = nullptr;

  struct Caches {
    std::unordered_map<uint32_t, const DEBUGINFO_FB::DEBUGINFO_FB_DebugInfoLocation *> locations;
    std::unordered_map<uint32_t, const DEBUGINFO_FB::DEBUGINFO_FB_DebugInfoFile *> files;
    std::unordered_map<uint32_t, const DEBUGINFO_FB::DEBUGINFO_FB_DebugInfoCompileUnit *> compileUnits;
    std::unordered_map<uint32_t, const DEBUGINFO_FB::DEBUGINFO_FB_DebugInfoSubprogram *> subprograms;
  };
  mutable std::mutex cacheMutex_;
  mutable Caches caches_;
};

/// Every regular, non-hidden file below `directory` (hidden directories are
/// not entered, symbolic links are not followed) whose extension is exactly
/// "debuginfo", "dbgi" or "dbginfo", sorted by file name. A directory that
/// cannot be listed gives an empty list; unreadable entries are skipped.
std::vector<std::string> debugInfoFilePaths(const std::string &directory);

/// One reader per debug-info file of each program's directory, in program
/// order and then file order. Programs without a directory are passed over;
/// files that cannot be opened are skipped.
std::vector<std::shared_ptr<DebugInfoReader>> makeDebugInfoReaders(std::span<const Zulk::Program> programs);
/// The same for a list of directories.
std::vector<std::shared_ptr<DebugInfoReader>>
makeDebugInfoReaders(std::span<const std::optional<std::string>> directories);

} // namespace TarselRuntime
