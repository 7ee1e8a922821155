// Mutates well-formed debug-info files and reads every location of each
// mutant: opening and reading must either succeed or refuse with
// DebugInfoReaderError, never read outside the file, recurse without bound
// or end the process. The mutations are drawn from a fixed seed, so a
// failing round can be replayed; build with sanitizers to catch
// out-of-bounds reads.

#include "TarselRuntime/Program/DebugInfoReader.h"

#include "tests/support/BuiltFile.h"
#include "tests/support/DebugInfoFileBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace TarselRuntime {
namespace {

using namespace TarselTestSupport;
using Random = std::mt19937_64;

std::size_t below(Random &random, std::size_t bound) {
  return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
}

/// A file that uses every record kind: files with and without directory,
/// compile units, subprograms, inlining, fusion and nested metadata.
BuiltFile seedFile() {
  DebugInfoFileBuilder b;
  b.addFile("unused.py");
  const uint32_t plain = b.addFile("a.py");
  const uint32_t nested = b.addFile("b.py", "/src", "abc");
  b.addCompileUnit({.sourceLanguage = "py", .file = plain, .allFiles = {plain, nested}});
  const uint32_t function = b.addSubprogram({.file = nested, .name = "main", .line = 3});
  const MetadataRef inner = b.metadata("k", b.integerValue(3));
  const MetadataRef metadata = b.metadata(
      "m", b.arrayValue({b.dictionaryValue({inner, b.metadata("s", b.stringValue("text"))}),
                         b.unsupportedValue(), b.integerValue(9)}));
  const uint32_t caller = b.addLocation({.file = plain, .startLine = 1, .startColumn = 2});
  const uint32_t scoped = b.addLocation({.startLine = 4, .endLine = 5, .endColumn = 6, .subprogram = function});
  const uint32_t inlined =
      b.addLocation({.file = nested, .startLine = 7, .inlinedAt = int32_t(caller), .metadata = {metadata}});
  const uint32_t fused = b.addLocation(
      {.startLine = 8, .subprogram = function, .inlinedAt = int32_t(inlined), .fusedWith = {caller, scoped}});
  const uint32_t nameOnly = b.addLocation({.subprogram = function, .metadata = {inner}});
  uint32_t opId = 1;
  for (uint32_t location : {caller, scoped, inlined, fused, nameOnly})
    b.addOperation(opId++, location);
  return b.build();
}

/// Reads the identifier, the operation map and every location record.
void readEverything(const DebugInfoReader &reader) {
  volatile std::size_t sink = 0;
  if (auto identifier = reader.identifier())
    sink = sink + identifier->size();
  sink = sink + reader.isMainProgramDebugInfo();
  for (uint64_t opId = 0; opId <= reader.operationCount() + 1; ++opId) {
    try {
      sink = sink + reader.location(opId).description().size();
    } catch (const DebugInfoReaderError &) {
    }
  }
  for (uint32_t index = 0; index < 16; ++index) {
    if (auto record = reader.locationRecord(index)) {
      try {
        sink = sink + reader.location(*record).hashValue();
      } catch (const DebugInfoReaderError &) {
      }
    }
  }
}

std::shared_ptr<DebugInfoReader> readerOf(const BuiltFile &file) {
  const std::size_t size = file.bytes.size();
  auto *start = new std::byte[size];
  if (size != 0)
    std::memcpy(start, file.bytes.data(), size);
  SharedBytes bytes(SharedMutableBytes::make(
      {start, start + size}, [](SharedMutableBytes::Buffer buffer) { delete[] buffer.start; }));
  return std::make_shared<DebugInfoReader>(std::move(bytes), "fuzz.dbginfo");
}

/// Position of a 32-bit index field of a random location or operation, or
/// nothing when the (possibly already damaged) file has none there.
std::optional<std::size_t> indexField(const BuiltFile &file, Random &random) {
  const std::size_t root = file.rootTableOffset();
  const bool operation = below(random, 4) == 0;
  std::size_t vectorField = file.fieldOffset(root, operation ? 1 : 5);
  if (vectorField == 0)
    return std::nullopt;
  std::size_t vector = file.followOffset(vectorField);
  auto count = file.read<uint32_t>(vector);
  if (count == 0)
    return std::nullopt;
  std::size_t table = file.followOffset(vector + 4 + 4 * below(random, std::min<uint32_t>(count, 64)));
  static const unsigned locationSlots[] = {3, 4, 9};
  std::size_t at = file.fieldOffset(table, operation ? 1 : locationSlots[below(random, 3)]);
  if (!operation && below(random, 4) == 0) {
    // An element of the fused-with list.
    std::size_t fusedField = file.fieldOffset(table, 7);
    if (fusedField == 0)
      return std::nullopt;
    std::size_t fused = file.followOffset(fusedField);
    auto fusedCount = file.read<uint32_t>(fused);
    return fusedCount ? std::optional(fused + 4 + 4 * below(random, std::min<uint32_t>(fusedCount, 64)))
                      : std::nullopt;
  }
  return at ? std::optional(at) : std::nullopt;
}

void mutate(BuiltFile &file, Random &random) {
  static const uint32_t interesting[] = {0, 1, 2, 3, 4, 5, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFF};
  const std::size_t size = file.bytes.size();
  switch (below(random, 5)) {
  case 0: // flip one bit anywhere
    file.bytes[below(random, size)] ^= static_cast<uint8_t>(1u << below(random, 8));
    break;
  case 1: // an interesting word at an aligned position of the FlatBuffer
    if (size >= 68)
      file.patch<uint32_t>(64 + 4 * below(random, (size - 64) / 4), interesting[below(random, std::size(interesting))]);
    break;
  case 2: // cut the file short
    file.bytes.resize(below(random, size + 1));
    break;
  default: // point an index field somewhere else, often back at itself
    try {
      if (auto at = indexField(file, random))
        file.patch<uint32_t>(*at, below(random, 2) ? static_cast<uint32_t>(below(random, 6))
                                                   : interesting[below(random, std::size(interesting))]);
    } catch (const std::out_of_range &) {
      // The damaged file has no such field to find.
    }
    break;
  }
}

TEST(DebugInfoFuzzTest, MutatedFilesAreReadOrRefused) {
  const BuiltFile seed = seedFile();
  ASSERT_TRUE(verifyDebugInfoFlatBuffer(seed));
  readEverything(*readerOf(seed));

  Random random(0x5eed'd1b6);
  std::size_t opened = 0;
  for (int round = 0; round < 3000; ++round) {
    BuiltFile mutant = seed;
    const std::size_t mutations = 1 + below(random, 3);
    for (std::size_t i = 0; i < mutations && !mutant.bytes.empty(); ++i)
      mutate(mutant, random);
    std::shared_ptr<DebugInfoReader> reader;
    try {
      reader = readerOf(mutant);
    } catch (const DebugInfoReaderError &error) {
      EXPECT_EQ(error.errorCase(), DebugInfoReaderError::Case::failedToCreateReader) << "round " << round;
      continue;
    }
    ++opened;
    readEverything(*reader);
  }
  // Most mutants stay readable, so the reading paths were exercised.
  EXPECT_GT(opened, 100u);
}

} // namespace
} // namespace TarselRuntime
