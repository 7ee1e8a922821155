#include "TarselRuntime/Program/ZulkProgram.h"

#include "TarselRuntime/Program/ProgramValidation.h"

#include "TarselRuntime/Support/TarselError.h"
#include "schemas/ProgramFileHeader.h"

#include <flatbuffers/flatbuffers.h>
#include <llvm/ADT/SmallString.h>
#include <llvm/ADT/StringRef.h>
#include <llvm/Support/FileSystem.h>
#include <llvm/Support/Path.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <span>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TarselRuntime::Zulk {

namespace {

using namespace QUIB_FB;

constexpr const char *skipVersionCheckVariable = "ZULK_SKIP_VERSION_CHECK";
constexpr const char *mainProgramFileName = "main-unspecialized.zulk";
constexpr const char *fallbackProgramFileName = "program.zulk";

/// Size of the header words read at load: magic, version and the two
/// FlatBuffer positions.
constexpr std::size_t headerWordsSize = TarselSchemas::ProgramFileHeader::flatBufferEndOffset + 8;

/// Alignment of the widest scalar in the FlatBuffer. The verifier checks
/// alignment relative to the region's start, so the region itself must start
/// at such an address for the in-place reads to be aligned.
constexpr std::uintptr_t flatBufferAlignment = 8;

// Limits of the FlatBuffers verifier run over the whole region at load.
constexpr flatbuffers::uoffset_t verifierMaxDepth = 64;
constexpr flatbuffers::uoffset_t verifierMaxTables = 1000000;

[[noreturn]] void refuse(std::string text) {
  throw ProgramFileError::malformed(std::move(text));
}

[[noreturn]] void refuseIndex(const char *what, uint64_t index, std::size_t count) {
  refuse("Corrupted program file: " + std::string(what) + " index " + std::to_string(index) +
         " is out of range (" + std::to_string(count) + " entries).");
}

[[noreturn]] void throwSystem(int errorNumber, const std::string &action,
                              const std::string &path) {
  throw ProgramFileError::system(errorNumber,
                                 "Cannot " + action + " program file '" + path + "': " +
                                     std::generic_category().message(errorNumber) + ".");
}

template <class V> std::size_t sizeOf(const V *vector) { return vector ? vector->size() : 0; }

/// Element `index` of a verified vector of tables, or a refusal naming it.
template <class T>
const T &checkedElement(const flatbuffers::Vector<flatbuffers::Offset<T>> *vector,
                        uint64_t index, const char *what) {
  std::size_t count = sizeOf(vector);
  if (index >= count)
    refuseIndex(what, index, count);
  const T *element = vector->Get(static_cast<flatbuffers::uoffset_t>(index));
  if (!element)
    refuse("Corrupted program file: " + std::string(what) + " " + std::to_string(index) +
           " has no table.");
  return *element;
}

uint64_t loadHeaderWord64(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return TarselSchemas::detail::loadLittleEndian<std::uint64_t>(bytes, offset);
}
uint16_t loadHeaderWord16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return TarselSchemas::detail::loadLittleEndian<std::uint16_t>(bytes, offset);
}

/// `path` without trailing separators (a lone "/" stays).
std::string withoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

/// Whether the last component of `path` has the extension "zulk", compared
/// case-sensitively.
bool hasProgramFileExtension(llvm::StringRef path) {
  llvm::StringRef extension = llvm::sys::path::extension(path);
  return extension.consume_front(".") && extension == TarselSchemas::programFileExtension;
}

std::string childPath(const std::string &directory, const char *name) {
  llvm::SmallString<256> path(directory);
  llvm::sys::path::append(path, name);
  return std::string(path.str());
}

/// Fresh empty bytes of their own, independent of any mapping.
SharedBytes emptyHeapBytes() {
  auto *start = static_cast<std::byte *>(std::malloc(0));
  return SharedBytes(SharedMutableBytes::make({start, start}, SharedMutableBytes::freeHeapBlock));
}

} // namespace

bool isProgramVersionCompatible(uint16_t major, uint16_t minor) {
  // Read at every call so that a process can change it between loads.
  const char *skip = std::getenv(skipVersionCheckVariable);
  if (skip && *skip)
    return true;
  return major == vmVersionMajor && minor <= vmVersionMinor;
}

