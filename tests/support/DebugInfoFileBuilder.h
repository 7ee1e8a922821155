#pragma once
// Builds debug-info files in memory for tests: the 64-byte header and the
// FlatBuffer written through the generated builder.
//
// Files, compile units, subprograms and locations are written as they are
// added and referred to by the returned index; metadata values are built
// bottom-up and referred to by table offset, so one metadata table can be
// shared by several locations. Optional strings and empty vectors are left
// out, as the compiler leaves them out; the "always present" strings are
// always written.
//
//   DebugInfoFileBuilder b;
//   uint32_t file = b.addFile("model.py", "/src");
//   uint32_t loc = b.addLocation({.file = file, .startLine = 3, .startColumn = 7});
//   b.addOperation(/*opId=*/12, loc);
//   BuiltFile bytes = b.build();

#include "tests/support/BuiltFile.h"

#include "schemas/debuginfo_generated.h"

#include <flatbuffers/flatbuffers.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TarselTestSupport {

using MetadataValueType = DEBUGINFO_FB::DEBUGINFO_FB_DebugInfoMetadataValue;
using MetadataRef = flatbuffers::Offset<DEBUGINFO_FB::DEBUGINFO_FB_DebugInfoMetadata>;

/// A metadata value: its union type code and table.
struct MetadataValue {
  MetadataValueType type = MetadataValueType::NONE;
  flatbuffers::Offset<void> table{};
};

struct CompileUnitSpec {
  std::string sourceLanguage{};
  std::uint32_t file = 0;
  std::string producer{};
  bool optimized = false;
  std::string flags{};
  std::vector<std::uint32_t> allFiles{};
};

struct SubprogramSpec {
  std::uint32_t compileUnit = 0;
  std::uint32_t file = 0;
  std::string name{};
  std::string linkageName{};
  std::uint32_t line = 0;
};

struct DebugLocationSpec {
  std::uint32_t file = 0;
  std::uint32_t startLine = 0;
  std::uint32_t startColumn = 0;
  std::uint32_t endLine = 0;   // 0: no end line
  std::uint32_t endColumn = 0; // 0: no end column
  std::optional<std::uint32_t> subprogram{};
  std::int32_t inlinedAt = -1; // -1: not inlined
  std::vector<std::uint32_t> fusedWith{};
  std::vector<MetadataRef> metadata{};
};

class DebugInfoFileBuilder {
public:
  explicit DebugInfoFileBuilder(std::string_view opIdAttribute = "zulk_op_id",
                                std::string_view version = "QUIB-1.0");

  flatbuffers::FlatBufferBuilder &flatBufferBuilder() { return fbb_; }

  std::uint32_t addFile(std::string_view filename, std::string_view directory = {},
                        std::string_view sha256Sum = {});
  std::uint32_t addCompileUnit(const CompileUnitSpec &spec);
  std::uint32_t addSubprogram(const SubprogramSpec &spec);
  std::uint32_t addLocation(const DebugLocationSpec &spec);
  /// Maps `opId` to location index `location` (duplicates are written as
  /// given).
  void addOperation(std::uint32_t opId, std::uint32_t location);

  // Metadata values, innermost first.
  MetadataValue integerValue(std::uint64_t value);
  MetadataValue stringValue(std::string_view value);
  MetadataValue unsupportedValue();
  /// Entries are written in the given order (sorted by name in a
  /// well-formed file).
  MetadataValue dictionaryValue(const std::vector<MetadataRef> &entries);
  MetadataValue arrayValue(const std::vector<MetadataValue> &elements);
  /// A named metadata entry; usable in locations and dictionaries.
  MetadataRef metadata(std::string_view name, MetadataValue value);

  /// Finishes the FlatBuffer behind the 64-byte header. The builder cannot
  /// be used afterwards.
  BuiltFile build();

private:
  flatbuffers::Offset<flatbuffers::String> optionalString(std::string_view text);
  void requireBuilding() const;

  flatbuffers::FlatBufferBuilder fbb_;
  bool built_ = false;
  std::string opIdAttribute_;
  std::string version_;
  std::vector<flatbuffers::Offset<DEBUGINFO_FB::DEBUGINFO_FB_DebugInfoOperation>> operations_;
  std::vector<flatbuffers::Offset<DEBUGINFO_FB::DEBUGINFO_FB_DebugInfoFile>> files_;
  std::vector<flatbuffers::Offset<DEBUGINFO_FB::DEBUGINFO_FB_DebugInfoCompileUnit>> compileUnits_;
  std::vector<flatbuffers::Offset<DEBUGINFO_FB::DEBUGINFO_FB_DebugInfoSubprogram>> subprograms_;
  std::vector<flatbuffers::Offset<DEBUGINFO_FB::DEBUGINFO_FB_DebugInfoLocation>> locations_;
};

/// Runs the FlatBuffers verifier over the debug-info file's FlatBuffer.
bool verifyDebugInfoFlatBuffer(const BuiltFile &file);
/// The root table of a built debug-info file (not verified).
const DEBUGINFO_FB::DEBUGINFO_FB_DebugInfoTables *debugInfoRoot(const BuiltFile &file);

} // namespace TarselTestSupport
