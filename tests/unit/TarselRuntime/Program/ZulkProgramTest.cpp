#include "TarselRuntime/Program/ZulkProgram.h"

#include "tests/support/BuiltFile.h"
#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace TarselRuntime::Zulk {
namespace {

using namespace TarselTestSupport;
using namespace QUIB_FB;
using TarselRuntimeTests::programFromBuiltFile;

constexpr const char *skipVariable = "ZULK_SKIP_VERSION_CHECK";

/// Saves ZULK_SKIP_VERSION_CHECK, unsets it for the test and restores it.
class ZulkProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (const char *value = std::getenv(skipVariable))
      savedSkip_ = value;
    ::unsetenv(skipVariable);
  }
  void TearDown() override {
    if (savedSkip_)
      ::setenv(skipVariable, savedSkip_->c_str(), 1);
    else
      ::unsetenv(skipVariable);
  }

  TemporaryDirectory directory_;

private:
  std::optional<std::string> savedSkip_;
};

/// A small program: one symbol named `name`, one function, a dictionary and
/// two data segments (4 bytes, then 3).
BuiltFile smallProgram(const std::string &name = "main") {
  ProgramFileBuilder builder;
  uint32_t f32 = builder.addScalarType(TarselNumerics::ScalarType::float32);
  uint32_t answer = builder.addIntegerAttr(42);
  uint32_t attributes = builder.addDictionaryAttr({{"answer", answer}});
  uint32_t symbol = builder.addSymbol({.name = name,
                                       .inputTypes = {f32},
                                       .resultTypes = {f32},
                                       .outputIntents = {OutputIntent::return_},
                                       .attributes = attributes});
  builder.addFunction({.symbol = symbol,
                       .regions = {{.operations = {OperationSpec::move(0, 1),
                                                   OperationSpec::jump(2)}}},
                       .publicName = name});
  builder.addDataSegment(std::vector<uint8_t>{1, 2, 3, 4});
  builder.addDataSegment(std::vector<uint8_t>{5, 6, 7});
  return builder.build();
}

/// Records how often a program released its bytes.
struct ReleaseCounter {
  std::shared_ptr<int> calls = std::make_shared<int>(0);
  /// The release hook for programFromBuiltFile that counts into `calls`.
  std::function<void()> hook() const { return [calls = calls] { ++*calls; }; }
};

/// The error `action` throws; fails the test when it throws none.
ProgramFileError errorOf(const std::function<void()> &action) {
  try {
    action();
  } catch (const ProgramFileError &error) {
    return error;
  }
  ADD_FAILURE() << "expected a ProgramFileError";
  return ProgramFileError::malformed("<no error>");
}

ProgramFileError malformedError(const BuiltFile &file) {
  ProgramFileError error = errorOf([&] { programFromBuiltFile(file); });
  EXPECT_EQ(error.kind(), ProgramFileError::Kind::malformed) << error.what();
  return error;
}

std::vector<uint8_t> bytesOf(const SharedBytes &bytes) {
  std::vector<uint8_t> values;
  for (std::byte b : bytes.span())
    values.push_back(static_cast<uint8_t>(b));
  return values;
}

std::string nameOf(const Program &program) {
  return program.symbol(0).name()->str();
}

// ---------------------------------------------------------------------------
// Finding and mapping the file

TEST_F(ZulkProgramTest, LoadsAProgramFileByPath) {
  BuiltFile file = smallProgram();
  std::string path = directory_.write("model.zulk", file);
  Program program = Program::load(path);

  EXPECT_EQ(program.zulkURL(), path);
  EXPECT_EQ(program.packageURL(), directory_.path());
  EXPECT_EQ(program.dataSegmentsStartOffset(), static_cast<int64_t>(file.flatBufferEnd()));
  EXPECT_EQ(program.flatbufferProgram().zulkBytes.count(),
            static_cast<int64_t>(file.bytes.size()));
  EXPECT_EQ(bytesOf(program.flatbufferProgram().zulkBytes), file.bytes);
  EXPECT_EQ(nameOf(program), "main");
  EXPECT_EQ(bytesOf(program.dataSegment(1)), (std::vector<uint8_t>{5, 6, 7}));
}

