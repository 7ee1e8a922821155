// The 64-byte headers of program and debug-info files and the type-name
// hash, checked against their byte-level definitions.

#include "schemas/DebugInfoFileHeader.h"
#include "schemas/ProgramFileHeader.h"
#include "schemas/TypeNameHash.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

using namespace TarselSchemas;

namespace {

TEST(ProgramFileHeaderTest, WriterHeaderBytes) {
  auto bytes = encodeProgramFileHeader(ProgramFileHeader::forFlatBufferSize(0x1234));
  const std::array<std::uint8_t, 24> expected = {
      'z', 'u', 'l', 'k', 0x00, 0x00, 0x05, 0x00,         // magic, version 0.5
      0x40, 0, 0, 0, 0, 0, 0, 0,                          // flatBufferOffset 64
      0x74, 0x12, 0, 0, 0, 0, 0, 0,                       // flatBufferEnd 64 + 0x1234
  };
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;
  for (std::size_t i = expected.size(); i < bytes.size(); ++i)
    EXPECT_EQ(bytes[i], 0) << "reserved byte " << i;
}

TEST(ProgramFileHeaderTest, DecodeReadsEveryFieldLittleEndian) {
  ProgramFileHeader header;
  header.magic = {'a', 'b', 'c', 'd'};
  header.versionMajor = 0x0102;
  header.versionMinor = 0x0304;
  header.flatBufferOffset = 0x05060708090A0B0Cull;
  header.flatBufferEnd = 0x1112131415161718ull;
  header.reserved = {1, 2, 3, 4, 0xFFFFFFFFFFFFFFFFull};
  auto bytes = encodeProgramFileHeader(header);
  EXPECT_EQ(bytes[4], 0x02);
  EXPECT_EQ(bytes[5], 0x01);
  EXPECT_EQ(bytes[8], 0x0C);
  EXPECT_EQ(bytes[15], 0x05);
  EXPECT_EQ(decodeProgramFileHeader(bytes), header);
}

TEST(ProgramFileHeaderTest, ReadableVersions) {
  struct Row {
    std::uint16_t major, minor;
    bool readable;
  };
  const Row rows[] = {
      {0, 0, true}, {0, 5, true}, {0, 6, false}, {1, 0, false}, {1, 5, false}, {0xFFFF, 0, false},
  };
  for (const Row &row : rows)
    EXPECT_EQ(ProgramFileHeader::isReadableVersion(row.major, row.minor), row.readable)
        << row.major << "." << row.minor;
}

TEST(DebugInfoFileHeaderTest, WriterHeaderBytes) {
  auto bytes = encodeDebugInfoFileHeader(DebugInfoFileHeader::forFlatBufferSize(0x100));
  const std::array<std::uint8_t, 24> expected = {
      0x64, 0x62, 0x67, 0x69, 0, 0, 0, 0, // "dbgi", zero
      0x40, 0, 0, 0, 0, 0, 0, 0,          // 64
      0x40, 0x01, 0, 0, 0, 0, 0, 0,       // 64 + 0x100
  };
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;
  for (std::size_t i = expected.size(); i < bytes.size(); ++i)
    EXPECT_EQ(bytes[i], 0) << "reserved byte " << i;
  EXPECT_EQ(decodeDebugInfoFileHeader(bytes), DebugInfoFileHeader::forFlatBufferSize(0x100));
}

TEST(TypeNameHashTest, MatchesPublishedFnv1aVectors) {
  // Reference values of the 64-bit FNV-1a algorithm.
  EXPECT_EQ(typeNameHash(""), 0xCBF29CE484222325ull);
  EXPECT_EQ(typeNameHash("a"), 0xAF63DC4C8601EC8Cull);
  EXPECT_EQ(typeNameHash("foobar"), 0x85944171F73967E8ull);
  // Bytes above 0x7F are hashed as unsigned values, not sign-extended.
  EXPECT_EQ(typeNameHash("\xFF"), 0xAF64724C8602EB6Eull);
  static_assert(typeNameHash("") == typeNameHashOffsetBasis);
}

} // namespace
