#include "TarselRuntime/Program/DebugInfoReader.h"

#include "TarselRuntime/Program/OperationLocation.h"
#include "TarselRuntime/Program/ProgramFileError.h"
#include "tests/support/BuiltFile.h"
#include "tests/support/DebugInfoFileBuilder.h"
#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace TarselRuntime {
namespace {

using namespace TarselTestSupport;
using DEBUGINFO_FB::DEBUGINFO_FB_DebugInfoMetadataValue;

/// A reader over a heap copy of exactly the file's size (aligned for the
/// FlatBuffer), so reads past the end show up under the sanitizers.
std::shared_ptr<DebugInfoReader> readerOf(const BuiltFile &file) {
  const std::size_t size = file.bytes.size();
  auto *start = new std::byte[size];
  if (size != 0)
    std::memcpy(start, file.bytes.data(), size);
  SharedBytes bytes(SharedMutableBytes::make(
      {start, start + size}, [](SharedMutableBytes::Buffer buffer) { delete[] buffer.start; }));
  return std::make_shared<DebugInfoReader>(std::move(bytes), "test.dbginfo");
}

Location fileAt(std::string name, int64_t line, int64_t column, std::optional<int64_t> endLine = std::nullopt,
                std::optional<int64_t> endColumn = std::nullopt) {
  return Location::file(FileLocation{std::move(name), line, column, endLine, endColumn});
}

template <class F> DebugInfoReaderError::Case errorCaseOf(F &&run) {
  try {
    run();
  } catch (const DebugInfoReaderError &error) {
    return error.errorCase();
  }
  ADD_FAILURE() << "no DebugInfoReaderError";
  return DebugInfoReaderError::Case::invalidReader;
}

// --- Locations -----------------------------------------------------------------------

TEST(DebugInfoReaderTest, FileLocationJoinsDirectoryAndName) {
  DebugInfoFileBuilder b;
  b.addFile("unused.py");
  const uint32_t file = b.addFile("model.py", "/src");
  b.addOperation(12, b.addLocation({.file = file, .startLine = 3, .startColumn = 7, .endLine = 4, .endColumn = 2}));
  b.addOperation(13, b.addLocation({.file = file, .startLine = 5, .startColumn = 1, .endLine = 6}));
  auto reader = readerOf(b.build());

  EXPECT_EQ(reader->location(12), fileAt("/src/model.py", 3, 7, 4, 2));
  EXPECT_EQ(reader->location(13), fileAt("/src/model.py", 5, 1, 6));
  EXPECT_EQ(reader->operationCount(), 2u);
}

TEST(DebugInfoReaderTest, FileFromScopeAndNamedScopes) {
  DebugInfoFileBuilder b;
  const uint32_t bare = b.addFile("unit.py");                   // 0: no directory
  const uint32_t other = b.addFile("main.py", "/work");         // 1
  b.addCompileUnit({.file = bare});
  const uint32_t mainFunction = b.addSubprogram({.file = other, .name = "main"});
  // File index 0: taken from the scope.
  b.addOperation(1, b.addLocation({.startLine = 2, .startColumn = 3}));
  b.addOperation(2, b.addLocation({.startLine = 4, .startColumn = 5, .subprogram = mainFunction}));
  // Line 0: no source position, only the scope's name.
  b.addOperation(3, b.addLocation({.file = other, .startLine = 0, .subprogram = mainFunction}));
  b.addOperation(4, b.addLocation({.file = other, .startLine = 0}));
  // A missing subprogram gives no name.
  b.addOperation(5, b.addLocation({.startLine = 4, .subprogram = 9}));
  auto reader = readerOf(b.build());

  EXPECT_EQ(reader->location(1), fileAt("unit.py", 2, 3));
  EXPECT_EQ(reader->location(2), Location::named(NamedLocation{"main", fileAt("/work/main.py", 4, 5)}));
  EXPECT_EQ(reader->location(3), Location::named(NamedLocation{"main", std::nullopt}));
  EXPECT_EQ(reader->location(4), Location::unknown());
  EXPECT_EQ(reader->location(5), Location::unknown());
}

TEST(DebugInfoReaderTest, InliningAndFusionWrapTheOwnLocation) {
  DebugInfoFileBuilder b;
  b.addFile("unused.py");
  const uint32_t file = b.addFile("a.py");
  const uint32_t function = b.addSubprogram({.file = file, .name = "f"});
  const uint32_t caller = b.addLocation({.file = file, .startLine = 10, .startColumn = 1});
  const uint32_t partA = b.addLocation({.file = file, .startLine = 20, .startColumn = 2});
  const uint32_t partB = b.addLocation({.file = file, .startLine = 30, .startColumn = 3});
  b.addOperation(1, b.addLocation({.file = file, .startLine = 5, .startColumn = 6, .inlinedAt = -1}));
  b.addOperation(2, b.addLocation({.file = file, .startLine = 5, .startColumn = 6, .inlinedAt = int32_t(caller)}));
  b.addOperation(3, b.addLocation({.file = file, .startLine = 5, .startColumn = 6, .fusedWith = {partA, 99, partB}}));
  const MetadataRef tag = b.metadata("tag", b.stringValue("x"));
  b.addOperation(4, b.addLocation({.file = file,
                                   .startLine = 5,
                                   .startColumn = 6,
                                   .subprogram = function,
                                   .inlinedAt = int32_t(caller),
                                   .fusedWith = {partA},
                                   .metadata = {tag}}));
  auto reader = readerOf(b.build());

  const Location own = fileAt("a.py", 5, 6);
  const Location call = Location::call(CallSiteLocation{fileAt("a.py", 10, 1), own});
  EXPECT_EQ(reader->location(1), own);
  EXPECT_EQ(reader->location(2), call);
  // The missing index 99 is skipped.
  EXPECT_EQ(reader->location(3), Location::fused(FusedLocation{{own, fileAt("a.py", 20, 2), fileAt("a.py", 30, 3)}}));
  EXPECT_EQ(reader->location(4),
            Location::named(NamedLocation{"f", Location::fused(FusedLocation{{call, fileAt("a.py", 20, 2)}})},
                            {Metadata{"tag", Metadata::Value::string("x")}}));
}

TEST(DebugInfoReaderTest, MetadataIsDecodedByKind) {
  DebugInfoFileBuilder b;
  b.addFile("unused.py");
  const uint32_t file = b.addFile("m.py");
  const MetadataRef number = b.metadata("n", b.integerValue(42));
  const MetadataRef dictionary = b.metadata(
      "d", b.dictionaryValue({b.metadata("k", b.integerValue(1)), b.metadata("k", b.stringValue("later"))}));
  const MetadataRef array = b.metadata("a", b.arrayValue({b.integerValue(7), b.unsupportedValue(), b.stringValue("s")}));
  const MetadataRef unsupported = b.metadata("u", b.unsupportedValue());
  const MetadataRef oddKind = b.metadata("odd", b.integerValue(5));
  b.addOperation(1, b.addLocation({.file = file,
                                   .startLine = 1,
                                   .startColumn = 1,
                                   .metadata = {number, dictionary, array, unsupported, oddKind}}));
  BuiltFile built = b.build();

  // Give the last entry kind 9, which no reader knows.
  const DEBUGINFO_FB::DEBUGINFO_FB_DebugInfoTables *root = debugInfoRoot(built);
  const auto *entry = root->locations()->Get(0)->metadata()->Get(4);
  const std::size_t tableOffset =
      built.flatBufferOffset + static_cast<std::size_t>(reinterpret_cast<const uint8_t *>(entry) -
                                                        built.flatBuffer().data());
  const std::size_t kindField = built.fieldOffset(tableOffset, 1);
  ASSERT_NE(kindField, 0u);
  built.patch<uint8_t>(kindField, 9);
  auto reader = readerOf(built);

  const std::vector<Metadata> expected = {
      {"n", Metadata::Value::integer(42)},
      {"d", Metadata::Value::dictionary({{"k", Metadata::Value::string("later")}})},
      {"a", Metadata::Value::array(
                {Metadata::Value::integer(7), Metadata::Value::unit(), Metadata::Value::string("s")})},
      {"u", Metadata::Value::unit()},
      {"odd", Metadata::Value::unit()},
  };
  EXPECT_EQ(reader->location(1), fileAt("m.py", 1, 1).withMetadata(expected));
}

// --- Failures ------------------------------------------------------------------------

TEST(DebugInfoReaderTest, UnknownOperationsAreNotFound) {
  DebugInfoFileBuilder b;
  b.addFile("unused.py");
  const uint32_t file = b.addFile("a.py");
  b.addOperation(1, b.addLocation({.file = file, .startLine = 1}));
  b.addOperation(2, 57); // no such location record
  auto reader = readerOf(b.build());

  for (uint64_t opId : {uint64_t{1} << 32, uint64_t{(1ull << 32) + 1}, uint64_t{3}, uint64_t{2}}) {
    try {
      reader->location(opId);
      ADD_FAILURE() << opId;
    } catch (const DebugInfoReaderError &error) {
      EXPECT_EQ(error.errorCase(), DebugInfoReaderError::Case::locationNotFound) << opId;
      EXPECT_EQ(error.opId(), opId);
    }
  }
  EXPECT_EQ(reader->locationIndex(2), 57u);
  EXPECT_EQ(reader->locationRecord(57), std::nullopt);
}

TEST(DebugInfoReaderTest, CyclicAndTooDeepLocationsAreRefused) {
  DebugInfoFileBuilder b;
  b.addFile("unused.py");
  const uint32_t file = b.addFile("c.py");
  // 0: inlined at itself; 1: fused with itself; 2 and 3: inlined at each other.
  b.addOperation(0, b.addLocation({.file = file, .startLine = 1, .inlinedAt = 0}));
  b.addOperation(1, b.addLocation({.file = file, .startLine = 1, .fusedWith = {1}}));
  b.addOperation(2, b.addLocation({.file = file, .startLine = 1, .inlinedAt = 3}));
  b.addLocation({.file = file, .startLine = 1, .inlinedAt = 2});
  // A chain of inlining far deeper than a location may nest.
  uint32_t previous = b.addLocation({.file = file, .startLine = 1});
  for (int i = 0; i < 300; ++i)
    previous = b.addLocation({.file = file, .startLine = 1, .inlinedAt = int32_t(previous)});
  b.addOperation(3, previous);
  // Records shared many times over: each fused with the previous one twice.
  previous = b.addLocation({.file = file, .startLine = 1});
  for (int i = 0; i < 40; ++i)
    previous = b.addLocation({.file = file, .startLine = 1, .fusedWith = {previous, previous}});
  b.addOperation(4, previous);
  // A short chain is fine.
  previous = b.addLocation({.file = file, .startLine = 1});
  for (int i = 0; i < 5; ++i)
    previous = b.addLocation({.file = file, .startLine = 2, .inlinedAt = int32_t(previous)});
  b.addOperation(5, previous);
  auto reader = readerOf(b.build());

  for (uint64_t opId : {0, 1, 2, 3, 4})
    EXPECT_EQ(errorCaseOf([&] { reader->location(opId); }), DebugInfoReaderError::Case::malformedLocation)
        << opId;
  EXPECT_EQ(reader->location(5).flattenedLocations().size(), 6u);
}

BuiltFile oneLocationFile(std::string_view identifier = "zulk_op_id") {
  DebugInfoFileBuilder b(identifier);
  b.addFile("unused.py");
  b.addOperation(1, b.addLocation({.file = b.addFile("a.py"), .startLine = 1}));
  return b.build();
}

TEST(DebugInfoReaderTest, MalformedFilesAreRefused) {
  BuiltFile shortFile = oneLocationFile();
  shortFile.bytes.resize(DebugInfoReader::minimumRefusedFileSize);
  BuiltFile truncated = oneLocationFile();
  truncated.bytes.resize(truncated.bytes.size() - 8);
  BuiltFile badRoot = oneLocationFile();
  badRoot.patch<uint32_t>(64, 0xFFFFFF00u);
  DebugInfoFileBuilder withoutMap;
  withoutMap.addFile("a.py");

  for (const BuiltFile &file : {shortFile, truncated, badRoot, withoutMap.build()}) {
    try {
      readerOf(file);
      ADD_FAILURE() << "accepted a file of " << file.bytes.size() << " bytes";
    } catch (const DebugInfoReaderError &error) {
      EXPECT_EQ(error.errorCase(), DebugInfoReaderError::Case::failedToCreateReader);
      EXPECT_EQ(error.path(), "test.dbginfo");
    }
  }
  EXPECT_THROW(DebugInfoReader("/nonexistent/dir/x.dbginfo"), ProgramFileError);
}

TEST(DebugInfoReaderTest, BothMainProgramIdentifiersAreAccepted) {
  struct Row {
    std::string_view identifier;
    bool main;
  };
  for (const Row &row : {Row{"zulk_op_id", true}, Row{"zulk", true}, Row{"delegate", false}, Row{"", false}}) {
    auto reader = readerOf(oneLocationFile(row.identifier));
    EXPECT_EQ(reader->identifier(), row.identifier);
    EXPECT_EQ(reader->isMainProgramDebugInfo(), row.main) << row.identifier;
  }
}

// --- Sharing and use -----------------------------------------------------------------

TEST(DebugInfoReaderTest, RepeatedAndConcurrentRequestsAgree) {
  auto reader = readerOf(oneLocationFile());
  const Location first = reader->location(1);
  EXPECT_EQ(reader->location(1), first);
  EXPECT_EQ(reader->location(*reader->cachedEntry(*reader->findTableEntry(1))), first);

  std::vector<std::thread> threads;
  std::vector<Location> results(4);
  for (std::size_t i = 0; i < results.size(); ++i)
    threads.emplace_back([&, i] {
      for (int round = 0; round < 100; ++round)
        results[i] = reader->location(1);
    });
  for (std::thread &thread : threads)
    thread.join();
  for (const Location &result : results)
    EXPECT_EQ(result, first);
}

TEST(DebugInfoReaderTest, OperationLocationAsksTheReaders) {
  ProgramFileBuilder programBuilder;
  const uint32_t stored = programBuilder.addFileLineColLocation("program.py", 9, 9);
  const uint32_t symbol = programBuilder.addSymbol({.name = "f"});
  programBuilder.addFunction(
      {.symbol = symbol,
       .regions = {{.operations = {OperationSpec::move(0, 1).at(stored).withOpId(1),
                                   OperationSpec::move(0, 1).at(stored).withOpId(2)}}}});
  const Zulk::Program program = TarselRuntimeTests::programFromBuiltFile(programBuilder.build());

  const std::vector<std::shared_ptr<DebugInfoReader>> readers = {readerOf(oneLocationFile())};
  EXPECT_EQ(operationLocation(readers, program, programOperation(program, 0, 0, 0)), fileAt("a.py", 1, 0));
  // Unknown to the reader: the program's own location.
  EXPECT_EQ(operationLocation(readers, program, programOperation(program, 0, 0, 1)),
            programLocation(program, programOperation(program, 0, 0, 1)));
}

// --- Discovery -----------------------------------------------------------------------

TEST(DebugInfoReaderTest, DiscoveryFindsVisibleDebugInfoFilesSortedByName) {
  TemporaryDirectory directory;
  const BuiltFile good = oneLocationFile();
  BuiltFile bad = oneLocationFile();
  bad.bytes.resize(40);
  namespace fs = std::filesystem;
  fs::create_directories(directory.pathOf("sub/deeper"));
  fs::create_directories(directory.pathOf(".hidden"));
  fs::create_directories(directory.pathOf("folder.dbginfo"));
  directory.write("b.dbginfo", good);
  directory.write("a.debuginfo", good);
  directory.write("sub/deeper/c.dbgi", bad);
  directory.write(".hidden.dbginfo", good);
  directory.write(".hidden/d.dbginfo", good);
  directory.write("e.DBGINFO", good);
  directory.write("f.txt", good);
  fs::create_symlink(directory.pathOf("b.dbginfo"), directory.pathOf("link.dbginfo"));

  std::vector<std::string> names;
  for (const std::string &path : debugInfoFilePaths(directory.path()))
    names.push_back(fs::path(path).filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"a.debuginfo", "b.dbginfo", "c.dbgi"}));
  EXPECT_TRUE(debugInfoFilePaths(directory.pathOf("missing")).empty());

  // The short file is skipped; directories that are absent give nothing.
  const std::vector<std::optional<std::string>> directories = {directory.path(), std::nullopt};
  const auto readers = makeDebugInfoReaders(std::span<const std::optional<std::string>>(directories));
  ASSERT_EQ(readers.size(), 2u);
  EXPECT_EQ(fs::path(readers[0]->path()).filename(), "a.debuginfo");
  EXPECT_EQ(fs::path(readers[1]->path()).filename(), "b.dbginfo");
  EXPECT_EQ(readers[1]->location(1), fileAt("a.py", 1, 0));
}

} // namespace
} // namespace TarselRuntime
