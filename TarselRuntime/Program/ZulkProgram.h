#pragma once
// A loaded program file: the read-only mapping of a .zulk file, its checked
// header and FlatBuffer, and range-checked access to its tables and data
// segments. Copies share the mapping.

#include "TarselRuntime/Program/ProgramFileError.h"
#include "TarselRuntime/Arrays/SharedBytes.h"
#include "schemas/program_generated.h"

#include <cstdint>
#include <optional>
#include <string>

namespace TarselRuntime::Zulk {

/// One attribute value of the symbol table: its kind and its table.
struct AttributeRef {
  QUIB_FB::QUIB_FB_Attribute kind = QUIB_FB::QUIB_FB_Attribute::NONE;
  const void *table = nullptr;

  /// The table as T when the kind matches, else null.
  template <class T> const T *as() const {
    return kind == QUIB_FB::QUIB_FB_AttributeTraits<T>::enum_value ? static_cast<const T *>(table)
                                                                    : nullptr;
  }
};

/// The opcode and payload table of one operation.
struct OperationRef {
  QUIB_FB::QUIB_FB_Opcode opcode = QUIB_FB::QUIB_FB_Opcode::NONE;
  const void *table = nullptr;

  /// The payload as T when the opcode matches, else null.
  template <class T> const T *as() const {
    return opcode == QUIB_FB::QUIB_FB_OpcodeTraits<T>::enum_value ? static_cast<const T *>(table)
                                                                   : nullptr;
  }
};

/// The file's bytes and the root table of its FlatBuffer.
struct FlatBufferProgram {
  SharedBytes zulkBytes;
  const QUIB_FB::QUIB_FB_Program *program;
};

/// The program version this interpreter runs.
inline constexpr uint16_t vmVersionMajor = 0;
inline constexpr uint16_t vmVersionMinor = 5;

/// Whether a file of this version can be run; always true when
/// ZULK_SKIP_VERSION_CHECK is set to a non-empty value (read at every call).
bool isProgramVersionCompatible(uint16_t major, uint16_t minor);

/// The program file inside a package directory: main-unspecialized.zulk,
/// then program.zulk, then the first visible entry with extension "zulk";
/// main-unspecialized.zulk when nothing matches.
std::string findProgramFile(const std::string &directory);

struct MappedFile {
  std::byte *start;
  std::byte *end;
  SharedMutableBytes::Deallocator deallocator;
};
/// Maps a whole file read-only. Throws ProgramFileError::system with the
/// failing call's errno.
MappedFile mapFileReadOnly(const std::string &path);

class Program {
public:
  /// Loads a program from a .zulk path or a package directory.
  static Program load(const std::string &path);
  /// Checks and wraps mapped bytes; the deallocator runs when the last
  /// holder of the bytes goes away (also when this throws). The whole
  /// FlatBuffer is verified here, so later reads stay inside the file; the
  /// indices it holds are checked by the lookups below.
  static Program fromBytes(std::byte *start, std::byte *end, std::optional<std::string> zulkURL,
                           std::optional<std::string> packageURL,
                           SharedMutableBytes::Deallocator deallocator);

  const FlatBufferProgram &flatbufferProgram() const { return flatbufferProgram_; }
  const QUIB_FB::QUIB_FB_Program &root() const { return *flatbufferProgram_.program; }
  const QUIB_FB::QUIB_FB_SymbolTable &symbolTable() const { return *root().symbolTable(); }
  int64_t dataSegmentsStartOffset() const { return dataSegmentsStartOffset_; }
  const std::optional<std::string> &zulkURL() const { return zulkURL_; }
  const std::optional<std::string> &packageURL() const { return packageURL_; }

  /// The bytes of a data segment: a view of the mapping, or fresh empty
  /// bytes for a segment of size 0. Bad indexes and ranges throw.
  SharedBytes dataSegment(int64_t index) const;
  std::size_t dataSegmentCount() const;

  // Range-checked table lookups: an index outside its vector throws
  // ProgramFileError::malformed.
  std::size_t symbolCount() const;
  const QUIB_FB::QUIB_FB_Symbol &symbol(uint32_t index) const;
  std::size_t typeCount() const;
  const QUIB_FB::QUIB_FB_Type &type(uint32_t index) const;
  std::size_t attributeCount() const;
  AttributeRef attribute(uint32_t index) const;
  std::size_t functionCount() const;
  const QUIB_FB::QUIB_FB_Function &function(uint32_t index) const;
  std::size_t sourceFileCount() const;
  const QUIB_FB::QUIB_FB_SourceFile &sourceFile(uint32_t index) const;
  std::size_t sourcePositionCount() const;
  const QUIB_FB::QUIB_FB_SourcePosition &sourcePosition(uint32_t index) const;

  // Checked access inside a function. The verifier does not look at union
  // codes, so operation() refuses an unknown or NONE opcode and a missing
  // payload table.
  static std::size_t regionCount(const QUIB_FB::QUIB_FB_Function &function);
  static const QUIB_FB::QUIB_FB_Region &region(const QUIB_FB::QUIB_FB_Function &function,
                                               uint32_t index);
  static std::size_t operationCount(const QUIB_FB::QUIB_FB_Region &region);
  static OperationRef operation(const QUIB_FB::QUIB_FB_Region &region, uint32_t position);

private:
  Program(FlatBufferProgram flatbufferProgram, int64_t dataSegmentsStartOffset,
          std::optional<std::string> zulkURL, std::optional<std::string> packageURL);

  FlatBufferProgram flatbufferProgram_;
  int64_t dataSegmentsStartOffset_;
  std::optional<std::string> zulkURL_;
  std::optional<std::string> packageURL_;
};

} // namespace TarselRuntime::Zulk