std::string findProgramFile(const std::string &directory) {
  for (const char *name : {mainProgramFileName, fallbackProgramFileName}) {
    std::string candidate = childPath(directory, name);
    if (llvm::sys::fs::exists(candidate))
      return candidate;
  }
  // The first visible entry with the program extension, in listing order. A
  // listing that fails (no such directory, no permission) is not an error
  // here: the fallback below then fails to open with the real reason.
  std::error_code error;
  for (llvm::sys::fs::directory_iterator entry(directory, error), end; !error && entry != end;
       entry.increment(error)) {
    llvm::StringRef name = llvm::sys::path::filename(entry->path());
    if (name.starts_with("."))
      continue;
    if (hasProgramFileExtension(name))
      return entry->path();
  }
  return childPath(directory, mainProgramFileName);
}

MappedFile mapFileReadOnly(const std::string &path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throwSystem(errno, "open", path);

  struct stat status;
  if (::fstat(fd, &status) != 0) {
    int errorNumber = errno;
    ::close(fd);
    throwSystem(errorNumber, "inspect", path);
  }
  // Opening a directory read-only succeeds; say so instead of the mapping's
  // less telling "No such device".
  if (S_ISDIR(status.st_mode)) {
    ::close(fd);
    throwSystem(EISDIR, "map", path);
  }
  if (status.st_size < 0 ||
      static_cast<uint64_t>(status.st_size) > std::numeric_limits<std::size_t>::max()) {
    ::close(fd);
    throwSystem(EFBIG, "map", path);
  }
  auto length = static_cast<std::size_t>(status.st_size);

  // An empty file is refused here by the system (EINVAL), before any header
  // check.
  void *address = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
  if (address == MAP_FAILED) {
    int errorNumber = errno;
    ::close(fd);
    throwSystem(errorNumber, "map", path);
  }
  // The mapping stays valid without the descriptor.
  ::close(fd);

  auto *start = static_cast<std::byte *>(address);
  return MappedFile{start, start + length, [](SharedMutableBytes::Buffer buffer) {
                      if (buffer.start)
                        ::munmap(buffer.start, static_cast<std::size_t>(buffer.end - buffer.start));
                    }};
}

Program Program::load(const std::string &path) {
  std::string location = withoutTrailingSeparators(path);
  std::string zulkPath;
  std::string packagePath;
  if (hasProgramFileExtension(llvm::sys::path::filename(location))) {
    zulkPath = location;
    packagePath = std::string(llvm::sys::path::parent_path(location));
    if (packagePath.empty())
      packagePath = ".";
  } else {
    zulkPath = findProgramFile(location);
    packagePath = location;
  }
  MappedFile mapped = mapFileReadOnly(zulkPath);
  return fromBytes(mapped.start, mapped.end, zulkPath, packagePath, std::move(mapped.deallocator));
}

