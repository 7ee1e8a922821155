#pragma once
// The bytes of a program or debug-info file built in memory by the test
// builders, with the positions of its parts, byte-level patching for
// deliberately malformed files, and a scratch directory to write files into.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace TarselTestSupport {

struct BuiltFile {
  /// The whole file: 64-byte header, FlatBuffer, then (program files) the
  /// data area. Tests may edit, grow or truncate it freely.
  std::vector<std::uint8_t> bytes;
  /// Where the FlatBuffer starts and how many bytes it had when built.
  std::size_t flatBufferOffset = 64;
  std::size_t flatBufferSize = 0;

  std::size_t flatBufferEnd() const { return flatBufferOffset + flatBufferSize; }

  /// The FlatBuffer as built (cut short if the file was truncated since).
  std::span<const std::uint8_t> flatBuffer() const;
  /// The bytes after the FlatBuffer: the data area of a program file.
  std::span<const std::uint8_t> dataArea() const;

  /// Stores `value` little-endian at `offset`; throws std::out_of_range
  /// when it does not fit in the file.
  template <typename T> void patch(std::size_t offset, T value) {
    static_assert(std::is_integral_v<T>);
    requireRange(offset, sizeof(T));
    using U = std::make_unsigned_t<T>;
    for (std::size_t i = 0; i < sizeof(T); ++i)
      bytes[offset + i] = static_cast<std::uint8_t>(static_cast<U>(value) >> (8 * i));
  }

  /// Reads a little-endian integer at `offset`.
  template <typename T> T read(std::size_t offset) const {
    static_assert(std::is_integral_v<T>);
    requireRange(offset, sizeof(T));
    using U = std::make_unsigned_t<T>;
    U value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
      value |= static_cast<U>(static_cast<U>(bytes[offset + i]) << (8 * i));
    return static_cast<T>(value);
  }

  /// File offset of the root table of the FlatBuffer.
  std::size_t rootTableOffset() const;
  /// File offset of the stored value of field `slot` of the table at file
  /// offset `table`, or 0 when the field is absent. Lets tests corrupt one
  /// field of a table without knowing the buffer's layout.
  std::size_t fieldOffset(std::size_t table, unsigned slot) const;
  /// The target of the 32-bit offset stored at file offset `at` (a table,
  /// vector or string field, or a vector element).
  std::size_t followOffset(std::size_t at) const;

  /// Writes the bytes to `path`; throws std::runtime_error on failure.
  void writeTo(const std::string &path) const;

private:
  void requireRange(std::size_t offset, std::size_t size) const;
};

/// A fresh, uniquely named directory under the system's temporary
/// directory, removed with its contents on destruction.
class TemporaryDirectory {
public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory &) = delete;
  TemporaryDirectory &operator=(const TemporaryDirectory &) = delete;

  const std::string &path() const { return path_; }
  /// The path of `name` inside the directory.
  std::string pathOf(const std::string &name) const;
  /// Writes `file` as `name` inside the directory and returns its path.
  std::string write(const std::string &name, const BuiltFile &file) const;

private:
  std::string path_;
};

} // namespace TarselTestSupport
