#include "TarselRuntime/Program/OperationLocation.h"

#include "TarselRuntime/Program/AttributeProvider.h"
#include "TarselRuntime/Program/ProgramFileError.h"
#include "schemas/ProgramFileHeader.h"
#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace TarselRuntime;
using namespace TarselTestSupport;
using TarselRuntimeTests::malformedText;
using TarselRuntimeTests::programFromBuiltFile;

namespace {

OperationSpec moveAt(uint32_t location, int32_t opId = 0) {
  return OperationSpec::move(0, 1).at(location).withOpId(opId);
}

// --- Finding operations -------------------------------------------------------------

TEST(OperationLocationTest, OperationsAreFoundByFunctionRegionAndPosition) {
  ProgramFileBuilder builder;
  const uint32_t symbol = builder.addSymbol({.name = "f"});
  builder.addFunction({.symbol = symbol, .regions = {{.operations = {moveAt(0, 1)}}}});
  builder.addFunction({.symbol = symbol,
                       .regions = {{.operations = {moveAt(0, 2)}},
                                   {.operations = {moveAt(0, 3), moveAt(0, 4), moveAt(0, 5)}},
                                   {.operations = {}}}});
  const Zulk::Program program = programFromBuiltFile(builder.build());

  EXPECT_EQ(programOperation(program, 0, 0, 0).opId(), 1);
  EXPECT_EQ(programOperation(program, 1, 0, 0).opId(), 2);
  EXPECT_EQ(programOperation(program, 1, 1, 2).opId(), 5);

  EXPECT_EQ(malformedText([&] { programOperation(program, 2, 0, 0); }),
            "Corrupted program file: function index 2 is out of range (2 entries).");
  EXPECT_EQ(malformedText([&] { programOperation(program, 1, 3, 0); }),
            "Corrupted program file: region index 3 is out of range (3 entries).");
  EXPECT_EQ(malformedText([&] { programOperation(program, 1, 1, 3); }),
            "Corrupted program file: operation index 3 is out of range (3 entries).");
  EXPECT_EQ(malformedText([&] { programOperation(program, 1, 2, 0); }),
            "Corrupted program file: operation index 0 is out of range (0 entries).");
}

// --- Locations from the location dictionaries ------------------------------------------

TEST(OperationLocationTest, ProgramLocationReadsTheOperationsLocationDictionary) {
  ProgramFileBuilder builder;
  // Attribute 0 is an operation-identifier dictionary whose value follows it.
  ASSERT_EQ(builder.addDictionaryAttr({{"op_id", 1}}), 0u);
  ASSERT_EQ(builder.addIntegerAttr(77), 1u);
  const uint32_t file = builder.addFileLineColLocation("a.py", 3, 7);
  const uint32_t opID = builder.addOpIdLocation(5);
  const uint32_t integer = builder.addIntegerAttr(12);
  const uint32_t next = builder.addIntegerAttr(0) + 1;
  const uint32_t loop = builder.addNameLocation("loop", next + 3); // its own child
  ASSERT_EQ(loop, next + 3);
  const uint32_t symbol = builder.addSymbol({.name = "f"});

  struct Row {
    const char *name;
    uint32_t location;
    const char *text;
  };
  const std::vector<Row> rows = {
      {"file", file, "file(a.py:3:7)"},
      {"operation identifier as the writer stores it", opID, "op_id(5)"},
      {"absent location field reads attribute 0", 0, "op_id(77)"},
      {"not a dictionary", integer, "unknown"},
      {"index out of range", 100000, "unknown"},
      {"dictionary containing itself", loop, "unknown"},
  };
  std::vector<OperationSpec> operations;
  for (const Row &row : rows)
    operations.push_back(moveAt(row.location));
  builder.addFunction({.symbol = symbol, .regions = {{.operations = operations}}});
  const Zulk::Program program = programFromBuiltFile(builder.build());

  for (uint32_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(programLocation(program, programOperation(program, 0, 0, i)).description(), rows[i].text);
  }
}

TEST(OperationLocationTest, DecodeAllLocationsVisitsEveryOperationInOrder) {
  ProgramFileBuilder builder;
  const uint32_t a = builder.addFileLineColLocation("a", 1, 1);
  const uint32_t b = builder.addOpIdLocation(2);
  const uint32_t c = builder.addNameLocation("c");
  const uint32_t loop = builder.addIntegerAttr(0) + 4;
  builder.addNameLocation("loop", loop);
  const uint32_t symbol = builder.addSymbol({.name = "f"});
  builder.addFunction({.symbol = symbol,
                       .regions = {{.operations = {moveAt(a)}}, {.operations = {moveAt(b), moveAt(loop)}}}});
  builder.addFunction({.symbol = symbol, .regions = {{.operations = {}}, {.operations = {moveAt(c)}}}});
  const Zulk::Program program = programFromBuiltFile(builder.build());

  std::vector<std::string> texts;
  for (const Location &location : decodeAllLocations(program))
    texts.push_back(location.description());
  EXPECT_EQ(texts, (std::vector<std::string>{"file(a:1:1)", "op_id(2)", "unknown", "named('c')"}));
}

// --- Locations from source positions ----------------------------------------------------

/// A program whose symbol table has no attribute values, with the given
/// source files (a name, or none), source positions (file, line, column)
/// and one function of one region whose operations have these register
/// reservation vectors (or none).
struct PositionsProgram {
  std::vector<std::optional<std::string>> files;
  std::optional<std::vector<std::array<uint32_t, 3>>> positions;
  std::vector<std::optional<std::vector<uint32_t>>> operations;