Program Program::fromBytes(std::byte *start, std::byte *end, std::optional<std::string> zulkURL,
                           std::optional<std::string> packageURL,
                           SharedMutableBytes::Deallocator deallocator) {
  // The backing owns the bytes from here on, so every refusal below releases
  // them.
  auto backing = SharedMutableBytes::make({start, end}, std::move(deallocator));
  if ((start == nullptr) != (end == nullptr) || end < start)
    throw TarselError::invalidValue("Program bytes must be a valid address range.");
  SharedBytes zulkBytes(std::move(backing));
  std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t *>(start),
                                     static_cast<std::size_t>(zulkBytes.count()));

  // Magic.
  const auto &magic = TarselSchemas::programFileMagic;
  if (file.size() < magic.size() || !std::equal(magic.begin(), magic.end(), file.begin()))
    refuse("ZULK header missing.");
  if (file.size() < headerWordsSize)
    refuse("Corrupted program file: the header needs " + std::to_string(headerWordsSize) +
           " bytes, the file has " + std::to_string(file.size()) + ".");

  // Version.
  uint16_t major = loadHeaderWord16(file, TarselSchemas::ProgramFileHeader::versionMajorOffset);
  uint16_t minor = loadHeaderWord16(file, TarselSchemas::ProgramFileHeader::versionMinorOffset);
  if (!isProgramVersionCompatible(major, minor))
    refuse("Incompatible ZULK binary: " + std::to_string(major) + "." + std::to_string(minor) +
           " for VM version " + std::to_string(vmVersionMajor) + "." +
           std::to_string(vmVersionMinor));

  // FlatBuffer region.
  uint64_t flatBufferStart =
      loadHeaderWord64(file, TarselSchemas::ProgramFileHeader::flatBufferOffsetOffset);
  uint64_t flatBufferEnd =
      loadHeaderWord64(file, TarselSchemas::ProgramFileHeader::flatBufferEndOffset);
  if (flatBufferStart > flatBufferEnd || flatBufferEnd > file.size())
    refuse("Corrupted program file: the FlatBuffer range [" + std::to_string(flatBufferStart) +
           ", " + std::to_string(flatBufferEnd) + ") does not lie inside the file of " +
           std::to_string(file.size()) + " bytes.");
  uint64_t flatBufferSize = flatBufferEnd - flatBufferStart;
  if (flatBufferSize < sizeof(flatbuffers::uoffset_t))
    refuse("Corrupted program file: the FlatBuffer of " + std::to_string(flatBufferSize) +
           " bytes is too small to hold its root offset.");
  if (flatBufferSize >= FLATBUFFERS_MAX_BUFFER_SIZE)
    refuse("Corrupted program file: the FlatBuffer of " + std::to_string(flatBufferSize) +
           " bytes exceeds the FlatBuffers size limit.");
  const std::uint8_t *region = file.data() + flatBufferStart;
  if (reinterpret_cast<std::uintptr_t>(region) % flatBufferAlignment != 0)
    refuse("Corrupted program file: the FlatBuffer at offset " + std::to_string(flatBufferStart) +
           " is not " + std::to_string(flatBufferAlignment) + "-byte aligned.");

  // Verify every table, vector and string of the region once, so that the
  // accessors never read outside it. Union codes are not checked by the
  // verifier; the lookups refuse unknown ones.
  flatbuffers::Verifier::Options options;
  options.max_depth = verifierMaxDepth;
  options.max_tables = verifierMaxTables;
  options.check_alignment = true;
  flatbuffers::Verifier verifier(region, static_cast<std::size_t>(flatBufferSize), options);
  if (!VerifyQUIB_FB_ProgramBuffer(verifier))
    refuse("Corrupted program file: the FlatBuffer failed verification.");

  const QUIB_FB_Program *program = GetQUIB_FB_Program(region);
  if (!program->symbolTable())
    refuse("Corrupted program file, expected to have SymbolTable.");

  Program loaded(FlatBufferProgram{std::move(zulkBytes), program},
                 static_cast<int64_t>(flatBufferEnd), std::move(zulkURL), std::move(packageURL));
  checkRegisterCounts(loaded);
  return loaded;
}

Program::Program(FlatBufferProgram flatbufferProgram, int64_t dataSegmentsStartOffset,
                 std::optional<std::string> zulkURL, std::optional<std::string> packageURL)
    : flatbufferProgram_(std::move(flatbufferProgram)),
      dataSegmentsStartOffset_(dataSegmentsStartOffset), zulkURL_(std::move(zulkURL)),
      packageURL_(std::move(packageURL)) {}

std::size_t Program::dataSegmentCount() const { return sizeOf(root().dataSegments()); }

SharedBytes Program::dataSegment(int64_t index) const {
  std::size_t count = dataSegmentCount();
  if (index < 0 || static_cast<uint64_t>(index) >= count)
    refuse("Corrupted program file: data segment index " + std::to_string(index) +
           " is out of range (" + std::to_string(count) + " entries).");
  const QUIB_FB_DataSegment &segment =
      checkedElement(root().dataSegments(), static_cast<uint64_t>(index), "data segment");

  // Offsets and sizes are 64-bit; values beyond the signed range (negative
  // in the signed reading) are refused like any other bad range.
  constexpr uint64_t largest = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (segment.offset() > largest || segment.size() > largest)
    refuse("Corrupted program file: data segment " + std::to_string(index) +
           " has a negative offset or size.");
  auto offset = static_cast<int64_t>(segment.offset());
  auto size = static_cast<int64_t>(segment.size());
  int64_t begin, end;
  int64_t fileSize = flatbufferProgram_.zulkBytes.count();
  if (__builtin_add_overflow(dataSegmentsStartOffset_, offset, &begin) ||
      __builtin_add_overflow(begin, size, &end) || end > fileSize)
    refuse("Corrupted program file: data segment " + std::to_string(index) + " (offset " +
           std::to_string(segment.offset()) + ", size " + std::to_string(segment.size()) +
           ") runs past the end of the file of " + std::to_string(fileSize) + " bytes.");

  // An empty segment does not keep the mapping alive.
  if (size == 0)
    return emptyHeapBytes();
  return flatbufferProgram_.zulkBytes.slice(begin, end);
}

