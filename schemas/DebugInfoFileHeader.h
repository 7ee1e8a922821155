#pragma once
// The fixed 64-byte header at the start of a debug-info file, shared by the
// debug-info writer, the readers and the tests' builder.
//
// Layout (all little-endian):
//   0   4 bytes   tag "dbgi"
//   4   4 bytes   zero
//   8   uint64    flatBufferOffset: 64
//   16  uint64    flatBufferEnd: 64 + FlatBuffer size, the file's length
//   24  5*uint64  reserved, zero
//
// Readers do not rely on the header's words: they read the FlatBuffer's root
// offset at file offset 64 and take the FlatBuffer to run to the end of the
// file.

#include "schemas/ProgramFileHeader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace TarselSchemas {

inline constexpr std::size_t debugInfoFileHeaderSize = 64;
inline constexpr std::array<std::uint8_t, 4> debugInfoFileTag = {'d', 'b', 'g', 'i'};
/// The extension the compiler gives debug-info files, and the other
/// extension readers accept (both without the dot).
inline constexpr const char *debugInfoFileExtension = "dbginfo";
inline constexpr const char *debugInfoFileAlternateExtension = "debuginfo";
/// The text of DEBUGINFO_FB_DebugInfoVersion.version.
inline constexpr const char *debugInfoFormatVersion = "QUIB-1.0";

struct DebugInfoFileHeader {
  std::array<std::uint8_t, 4> tag = debugInfoFileTag;
  std::uint32_t zero = 0;
  std::uint64_t flatBufferOffset = debugInfoFileHeaderSize;
  std::uint64_t flatBufferEnd = debugInfoFileHeaderSize;
  std::array<std::uint64_t, 5> reserved = {};

  friend bool operator==(const DebugInfoFileHeader &, const DebugInfoFileHeader &) = default;

  static constexpr std::size_t tagOffset = 0;
  static constexpr std::size_t zeroOffset = 4;
  static constexpr std::size_t flatBufferOffsetOffset = 8;
  static constexpr std::size_t flatBufferEndOffset = 16;
  static constexpr std::size_t reservedOffset = 24;

  static constexpr DebugInfoFileHeader forFlatBufferSize(std::uint64_t flatBufferSize) {
    DebugInfoFileHeader header;
    header.flatBufferEnd = debugInfoFileHeaderSize + flatBufferSize;
    return header;
  }
};

static_assert(std::is_trivially_copyable_v<DebugInfoFileHeader>);
static_assert(std::is_standard_layout_v<DebugInfoFileHeader>);
static_assert(sizeof(DebugInfoFileHeader) == debugInfoFileHeaderSize);
static_assert(offsetof(DebugInfoFileHeader, tag) == DebugInfoFileHeader::tagOffset);
static_assert(offsetof(DebugInfoFileHeader, zero) == DebugInfoFileHeader::zeroOffset);
static_assert(offsetof(DebugInfoFileHeader, flatBufferOffset) ==
              DebugInfoFileHeader::flatBufferOffsetOffset);
static_assert(offsetof(DebugInfoFileHeader, flatBufferEnd) ==
              DebugInfoFileHeader::flatBufferEndOffset);
static_assert(offsetof(DebugInfoFileHeader, reserved) == DebugInfoFileHeader::reservedOffset);

constexpr void encodeDebugInfoFileHeader(const DebugInfoFileHeader &header,
                                         std::span<std::uint8_t, debugInfoFileHeaderSize> bytes) {
  for (std::size_t i = 0; i < header.tag.size(); ++i)
    bytes[DebugInfoFileHeader::tagOffset + i] = header.tag[i];
  detail::storeLittleEndian(bytes, DebugInfoFileHeader::zeroOffset, header.zero);
  detail::storeLittleEndian(bytes, DebugInfoFileHeader::flatBufferOffsetOffset,
                            header.flatBufferOffset);
  detail::storeLittleEndian(bytes, DebugInfoFileHeader::flatBufferEndOffset, header.flatBufferEnd);
  for (std::size_t i = 0; i < header.reserved.size(); ++i)
    detail::storeLittleEndian(bytes, DebugInfoFileHeader::reservedOffset + 8 * i,
                              header.reserved[i]);
}

constexpr std::array<std::uint8_t, debugInfoFileHeaderSize>
encodeDebugInfoFileHeader(const DebugInfoFileHeader &header) {
  std::array<std::uint8_t, debugInfoFileHeaderSize> bytes{};
  encodeDebugInfoFileHeader(header, std::span<std::uint8_t, debugInfoFileHeaderSize>(bytes));
  return bytes;
}

constexpr DebugInfoFileHeader
decodeDebugInfoFileHeader(std::span<const std::uint8_t, debugInfoFileHeaderSize> bytes) {
  DebugInfoFileHeader header;
  for (std::size_t i = 0; i < header.tag.size(); ++i)
    header.tag[i] = bytes[DebugInfoFileHeader::tagOffset + i];
  header.zero = detail::loadLittleEndian<std::uint32_t>(bytes, DebugInfoFileHeader::zeroOffset);
  header.flatBufferOffset =
      detail::loadLittleEndian<std::uint64_t>(bytes, DebugInfoFileHeader::flatBufferOffsetOffset);
  header.flatBufferEnd =
      detail::loadLittleEndian<std::uint64_t>(bytes, DebugInfoFileHeader::flatBufferEndOffset);
  for (std::size_t i = 0; i < header.reserved.size(); ++i)
    header.reserved[i] = detail::loadLittleEndian<std::uint64_t>(
        bytes, DebugInfoFileHeader::reservedOffset + 8 * i);
  return header;
}

} // namespace TarselSchemas