TEST_F(ZulkProgramTest, MappingIsReadOnly) {
  std::string path = directory_.write("model.zulk", smallProgram());
  Program program = Program::load(path);
  const std::byte *start = program.flatbufferProgram().zulkBytes.data();
  EXPECT_DEATH(*const_cast<std::byte *>(start) = std::byte{0}, "");
}

TEST_F(ZulkProgramTest, FindsTheProgramFileOfAPackage) {
  struct Case {
    const char *what;
    std::vector<std::string> files;
    std::string expected; // empty: nothing found
  };
  const Case cases[] = {
      {"main-unspecialized first",
       {"a.zulk", "program.zulk", "main-unspecialized.zulk"},
       "main-unspecialized.zulk"},
      {"then program.zulk", {"a.zulk", "program.zulk"}, "program.zulk"},
      {"then a visible .zulk, hidden ones skipped", {".hidden.zulk", "b.zulk"}, "b.zulk"},
      {"other files and capitals are not programs", {"notes.txt", "c.ZULK"}, ""},
      {"only a hidden program", {".only.zulk"}, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryDirectory package;
    for (const std::string &name : c.files)
      package.write(name, smallProgram(name));

    std::string found = findProgramFile(package.path());
    if (c.expected.empty()) {
      EXPECT_EQ(found, package.pathOf("main-unspecialized.zulk"));
      ProgramFileError error = errorOf([&] { Program::load(package.path()); });
      EXPECT_EQ(error.kind(), ProgramFileError::Kind::system);
      EXPECT_EQ(error.errorNumber(), ENOENT);
      continue;
    }
    EXPECT_EQ(found, package.pathOf(c.expected));
    Program program = Program::load(package.path());
    EXPECT_EQ(nameOf(program), c.expected) << "the chosen file was mapped";
    EXPECT_EQ(program.zulkURL(), package.pathOf(c.expected));
    EXPECT_EQ(program.packageURL(), package.path());
  }
}

TEST_F(ZulkProgramTest, ExtensionInCapitalsIsSearchedAsADirectory) {
  std::string package = directory_.pathOf("bundle.ZULK");
  ASSERT_EQ(::mkdir(package.c_str(), 0755), 0);
  smallProgram("inner").writeTo(package + "/program.zulk");
  Program program = Program::load(package);
  EXPECT_EQ(nameOf(program), "inner");
  EXPECT_EQ(program.packageURL(), package);
}

TEST_F(ZulkProgramTest, MissingDirectoryFallsBackToTheDefaultName) {
  std::string missing = directory_.pathOf("no-such-package");
  EXPECT_EQ(findProgramFile(missing), missing + "/main-unspecialized.zulk");
}

TEST_F(ZulkProgramTest, SystemFailuresCarryTheRealErrorNumber) {
  std::string regular = directory_.write("regular.zulk", smallProgram());
  std::string empty = directory_.pathOf("empty.zulk");
  BuiltFile{}.writeTo(empty);
  std::string folder = directory_.pathOf("folder.zulk");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);

  struct Case {
    std::string path;
    std::string failingPath;
    int errorNumber;
  };
  const Case cases[] = {
      {directory_.pathOf("missing"), directory_.pathOf("missing/main-unspecialized.zulk"),
       ENOENT},
      {directory_.pathOf("missing.zulk"), directory_.pathOf("missing.zulk"), ENOENT},
      // A regular file used as a directory: the open fails with ENOTDIR, not
      // a generic "not found".
      {regular + "/inner.zulk", regular + "/inner.zulk", ENOTDIR},
      // The system refuses to map zero bytes.
      {empty, empty, EINVAL},
      {folder, folder, EISDIR},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    ProgramFileError error = errorOf([&] { Program::load(c.path); });
    EXPECT_EQ(error.kind(), ProgramFileError::Kind::system);
    EXPECT_EQ(error.errorNumber(), c.errorNumber);
    EXPECT_EQ(error.errorCode(), std::error_code(c.errorNumber, std::generic_category()));
    std::string message = error.what();
    EXPECT_NE(message.find("'" + c.failingPath + "'"), std::string::npos) << message;
    EXPECT_NE(message.find(std::generic_category().message(c.errorNumber)), std::string::npos)
        << message;
  }
}