std::size_t Program::symbolCount() const { return sizeOf(symbolTable().symbols()); }

const QUIB_FB_Symbol &Program::symbol(uint32_t index) const {
  return checkedElement(symbolTable().symbols(), index, "symbol");
}

std::size_t Program::typeCount() const { return sizeOf(symbolTable().types()); }

const QUIB_FB_Type &Program::type(uint32_t index) const {
  return checkedElement(symbolTable().types(), index, "type");
}

std::size_t Program::attributeCount() const {
  // The verifier has checked that the codes and the tables have the same
  // length (or are both absent).
  return std::min(sizeOf(symbolTable().attributes_type()), sizeOf(symbolTable().attributes()));
}

AttributeRef Program::attribute(uint32_t index) const {
  std::size_t count = attributeCount();
  if (index >= count)
    refuseIndex("attribute", index, count);
  auto code = symbolTable().attributes_type()->GetEnum<QUIB_FB_Attribute>(index);
  // Tables of unknown codes were skipped by the verifier and must never be
  // read.
  if (code == QUIB_FB_Attribute::NONE || code > QUIB_FB_Attribute::MAX)
    refuse("Corrupted program file: attribute " + std::to_string(index) +
           " has the unknown kind code " + std::to_string(static_cast<unsigned>(code)) + ".");
  const void *table = symbolTable().attributes()->Get(index);
  if (!table)
    refuse("Corrupted program file: attribute " + std::to_string(index) + " has no table.");
  return AttributeRef{code, table};
}

std::size_t Program::functionCount() const { return sizeOf(root().functions()); }

const QUIB_FB_Function &Program::function(uint32_t index) const {
  return checkedElement(root().functions(), index, "function");
}

std::size_t Program::sourceFileCount() const { return sizeOf(root().sourceFiles()); }

const QUIB_FB_SourceFile &Program::sourceFile(uint32_t index) const {
  return checkedElement(root().sourceFiles(), index, "source file");
}

std::size_t Program::sourcePositionCount() const { return sizeOf(root().sourcePositions()); }

const QUIB_FB_SourcePosition &Program::sourcePosition(uint32_t index) const {
  return checkedElement(root().sourcePositions(), index, "source position");
}

std::size_t Program::regionCount(const QUIB_FB_Function &function) {
  return sizeOf(function.regions());
}

const QUIB_FB_Region &Program::region(const QUIB_FB_Function &function, uint32_t index) {
  return checkedElement(function.regions(), index, "region");
}

std::size_t Program::operationCount(const QUIB_FB_Region &region) {
  return sizeOf(region.operations());
}

OperationRef Program::operation(const QUIB_FB_Region &region, uint32_t position) {
  const QUIB_FB_Operation &operation = checkedElement(region.operations(), position, "operation");
  QUIB_FB_Opcode opcode = operation.op_type();
  if (opcode == QUIB_FB_Opcode::NONE || opcode > QUIB_FB_Opcode::MAX)
    refuse("Corrupted program file: operation " + std::to_string(position) +
           " has the unknown opcode " + std::to_string(static_cast<unsigned>(opcode)) + ".");
  const void *payload = operation.op();
  if (!payload)
    refuse("Corrupted program file: operation " + std::to_string(position) + " (opcode " +
           std::to_string(static_cast<unsigned>(opcode)) + ") has no payload table.");
  return OperationRef{opcode, payload};
}

} // namespace TarselRuntime::Zulk
