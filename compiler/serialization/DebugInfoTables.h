//===- DebugInfoTables.h - the tables of one debug-info file ----*- C++ -*-===//
//
// Builds the tables of a debug-info file from versioned (`aicode`) debug
// information: files, compile units, subprograms, metadata entries and
// locations, each built once and referred to by index, operations mapping
// op ids to locations. One builder serves one file.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_SERIALIZATION_DEBUGINFOTABLES_H
#define TARSEL_COMPILER_SERIALIZATION_DEBUGINFOTABLES_H

#include "compiler/dialects/aicode/AICodeDialect.h"
#include "compiler/serialization/MetadataValue.h"

#include "schemas/debuginfo_generated.h"

#include "llvm/ADT/StringRef.h"

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace mlir::tarsel {

class DebugInfoTableBuilder {
public:
  /// How deeply locations (through `inlinedAt` and `fusedWith`) and
  /// metadata values may nest; deeper debug information is refused instead
  /// of exhausting the stack.
  static constexpr unsigned kMaxNesting = 512;

  /// Starts the tables with the file named "unknown" (empty directory and
  /// digest) at index 0: readers take file index 0 as "the file of the
  /// scope", so no source file may have it.
  DebugInfoTableBuilder();

  /// Adds a location and what it refers to; returns its index, or none when
  /// it nests deeper than kMaxNesting.
  std::optional<uint32_t> addLocation(AICode::DebugInfoLocationV1LocAttr location);
  /// Adds a location that carries only metadata, in the file "unknown".
  std::optional<uint32_t> addMetadataLocation(AICode::DebugInfoMetadataLocationV1LocAttr location);
  /// Adds a bare source range: no scope, inlining site, metadata or fusion.
  uint32_t addSourceLocation(AICode::DebugInfoSourceLocationV1Attr source);

  /// Maps `opId` to the location at `locationIndex` unless an earlier
  /// operation took the id.
  void addOperation(uint32_t opId, uint32_t locationIndex);

  /// Finishes the FlatBuffer (no file identifier, no size prefix) with the
  /// version table naming `opIdAttribute`; returns its bytes, valid as long
  /// as the builder.
  llvm::ArrayRef<uint8_t> finish(llvm::StringRef opIdAttribute);

private:
  using MetadataOffset = flatbuffers::Offset<DEBUGINFO_FB::DEBUGINFO_FB_DebugInfoMetadata>;
  using MetadataList = std::vector<MetadataOffset>;
  struct EncodedValue {
    DEBUGINFO_FB::DEBUGINFO_FB_DebugInfoMetadataValue type;
    flatbuffers::Offset<void> table;
  };
  /// What makes two locations one entry. The end position stays out: two
  /// ranges from one start share the first one's end.
  struct LocationKey {
    std::string fileName;
    uint32_t startLine = 0;
    uint32_t startColumn = 0;
    bool hasSubprogram = false;
    uint32_t subprogram = 0;
    int32_t inlinedAt = -1;
    std::vector<uint32_t> metadata;
    std::vector<uint32_t> fusedWith;

    friend std::strong_ordering operator<=>(const LocationKey &, const LocationKey &) = default;
  };
  struct LocationFields {
    LocationKey key;
    uint32_t file = 0;
    uint32_t endLine = 0;
    uint32_t endColumn = 0;
  };

  /// The fields of a bare source range, its file added.
  LocationFields rangeOf(AICode::DebugInfoSourceLocationV1Attr source);
  uint32_t addFile(AICode::DebugInfoFileV1Attr file);
  uint32_t addFile(llvm::StringRef name, llvm::StringRef directory, llvm::StringRef digest);
  std::optional<uint32_t> addSubprogram(Attribute scope, uint32_t line);
  uint32_t addCompileUnit(Attribute unit);
  std::optional<uint32_t> addMetadata(AICode::DebugInfoMetadataV1Attr metadata);
  std::optional<std::vector<uint32_t>> addMetadataList(
      llvm::ArrayRef<AICode::DebugInfoMetadataV1Attr> metadata);
  std::optional<uint32_t> addLocation(AICode::DebugInfoLocationV1LocAttr location, unsigned depth);
  uint32_t addLocation(LocationFields fields);

  /// A text that identifies a metadata value by its stored content, so
  /// that values with equal texts are stored alike (unsupported values have
  /// no content and are all equal); none when it nests too deeply.
  std::optional<std::string> keyOf(Attribute value, unsigned depth) const;
  EncodedValue encode(Attribute value, unsigned depth);
  flatbuffers::Offset<flatbuffers::String> optionalString(llvm::StringRef text);
  template <typename T>
  flatbuffers::Offset<flatbuffers::Vector<T>> optionalVector(const std::vector<T> &values);

  flatbuffers::FlatBufferBuilder builder_{1024};
  std::vector<flatbuffers::Offset<DEBUGINFO_FB::DEBUGINFO_FB_DebugInfoOperation>> operations_;
  std::vector<flatbuffers::Offset<DEBUGINFO_FB::DEBUGINFO_FB_DebugInfoFile>> files_;
  std::vector<flatbuffers::Offset<DEBUGINFO_FB::DEBUGINFO_FB_DebugInfoCompileUnit>> compileUnits_;
  std::vector<flatbuffers::Offset<DEBUGINFO_FB::DEBUGINFO_FB_DebugInfoSubprogram>> subprograms_;
  std::vector<flatbuffers::Offset<DEBUGINFO_FB::DEBUGINFO_FB_DebugInfoLocation>> locations_;
  MetadataList metadata_;

  std::unordered_map<std::string, uint32_t> fileIndices_;
  std::unordered_map<std::string, uint32_t> compileUnitIndices_;
  std::unordered_map<std::string, uint32_t> subprogramIndices_;
  std::map<std::pair<std::string, std::string>, uint32_t> metadataIndices_;
  std::map<LocationKey, uint32_t> locationIndices_;
  std::unordered_map<uint32_t, uint32_t> operationLocations_;
};

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_SERIALIZATION_DEBUGINFOTABLES_H
