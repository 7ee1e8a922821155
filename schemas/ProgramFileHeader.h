#pragma once
// The fixed 64-byte header at the start of a program file, shared by the
// program writer, the readers and the tests' program builder.
//
// Layout (all little-endian):
//   0   4 bytes   magic "zulk"
//   4   uint16    versionMajor (0)
//   6   uint16    versionMinor (5)
//   8   uint64    flatBufferOffset: 64, the FlatBuffer follows the header
//   16  uint64    flatBufferEnd: 64 + FlatBuffer size; the data area starts
//                 here and runs to the end of the file
//   24  5*uint64  reserved, zero
//
// The header is encoded and decoded field by field, so the functions below
// give the file's byte order on any host.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace TarselSchemas {

inline constexpr std::size_t programFileHeaderSize = 64;
inline constexpr std::array<std::uint8_t, 4> programFileMagic = {'z', 'u', 'l', 'k'};
inline constexpr std::uint16_t programFileVersionMajor = 0;
inline constexpr std::uint16_t programFileVersionMinor = 5;
/// The extension of program files (without the dot).
inline constexpr const char *programFileExtension = "zulk";

struct ProgramFileHeader {
  std::array<std::uint8_t, 4> magic = programFileMagic;
  std::uint16_t versionMajor = programFileVersionMajor;
  std::uint16_t versionMinor = programFileVersionMinor;
  std::uint64_t flatBufferOffset = programFileHeaderSize;
  std::uint64_t flatBufferEnd = programFileHeaderSize;
  std::array<std::uint64_t, 5> reserved = {};

  friend bool operator==(const ProgramFileHeader &, const ProgramFileHeader &) = default;

  /// Byte offsets of the fields in the file.
  static constexpr std::size_t magicOffset = 0;
  static constexpr std::size_t versionMajorOffset = 4;
  static constexpr std::size_t versionMinorOffset = 6;
  static constexpr std::size_t flatBufferOffsetOffset = 8;
  static constexpr std::size_t flatBufferEndOffset = 16;
  static constexpr std::size_t reservedOffset = 24;

  /// The header the writer puts in front of a FlatBuffer of the given size.
  static constexpr ProgramFileHeader forFlatBufferSize(std::uint64_t flatBufferSize) {
    ProgramFileHeader header;
    header.flatBufferEnd = programFileHeaderSize + flatBufferSize;
    return header;
  }

  /// Whether a reader of this format version reads a file of the given
  /// version: the same major version and a minor version up to its own.
  static constexpr bool isReadableVersion(std::uint16_t major, std::uint16_t minor) {
    return major == programFileVersionMajor && minor <= programFileVersionMinor;
  }

  bool hasMagic() const { return magic == programFileMagic; }
};

// The in-memory struct has the file's layout, so it can also be viewed in
// place on a little-endian host; encode/decode below do not rely on it.
static_assert(std::is_trivially_copyable_v<ProgramFileHeader>);
static_assert(std::is_standard_layout_v<ProgramFileHeader>);
static_assert(sizeof(ProgramFileHeader) == programFileHeaderSize);
static_assert(offsetof(ProgramFileHeader, magic) == ProgramFileHeader::magicOffset);
static_assert(offsetof(ProgramFileHeader, versionMajor) == ProgramFileHeader::versionMajorOffset);
static_assert(offsetof(ProgramFileHeader, versionMinor) == ProgramFileHeader::versionMinorOffset);
static_assert(offsetof(ProgramFileHeader, flatBufferOffset) ==
              ProgramFileHeader::flatBufferOffsetOffset);
static_assert(offsetof(ProgramFileHeader, flatBufferEnd) == ProgramFileHeader::flatBufferEndOffset);
static_assert(offsetof(ProgramFileHeader, reserved) == ProgramFileHeader::reservedOffset);

namespace detail {

template <typename T>
constexpr void storeLittleEndian(std::span<std::uint8_t> bytes, std::size_t offset, T value) {
  static_assert(std::is_unsigned_v<T>);
  for (std::size_t i = 0; i < sizeof(T); ++i)
    bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

template <typename T>
constexpr T loadLittleEndian(std::span<const std::uint8_t> bytes, std::size_t offset) {
  static_assert(std::is_unsigned_v<T>);
  T value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i)
    value |= static_cast<T>(static_cast<T>(bytes[offset + i]) << (8 * i));
  return value;
}

} // namespace detail

/// Writes `header` into the first 64 bytes of `bytes` in the file's byte
/// order.
constexpr void encodeProgramFileHeader(const ProgramFileHeader &header,
                                       std::span<std::uint8_t, programFileHeaderSize> bytes) {
  for (std::size_t i = 0; i < header.magic.size(); ++i)
    bytes[ProgramFileHeader::magicOffset + i] = header.magic[i];
  detail::storeLittleEndian(bytes, ProgramFileHeader::versionMajorOffset, header.versionMajor);
  detail::storeLittleEndian(bytes, ProgramFileHeader::versionMinorOffset, header.versionMinor);
  detail::storeLittleEndian(bytes, ProgramFileHeader::flatBufferOffsetOffset,
                            header.flatBufferOffset);
  detail::storeLittleEndian(bytes, ProgramFileHeader::flatBufferEndOffset, header.flatBufferEnd);
  for (std::size_t i = 0; i < header.reserved.size(); ++i)
    detail::storeLittleEndian(bytes, ProgramFileHeader::reservedOffset + 8 * i,
                              header.reserved[i]);
}

constexpr std::array<std::uint8_t, programFileHeaderSize>
encodeProgramFileHeader(const ProgramFileHeader &header) {
  std::array<std::uint8_t, programFileHeaderSize> bytes{};
  encodeProgramFileHeader(header, std::span<std::uint8_t, programFileHeaderSize>(bytes));
  return bytes;
}

/// Reads the header from the first 64 bytes of a file. Performs no checks:
/// the caller validates magic, version and offsets against the file size.
constexpr ProgramFileHeader
decodeProgramFileHeader(std::span<const std::uint8_t, programFileHeaderSize> bytes) {
  ProgramFileHeader header;
  for (std::size_t i = 0; i < header.magic.size(); ++i)
    header.magic[i] = bytes[ProgramFileHeader::magicOffset + i];
  header.versionMajor =
      detail::loadLittleEndian<std::uint16_t>(bytes, ProgramFileHeader::versionMajorOffset);
  header.versionMinor =
      detail::loadLittleEndian<std::uint16_t>(bytes, ProgramFileHeader::versionMinorOffset);
  header.flatBufferOffset =
      detail::loadLittleEndian<std::uint64_t>(bytes, ProgramFileHeader::flatBufferOffsetOffset);
  header.flatBufferEnd =
      detail::loadLittleEndian<std::uint64_t>(bytes, ProgramFileHeader::flatBufferEndOffset);
  for (std::size_t i = 0; i < header.reserved.size(); ++i)
    header.reserved[i] =
        detail::loadLittleEndian<std::uint64_t>(bytes, ProgramFileHeader::reservedOffset + 8 * i);
  return header;
}

} // namespace TarselSchemas