  BuiltFile build() const {
    using namespace QUIB_FB;
    flatbuffers::FlatBufferBuilder fbb;
    std::vector<flatbuffers::Offset<QUIB_FB_SourceFile>> fileTables;
    for (const auto &name : files)
      fileTables.push_back(CreateQUIB_FB_SourceFile(fbb, name ? fbb.CreateString(*name) : 0));
    flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<QUIB_FB_SourcePosition>>> positionVector;
    if (positions) {
      std::vector<flatbuffers::Offset<QUIB_FB_SourcePosition>> tables;
      for (const auto &[file, line, column] : *positions)
        tables.push_back(CreateQUIB_FB_SourcePosition(fbb, file, line, column));
      positionVector = fbb.CreateVector(tables);
    }
    std::vector<flatbuffers::Offset<QUIB_FB_Operation>> operationTables;
    for (const auto &reserved : operations) {
      auto inputs = fbb.CreateVector(std::vector<uint32_t>{0});
      auto outputs = fbb.CreateVector(std::vector<uint32_t>{1});
      auto reservedVector = reserved ? fbb.CreateVector(*reserved) : 0;
      operationTables.push_back(CreateQUIB_FB_Operation(
          fbb, QUIB_FB_Opcode::move, CreateQUIB_FB_Move(fbb).Union(), inputs, outputs, reservedVector));
    }
    auto region = CreateQUIB_FB_Region(fbb, fbb.CreateVector(operationTables));
    auto function =
        CreateQUIB_FB_Function(fbb, 0, fbb.CreateVector(std::vector<uint32_t>{2}),
                               fbb.CreateVector(std::vector<flatbuffers::Offset<QUIB_FB_Region>>{region}));
    auto symbolTable =
        CreateQUIB_FB_SymbolTable(fbb, fbb.CreateVector(std::vector<flatbuffers::Offset<QUIB_FB_Type>>{}), 0,
                                  0, fbb.CreateVector(std::vector<flatbuffers::Offset<QUIB_FB_Symbol>>{}));
    auto program =
        CreateQUIB_FB_Program(fbb, CreateQUIB_FB_Platform(fbb, fbb.CreateString("myPlatformId")), symbolTable,
                              fbb.CreateVector(std::vector<flatbuffers::Offset<QUIB_FB_Function>>{function}),
                              fbb.CreateVector(std::vector<uint32_t>{0}),
                              files.empty() ? 0 : fbb.CreateVector(fileTables), positionVector);
    fbb.Finish(program);

    BuiltFile file;
    file.flatBufferSize = fbb.GetSize();
    auto header = TarselSchemas::encodeProgramFileHeader(
        TarselSchemas::ProgramFileHeader::forFlatBufferSize(file.flatBufferSize));
    file.bytes.assign(header.begin(), header.end());
    file.bytes.insert(file.bytes.end(), fbb.GetBufferPointer(), fbb.GetBufferPointer() + file.flatBufferSize);
    return file;
  }
};

std::vector<std::string> operationTexts(const PositionsProgram &spec) {
  const Zulk::Program program = programFromBuiltFile(spec.build());
  std::vector<std::string> texts;
  for (uint32_t i = 0; i < spec.operations.size(); ++i)
    texts.push_back(programLocation(program, programOperation(program, 0, 0, i)).description());
  return texts;
}

TEST(OperationLocationTest, WithoutAttributeValuesTheSourcePositionsAreUsed) {
  const PositionsProgram spec{
      .files = {"a.py", "b.py", "\xFF\xFE.py", std::nullopt},
      .positions = {{{0, 1, 2}, {1, 3, 4}, {2, 5, 6}, {3, 4294967295u, 8}}},
      .operations = {std::nullopt, std::vector<uint32_t>{}, std::vector<uint32_t>{77, 88},
                     std::vector<uint32_t>{9, 9, 9, 9}, std::vector<uint32_t>{0, 0, 0, 0, 0}},
  };
  EXPECT_EQ(operationTexts(spec),
            (std::vector<std::string>{
                "unknown", "fused[]", "fused[file(a.py:1:2), file(b.py:3:4)]",
                "fused[file(a.py:1:2), file(b.py:3:4), file(:5:6), file(:4294967295:8)]",
                "unknown", // more positions than the program has
            }));
}

TEST(OperationLocationTest, MalformedSourcePositionsGiveUnknown) {
  const PositionsProgram badFile{
      .files = {"a.py"}, .positions = {{{1, 1, 2}}}, .operations = {std::vector<uint32_t>{0}}};
  EXPECT_EQ(operationTexts(badFile), (std::vector<std::string>{"unknown"}));
  const PositionsProgram noFiles{
      .files = {}, .positions = {{{0, 1, 2}}}, .operations = {std::vector<uint32_t>{0}}};
  EXPECT_EQ(operationTexts(noFiles), (std::vector<std::string>{"unknown"}));
  const PositionsProgram noPositions{
      .files = {"a.py"}, .positions = std::nullopt, .operations = {std::vector<uint32_t>{0}}};
  EXPECT_EQ(operationTexts(noPositions), (std::vector<std::string>{"unknown"}));
}

// --- Locations from debug-info readers ----------------------------------------------------

/// A debug-info reader stand-in: knows some identifiers, may have lost an
/// entry, may fail to build a location.
struct FakeReader {
  std::map<uint32_t, std::string> known;
  bool entriesMissing = false;
  bool locationThrows = false;