// ---------------------------------------------------------------------------
// Header, version and FlatBuffer checks

TEST_F(ZulkProgramTest, ShortOrForeignHeaderIsMissing) {
  BuiltFile threeBytes;
  threeBytes.bytes = {'z', 'u', 'l'};
  std::string path = directory_.write("short.zulk", threeBytes);
  ProgramFileError fromFile = errorOf([&] { Program::load(path); });
  EXPECT_EQ(fromFile.kind(), ProgramFileError::Kind::malformed);
  EXPECT_STREQ(fromFile.what(), "ZULK header missing.");

  BuiltFile capitals = smallProgram();
  capitals.bytes[0] = 'Z';
  EXPECT_STREQ(malformedError(capitals).what(), "ZULK header missing.");
  EXPECT_STREQ(malformedError(BuiltFile{}).what(), "ZULK header missing.");
}

TEST_F(ZulkProgramTest, VersionCheck) {
  struct Case {
    uint16_t major, minor;
    const char *error; // null: loads
  };
  const Case cases[] = {
      {0, 0, nullptr},
      {0, 5, nullptr},
      {0, 6, "Incompatible ZULK binary: 0.6 for VM version 0.5"},
      {1, 0, "Incompatible ZULK binary: 1.0 for VM version 0.5"},
      {65535, 65535, "Incompatible ZULK binary: 65535.65535 for VM version 0.5"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
    BuiltFile file = smallProgram();
    file.patch<uint16_t>(4, c.major);
    file.patch<uint16_t>(6, c.minor);
    if (c.error)
      EXPECT_STREQ(malformedError(file).what(), c.error);
    else
      EXPECT_EQ(nameOf(programFromBuiltFile(file)), "main");
  }
}

TEST_F(ZulkProgramTest, SkipVersionCheckVariable) {
  BuiltFile future = smallProgram();
  future.patch<uint16_t>(4, 7);
  future.patch<uint16_t>(6, 3);
  const std::string refusal = "Incompatible ZULK binary: 7.3 for VM version 0.5";

  EXPECT_EQ(malformedError(future).what(), refusal);
  ::setenv(skipVariable, "", 1);
  EXPECT_EQ(malformedError(future).what(), refusal) << "an empty value does not skip";
  EXPECT_FALSE(isProgramVersionCompatible(0, 6));

  ::setenv(skipVariable, "1", 1);
  EXPECT_EQ(nameOf(programFromBuiltFile(future)), "main") << "read at every load";
  EXPECT_TRUE(isProgramVersionCompatible(0, 6));

  // Only the version check is skipped.
  BuiltFile badMagic = future;
  badMagic.bytes[3] = 'x';
  EXPECT_STREQ(malformedError(badMagic).what(), "ZULK header missing.");
  ProgramFileBuilder builder;
  builder.omitSymbolTable();
  BuiltFile noSymbols = builder.build();
  noSymbols.patch<uint16_t>(4, 9);
  EXPECT_STREQ(malformedError(noSymbols).what(),
               "Corrupted program file, expected to have SymbolTable.");

  ::unsetenv(skipVariable);
  EXPECT_EQ(malformedError(future).what(), refusal);
}

TEST_F(ZulkProgramTest, MissingSymbolTableIsRefused) {
  ProgramFileBuilder builder;
  builder.omitSymbolTable();
  EXPECT_STREQ(malformedError(builder.build()).what(),
               "Corrupted program file, expected to have SymbolTable.");
}

TEST_F(ZulkProgramTest, RefusesBadFlatBufferRegions) {
  const BuiltFile intact = smallProgram();
  const uint64_t size = intact.bytes.size();
  struct Case {
    const char *what;
    std::function<void(BuiltFile &)> damage;
    const char *messagePart;
  };
  const Case cases[] = {
      {"header cut after the magic", [](BuiltFile &f) { f.bytes.resize(20); }, "header"},
      {"end past the file", [&](BuiltFile &f) { f.patch<uint64_t>(16, size + 1); },
       "does not lie inside the file"},
      {"start after end", [](BuiltFile &f) { f.patch<uint64_t>(8, f.flatBufferEnd() + 8); },
       "does not lie inside the file"},
      {"start far beyond the file", [](BuiltFile &f) { f.patch<uint64_t>(8, ~uint64_t{0}); },
       "does not lie inside the file"},
      {"region too small for the root offset", [](BuiltFile &f) { f.patch<uint64_t>(16, 66); },
       "too small"},
      {"root offset of 2^31", [](BuiltFile &f) { f.patch<uint32_t>(64, 0x80000000u); },
       "failed verification"},
      {"FlatBuffer cut short",
       [](BuiltFile &f) { f.patch<uint64_t>(16, 64 + f.flatBufferSize / 2); },
       "failed verification"},
      {"vector length past the end",
       [](BuiltFile &f) {
         std::size_t functions = f.followOffset(f.fieldOffset(f.rootTableOffset(), 2));
         f.patch<uint32_t>(functions, 0x00FFFFFFu);
       },
       "failed verification"},
      {"string without its terminating zero",
       [](BuiltFile &f) {
         std::size_t platform = f.followOffset(f.fieldOffset(f.rootTableOffset(), 0));
         std::size_t id = f.followOffset(f.fieldOffset(platform, 0));
         std::size_t length = f.read<uint32_t>(id);
         f.bytes[id + 4 + length] = 'x';
       },
       "failed verification"},
      {"FlatBuffer not 8-byte aligned in memory",
       [](BuiltFile &f) {
         f.bytes.insert(f.bytes.begin() + 64, 0);
         f.patch<uint64_t>(8, 65);
         f.patch<uint64_t>(16, f.flatBufferEnd() + 1);
       },
       "aligned"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    BuiltFile file = intact;
    c.damage(file);
    std::string message = malformedError(file).what();
    EXPECT_EQ(message.rfind("Corrupted program file", 0), 0u) << message;
    EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
  }
}

TEST_F(ZulkProgramTest, RefusedBytesAreReleased) {
  BuiltFile file = smallProgram();
  file.patch<uint16_t>(6, 6);
  ReleaseCounter counter;
  EXPECT_THROW(programFromBuiltFile(file, counter.hook()), ProgramFileError);
  EXPECT_EQ(*counter.calls, 1);
}

// ---------------------------------------------------------------------------
// Data segments and the lifetime of the mapping

TEST_F(ZulkProgramTest, DataSegmentsAreViewsOfTheFile) {
  BuiltFile file = smallProgram();
  Program program = programFromBuiltFile(file);
  ASSERT_EQ(program.dataSegmentCount(), 2u);
  const SharedBytes &whole = program.flatbufferProgram().zulkBytes;
  SharedBytes second = program.dataSegment(1);
  EXPECT_EQ(second.backing(), whole.backing());
  EXPECT_EQ(second.startIndex(), static_cast<int64_t>(file.flatBufferEnd()) + 4);
  EXPECT_EQ(second.data(), whole.data() + file.flatBufferEnd() + 4);
  EXPECT_EQ(bytesOf(program.dataSegment(0)), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(ZulkProgramTest, HeldSegmentKeepsTheMapping) {
  ReleaseCounter counter;
  std::optional<Program> program = programFromBuiltFile(smallProgram(), counter.hook());
  std::optional<Program> copy = program;
  std::optional<SharedBytes> segment = program->dataSegment(0);
  program.reset();
  copy.reset();
  EXPECT_EQ(*counter.calls, 0);
  EXPECT_EQ(bytesOf(*segment), (std::vector<uint8_t>{1, 2, 3, 4}));
  segment.reset();
  EXPECT_EQ(*counter.calls, 1) << "released once, after the last holder";
}

TEST_F(ZulkProgramTest, HeldSegmentKeepsAFileMapped) {
  std::string path = directory_.write("model.zulk", smallProgram());
  std::optional<Program> program = Program::load(path);
  SharedBytes segment = program->dataSegment(1);
  program.reset();
  EXPECT_EQ(bytesOf(segment), (std::vector<uint8_t>{5, 6, 7}));
}

TEST_F(ZulkProgramTest, EmptySegmentDoesNotHoldTheMapping) {
  ProgramFileBuilder builder;
  builder.addDataSegment(std::vector<uint8_t>{9});
  uint32_t empty = builder.addDataSegment(std::vector<uint8_t>{});
  ReleaseCounter counter;
  std::optional<Program> program = programFromBuiltFile(builder.build(), counter.hook());
  SharedBytes segment = program->dataSegment(empty);
  EXPECT_NE(segment.backing(), program->flatbufferProgram().zulkBytes.backing());
  program.reset();
  EXPECT_EQ(*counter.calls, 1) << "the program's bytes are gone";
  EXPECT_EQ(segment.count(), 0);
  EXPECT_TRUE(segment.span().empty());
  EXPECT_EQ(segment.slice(0, 0).count(), 0);
}

TEST_F(ZulkProgramTest, RefusesBadDataSegments) {
  constexpr uint64_t largest = std::numeric_limits<int64_t>::max();
  struct Case {
    const char *what;
    uint64_t offset, size;
  };
  // Segment 0 covers the two data bytes; the case's entry is segment 1.
  const Case cases[] = {
      {"offset beyond the signed range", largest + 1, 1},
      {"size beyond the signed range", 0, ~uint64_t{0}},
      {"offset overflows the sum", largest, 1},
      {"size overflows the sum", 1, largest},
      {"runs one byte past the file", 1, 2},
      {"starts past the file", 3, 1},
      {"empty but past the file", 100, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFileBuilder builder;
    builder.addDataSegment(std::vector<uint8_t>{1, 2});
    builder.addDataSegmentEntry(c.offset, c.size);
    Program program = programFromBuiltFile(builder.build());
    EXPECT_EQ(bytesOf(program.dataSegment(0)), (std::vector<uint8_t>{1, 2}));
    ProgramFileError error = errorOf([&] { program.dataSegment(1); });
    EXPECT_EQ(error.kind(), ProgramFileError::Kind::malformed);
  }

  ProgramFileBuilder builder;
  builder.addDataSegment(std::vector<uint8_t>{1, 2});
  builder.addDataSegmentEntry(2, 0); // empty, at the very end: fine
  Program program = programFromBuiltFile(builder.build());
  EXPECT_EQ(program.dataSegment(1).count(), 0);
  for (int64_t index : {int64_t{-1}, int64_t{2}, std::numeric_limits<int64_t>::min()})
    EXPECT_EQ(errorOf([&] { program.dataSegment(index); }).kind(),
              ProgramFileError::Kind::malformed)
        << index;

  Program withoutSegments = programFromBuiltFile(ProgramFileBuilder().build());
  EXPECT_EQ(withoutSegments.dataSegmentCount(), 0u);
  EXPECT_THROW(withoutSegments.dataSegment(0), ProgramFileError);
}

// ---------------------------------------------------------------------------
// Range-checked lookups

TEST_F(ZulkProgramTest, LookupsReturnTheTables) {
  ProgramFileBuilder builder;
  uint32_t f32 = builder.addScalarType(TarselNumerics::ScalarType::float32);
  uint32_t text = builder.addStringAttr("hello");
  uint32_t typeAttr = builder.addTypeAttr(f32);
  uint32_t symbol = builder.addSymbol({.name = "kernel", .inputTypes = {f32}});
  uint32_t file = builder.addSourceFile("m.py");
  uint32_t position = builder.addSourcePosition(file, 3, 4);
  builder.addFunction({.symbol = symbol,
                       .regions = {{.operations = {OperationSpec::call(symbol, {0}, {1})}},
                                   {.operations = {OperationSpec::jump(0)}}}});
  Program program = programFromBuiltFile(builder.build());

  EXPECT_EQ(program.symbol(symbol).name()->str(), "kernel");
  EXPECT_EQ(program.type(f32).name()->str(), "Scalar");
  AttributeRef string = program.attribute(text);
  EXPECT_EQ(string.kind, QUIB_FB_Attribute::QUIB_FB_StringAttr);
  ASSERT_NE(string.as<QUIB_FB_StringAttr>(), nullptr);
  EXPECT_EQ(string.as<QUIB_FB_StringAttr>()->value()->str(), "hello");
  EXPECT_EQ(string.as<QUIB_FB_IntegerAttr>(), nullptr);
  EXPECT_EQ(program.attribute(typeAttr).as<QUIB_FB_TypeAttr>()->type(), f32);
  EXPECT_EQ(program.sourceFile(file).name()->str(), "m.py");
  EXPECT_EQ(program.sourcePosition(position).line(), 3u);

  const QUIB_FB_Function &function = program.function(0);
  ASSERT_EQ(Program::regionCount(function), 2u);
  OperationRef call = Program::operation(Program::region(function, 0), 0);
  ASSERT_NE(call.as<QUIB_FB_Call>(), nullptr);
  EXPECT_EQ(call.as<QUIB_FB_Call>()->symbol(), symbol);
  EXPECT_EQ(call.as<QUIB_FB_Jump>(), nullptr);
  EXPECT_EQ(Program::operation(Program::region(function, 1), 0).opcode, QUIB_FB_Opcode::jump);
}

TEST_F(ZulkProgramTest, LookupsRefuseIndicesOutOfRange) {
  Program program = programFromBuiltFile(smallProgram());
  const QUIB_FB_Function &function = program.function(0);
  const QUIB_FB_Region &region = Program::region(function, 0);
  const std::pair<const char *, std::function<void()>> lookups[] = {
      {"symbol", [&] { program.symbol(static_cast<uint32_t>(program.symbolCount())); }},
      {"type", [&] { program.type(static_cast<uint32_t>(program.typeCount())); }},
      {"attribute", [&] { program.attribute(static_cast<uint32_t>(program.attributeCount())); }},
      {"function", [&] { program.function(static_cast<uint32_t>(program.functionCount())); }},
      {"largest index", [&] { program.symbol(std::numeric_limits<uint32_t>::max()); }},
      {"source file", [&] { program.sourceFile(0); }},
      {"source position", [&] { program.sourcePosition(0); }},
      {"region", [&] { Program::region(function, 1); }},
      {"operation",
       [&] { Program::operation(region, static_cast<uint32_t>(Program::operationCount(region))); }},
  };
  for (const auto &[what, lookup] : lookups) {
    ProgramFileError error = errorOf(lookup);
    EXPECT_EQ(error.kind(), ProgramFileError::Kind::malformed) << what;
    EXPECT_NE(std::string(error.what()).find("out of range"), std::string::npos)
        << what << ": " << error.what();
  }
}

TEST_F(ZulkProgramTest, UnknownUnionCodesAreRefusedWhereRead) {
  ProgramFileBuilder builder;
  auto &fbb = builder.flatBufferBuilder();
  uint32_t unknownCode = builder.addAttribute(static_cast<QUIB_FB_Attribute>(10),
                                              CreateQUIB_FB_IntegerAttr(fbb, 1).Union());
  uint32_t noneCode =
      builder.addAttribute(QUIB_FB_Attribute::NONE, CreateQUIB_FB_IntegerAttr(fbb, 1).Union());
  uint32_t valid = builder.addIntegerAttr(7);
  OperationSpec jumpWithoutPayload = OperationSpec::jump(1);
  jumpWithoutPayload.omitPayload = true;
  builder.addFunction({.regions = {{.operations = {OperationSpec::rawOpcode(11),
                                                   OperationSpec::rawOpcode(0),
                                                   jumpWithoutPayload, OperationSpec::jump(3)}}}});
  Program program = programFromBuiltFile(builder.build());

  EXPECT_EQ(program.attribute(valid).as<QUIB_FB_IntegerAttr>()->value(), 7);
  for (uint32_t index : {unknownCode, noneCode}) {
    ProgramFileError error = errorOf([&] { program.attribute(index); });
    EXPECT_EQ(error.kind(), ProgramFileError::Kind::malformed);
    EXPECT_NE(std::string(error.what()).find("unknown kind"), std::string::npos) << error.what();
  }

  const QUIB_FB_Region &region = Program::region(program.function(0), 0);
  for (uint32_t position : {0u, 1u, 2u})
    EXPECT_EQ(errorOf([&] { Program::operation(region, position); }).kind(),
              ProgramFileError::Kind::malformed)
        << position;
  EXPECT_EQ(Program::operation(region, 3).as<QUIB_FB_Jump>()->destination(), 3u);
}

} // namespace
} // namespace TarselRuntime::Zulk
