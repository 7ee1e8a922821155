#include "tests/support/BuiltFile.h"

#include <llvm/ADT/SmallString.h>
#include <llvm/Support/FileSystem.h>
#include <llvm/Support/Path.h>
#include <llvm/Support/raw_ostream.h>

#include <algorithm>
#include <system_error>

namespace TarselTestSupport {

std::span<const std::uint8_t> BuiltFile::flatBuffer() const {
  std::size_t start = std::min(flatBufferOffset, bytes.size());
  std::size_t end = std::min(flatBufferEnd(), bytes.size());
  return std::span<const std::uint8_t>(bytes).subspan(start, end - start);
}

std::span<const std::uint8_t> BuiltFile::dataArea() const {
  std::size_t start = std::min(flatBufferEnd(), bytes.size());
  return std::span<const std::uint8_t>(bytes).subspan(start);
}

void BuiltFile::requireRange(std::size_t offset, std::size_t size) const {
  if (offset > bytes.size() || size > bytes.size() - offset)
    throw std::out_of_range("BuiltFile: bytes [" + std::to_string(offset) + ", " +
                            std::to_string(offset + size) + ") are outside a file of " +
                            std::to_string(bytes.size()) + " bytes");
}

std::size_t BuiltFile::rootTableOffset() const { return followOffset(flatBufferOffset); }

std::size_t BuiltFile::followOffset(std::size_t at) const {
  return at + read<std::uint32_t>(at);
}

std::size_t BuiltFile::fieldOffset(std::size_t table, unsigned slot) const {
  // A table starts with the signed distance back to its vtable; the vtable
  // holds its own size, the table's size, then one 16-bit offset per slot.
  std::int64_t vtable = static_cast<std::int64_t>(table) - read<std::int32_t>(table);
  if (vtable < 0)
    throw std::out_of_range("BuiltFile: vtable before the start of the file");
  std::size_t vtableStart = static_cast<std::size_t>(vtable);
  std::size_t entry = 4 + 2 * static_cast<std::size_t>(slot);
  if (entry + 2 > read<std::uint16_t>(vtableStart))
    return 0;
  std::uint16_t fieldPosition = read<std::uint16_t>(vtableStart + entry);
  return fieldPosition == 0 ? 0 : table + fieldPosition;
}

void BuiltFile::writeTo(const std::string &path) const {
  std::error_code error;
  llvm::raw_fd_ostream stream(path, error, llvm::sys::fs::OF_None);
  if (error)
    throw std::runtime_error("Cannot create " + path + ": " + error.message());
  stream.write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
  stream.close();
  if (stream.has_error())
    throw std::runtime_error("Cannot write " + path + ": " + stream.error().message());
}

TemporaryDirectory::TemporaryDirectory() {
  llvm::SmallString<128> created;
  if (std::error_code error = llvm::sys::fs::createUniqueDirectory("tarsel-test", created))
    throw std::runtime_error("Cannot create a temporary directory: " + error.message());
  path_ = std::string(created.str());
}

TemporaryDirectory::~TemporaryDirectory() {
  // Cleanup failures leave a stray directory behind; they must not end the
  // test run from a destructor.
  (void)llvm::sys::fs::remove_directories(path_);
}

std::string TemporaryDirectory::pathOf(const std::string &name) const {
  llvm::SmallString<128> full(path_);
  llvm::sys::path::append(full, name);
  return std::string(full.str());
}

std::string TemporaryDirectory::write(const std::string &name, const BuiltFile &file) const {
  std::string full = pathOf(name);
  file.writeTo(full);
  return full;
}

} // namespace TarselTestSupport