  std::optional<size_t> findTableEntry(uint32_t id) const {
    if (!known.count(id))
      return std::nullopt;
    return static_cast<size_t>(id);
  }
  const std::string *cachedEntry(size_t index) const {
    if (entriesMissing)
      return nullptr;
    return &known.at(static_cast<uint32_t>(index));
  }
  Location location(const std::string &fileName) const {
    if (locationThrows)
      throw std::runtime_error("bad entry");
    return Location::file(FileLocation{fileName, 1, 1, std::nullopt, std::nullopt});
  }
};

TEST(OperationLocationTest, DebugInfoReadersAreAskedInOrderAndFailuresSkipped) {
  ProgramFileBuilder builder;
  const uint32_t stored = builder.addFileLineColLocation("program.py", 9, 9);
  const uint32_t symbol = builder.addSymbol({.name = "f"});
  builder.addFunction(
      {.symbol = symbol,
       .regions = {{.operations = {moveAt(stored, 7), moveAt(stored, -1), moveAt(stored, 0)}}}});
  const Zulk::Program program = programFromBuiltFile(builder.build());
  const QUIB_FB::QUIB_FB_Operation &seven = programOperation(program, 0, 0, 0);
  const QUIB_FB::QUIB_FB_Operation &none = programOperation(program, 0, 0, 1);
  const QUIB_FB::QUIB_FB_Operation &zero = programOperation(program, 0, 0, 2);

  auto fileOf = [](const std::optional<Location> &location) -> std::string {
    if (!location)
      return "none";
    const FileLocation *file = location->getIf<FileLocation>();
    return file ? file->fileName : location->description();
  };

  const FakeReader unaware{.known = {{1, "other.py"}}};
  const FakeReader second{.known = {{7, "second.py"}, {0, "zero.py"}, {0xFFFFFFFFu, "all-ones.py"}}};
  const FakeReader third{.known = {{7, "third.py"}}};
  const FakeReader throwing{.known = {{7, "throwing.py"}}, .locationThrows = true};
  const FakeReader lost{.known = {{7, "lost.py"}}, .entriesMissing = true};

  EXPECT_EQ(fileOf(debugInfoLocation(std::vector<FakeReader>{unaware, second, third}, seven)), "second.py");
  EXPECT_EQ(fileOf(debugInfoLocation(std::vector<FakeReader>{throwing, lost, third}, seven)), "third.py");
  EXPECT_EQ(fileOf(debugInfoLocation(std::vector<FakeReader>{throwing, lost, unaware}, seven)), "none");
  EXPECT_EQ(fileOf(debugInfoLocation(std::vector<FakeReader>{}, seven)), "none");
  // Identifier 0 is looked up like any other; -1 is looked up as all ones.
  EXPECT_EQ(fileOf(debugInfoLocation(std::vector<FakeReader>{second}, zero)), "zero.py");
  EXPECT_EQ(fileOf(debugInfoLocation(std::vector<FakeReader>{second}, none)), "all-ones.py");

  // Readers may be held through pointers.
  std::vector<std::shared_ptr<FakeReader>> shared = {std::make_shared<FakeReader>(unaware),
                                                     std::make_shared<FakeReader>(third)};
  EXPECT_EQ(fileOf(debugInfoLocation(shared, seven)), "third.py");

  // The program's own location when no reader knows the operation.
  EXPECT_EQ(operationLocation(std::vector<FakeReader>{throwing}, program, seven).description(),
            "file(program.py:9:9)");
  EXPECT_EQ(operationLocation(std::vector<FakeReader>{second}, program, seven).description(),
            "file(second.py:1:1)");
}

} // namespace
