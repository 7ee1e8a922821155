// The debug-info writer: the file's header and tables, op ids from
// attributes and location metadata, deduplication, and the runtime's reader
// reading back what was written.

#include "compiler/serialization/DebugInfoWriter.h"

#include "compiler/dialects/RegisterDialects.h"
#include "compiler/dialects/aicode/AICodeDialect.h"

#include "TarselRuntime/Program/DebugInfoReader.h"
#include "schemas/DebugInfoFileHeader.h"
#include "schemas/debuginfo_generated.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/DialectRegistry.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/Parser/Parser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace mlir;
using namespace DEBUGINFO_FB;
using TarselRuntime::DebugInfoReader;
using TarselRuntime::FileLocation;
using RLocation = TarselRuntime::Location;

namespace {

// Files, a compile unit, two subprograms and call sites used by the modules
// of these tests.
constexpr const char *kPrelude = R"(
#a = #aicode.debuginfo.file_v1<filename = "a.py", directory = "/src", sha256Sum = "00ff">
#b = #aicode.debuginfo.file_v1<filename = "b.py", directory = "", sha256Sum = "">
#main = #aicode.debuginfo.file_v1<filename = "main.py", directory = "", sha256Sum = "">
#unit = #aicode.debuginfo.compile_unit_v1<sourceLanguage = "python", file = #main, producer = "tool", optimized = true, flags = "", allFiles = #a, #b>
#f = #aicode.debuginfo.subprogram_v1<typeAttr = none, compileUnit = #unit, file = #a, name = "f", linkageName = "mod.f">
#g = #aicode.debuginfo.subprogram_v1<typeAttr = none, compileUnit = unit, file = #b, name = "g", linkageName = "">
#site1 = #aicode.debuginfo.location_v1<src = <file = #main, startLine = 10, startColumn = 1, endLine = 0, endColumn = 0>, scope = unit>
#site2 = #aicode.debuginfo.location_v1<src = <file = #main, startLine = 20, startColumn = 1, endLine = 0, endColumn = 0>, scope = unit>
)";

class DebugInfoWriterTest : public ::testing::Test {
protected:
  DebugInfoWriterTest() : context(registry()) {
    context.loadAllAvailableDialects();
    context.allowUnregisteredDialects();
    handler.emplace(&context, [this](Diagnostic &diagnostic) {
      messages.push_back(diagnostic.str());
      return success();
    });
  }

  static DialectRegistry registry() {
    DialectRegistry registry;
    tarsel::registerTarselDialects(registry);
    return registry;
  }

  /// Writes the debug-info file of `body` (after the prelude) with op ids
  /// in `attribute`; empty when the writer fails.
  std::string write(llvm::StringRef body, llvm::StringRef attribute = "zulk_op_id") {
    module = parseSourceString<ModuleOp>((kPrelude + body).str(), &context);
    EXPECT_TRUE(module) << body.str();
    if (!module)
      return {};
    std::string bytes;
    llvm::raw_string_ostream os(bytes);
    if (failed(tarsel::writeDebugInfoFlatBuffer(*module, os, attribute)))
      EXPECT_TRUE(bytes.empty()) << "a failed write wrote something";
    return bytes;
  }

  /// The root table of a written file, after the generated verifier.
  static const DEBUGINFO_FB_DebugInfoTables *tablesOf(const std::string &file) {
    EXPECT_GT(file.size(), TarselSchemas::debugInfoFileHeaderSize);
    auto *buffer = reinterpret_cast<const uint8_t *>(file.data()) + TarselSchemas::debugInfoFileHeaderSize;
    flatbuffers::Verifier verifier(buffer, file.size() - TarselSchemas::debugInfoFileHeaderSize);
    EXPECT_TRUE(VerifyDEBUGINFO_FB_DebugInfoTablesBuffer(verifier));
    return GetDEBUGINFO_FB_DebugInfoTables(buffer);
  }

  /// The runtime's reader over a copy of `file`, aligned as a mapping is.
  static std::shared_ptr<DebugInfoReader> readerOf(const std::string &file) {
    auto *start = new std::byte[file.size()];
    std::memcpy(start, file.data(), file.size());
    TarselRuntime::SharedBytes bytes(TarselRuntime::SharedMutableBytes::make(
        {start, start + file.size()},
        [](TarselRuntime::SharedMutableBytes::Buffer buffer) { delete[] buffer.start; }));
    return std::make_shared<DebugInfoReader>(std::move(bytes), "test.dbginfo");
  }

  static RLocation fileAt(std::string name, int64_t line, int64_t column) {
    return RLocation::file(FileLocation{std::move(name), line, column, std::nullopt, std::nullopt});
  }
  static RLocation named(std::string name, RLocation inner) {
    return RLocation::named(TarselRuntime::NamedLocation{std::move(name), std::move(inner)});
  }
  static RLocation call(RLocation caller, RLocation callee) {
    return RLocation::call(TarselRuntime::CallSiteLocation{std::move(caller), std::move(callee)});
  }

  MLIRContext context;
  std::optional<ScopedDiagnosticHandler> handler;
  std::vector<std::string> messages;
  OwningOpRef<ModuleOp> module;
};

/// A location in `file` at `line`:`column` in `scope`, with extra struct text.
std::string loc(llvm::StringRef file, int line, int column, llvm::StringRef scope = "unit",
                llvm::StringRef extra = "") {
  return ("loc(#aicode.debuginfo.location_v1<src = <file = " + file + ", startLine = " +
          std::to_string(line) + ", startColumn = " + std::to_string(column) +
          ", endLine = 0, endColumn = 0>, scope = " + scope + extra + ">)")
      .str();
}

TEST_F(DebugInfoWriterTest, TheFileHasItsHeaderTablesAndVersion) {
  // The first file written is a.py, in a subprogram of b.py: readers take
  // file index 0 as the file of the scope.
  std::string file = write("\"t.op\"() {zulk_op_id = 1 : ui32} : () -> () " + loc("#a", 3, 4, "#g") +
                           "\n\"t.op\"() {zulk_op_id = 2 : ui32} : () -> () " +
                           loc("#b", 7, 1, "#f", ", inlinedAt = #site1") + "\n");
  ASSERT_FALSE(file.empty());
  const auto *bytes = reinterpret_cast<const uint8_t *>(file.data());
  auto header = TarselSchemas::decodeDebugInfoFileHeader(
      std::span<const uint8_t, TarselSchemas::debugInfoFileHeaderSize>(bytes, 64));
  EXPECT_EQ(std::string(file.data(), 4), "dbgi");
  EXPECT_EQ(header.zero, 0u);
  EXPECT_EQ(header.flatBufferOffset, 64u);
  EXPECT_EQ(header.flatBufferEnd, file.size());
  EXPECT_EQ(header.reserved, (std::array<uint64_t, 5>{}));

  const DEBUGINFO_FB_DebugInfoTables *tables = tablesOf(file);
  ASSERT_TRUE(tables->version());
  EXPECT_EQ(tables->version()->version()->str(), "QUIB-1.0");
  EXPECT_EQ(tables->version()->opIdAttribute()->str(), "zulk_op_id");
  ASSERT_TRUE(tables->operations());
  EXPECT_EQ(tables->operations()->size(), 2u);
  // The file "unknown" comes first, so the first source file is not index 0.
  ASSERT_TRUE(tables->files());
  EXPECT_EQ(tables->files()->Get(0)->filename()->str(), "unknown");
  EXPECT_EQ(tables->files()->Get(0)->directory()->str(), "");
  EXPECT_EQ(tables->files()->Get(0)->sha256Sum()->str(), "");
  EXPECT_EQ(tables->files()->Get(1)->filename()->str(), "a.py");

  // The compile unit of `f`: its main file and all files, by index.
  ASSERT_TRUE(tables->compileUnits());
  ASSERT_EQ(tables->compileUnits()->size(), 1u);
  const auto *unit = tables->compileUnits()->Get(0);
  EXPECT_EQ(unit->sourceLanguage()->str(), "python");
  EXPECT_EQ(tables->files()->Get(unit->file())->filename()->str(), "main.py");
  EXPECT_TRUE(unit->optimized());
  EXPECT_FALSE(unit->flags());
  ASSERT_TRUE(unit->allFiles());
  std::vector<std::string> allFiles;
  for (uint32_t index : *unit->allFiles())
    allFiles.push_back(tables->files()->Get(index)->filename()->str());
  EXPECT_EQ(allFiles, (std::vector<std::string>{"a.py", "b.py"}));

  std::shared_ptr<DebugInfoReader> reader = readerOf(file);
  EXPECT_TRUE(reader->isMainProgramDebugInfo());
  EXPECT_EQ(reader->location(1), named("g", fileAt("/src/a.py", 3, 4)));
  EXPECT_EQ(reader->location(2), named("f", call(fileAt("main.py", 10, 1), fileAt("b.py", 7, 1))));
}

TEST_F(DebugInfoWriterTest, AnInlinedLocationKeepsItsOwnCallChain) {
  // One callee position inlined at two sites gives two entries; an op
  // inlined through two levels reads back its whole chain.
  std::string inner = "#aicode.debuginfo.location_v1<src = <file = #b, startLine = 5, startColumn = 2, "
                      "endLine = 0, endColumn = 0>, scope = unit, inlinedAt = #site2>";
  std::string file = write(
      "\"t.op\"() {zulk_op_id = 1 : ui32} : () -> () " + loc("#a", 5, 2, "unit", ", inlinedAt = #site1") +
      "\n\"t.op\"() {zulk_op_id = 2 : ui32} : () -> () " + loc("#a", 5, 2, "unit", ", inlinedAt = #site2") +
      "\n\"t.op\"() {zulk_op_id = 3 : ui32} : () -> () " + loc("#a", 5, 2, "unit", ", inlinedAt = " + inner) +
      "\n");
  std::shared_ptr<DebugInfoReader> reader = readerOf(file);
  RLocation callee = fileAt("/src/a.py", 5, 2);
  EXPECT_EQ(reader->location(1), call(fileAt("main.py", 10, 1), callee));
  EXPECT_EQ(reader->location(2), call(fileAt("main.py", 20, 1), callee));
  EXPECT_EQ(reader->location(3),
            call(call(fileAt("main.py", 20, 1), fileAt("b.py", 5, 2)), callee));
}

TEST_F(DebugInfoWriterTest, EntriesAreSharedAndTheFirstKeepsThem) {
  std::string file = write(R"(
    // Post-order: the nested op is met first and keeps op id 5.
    "t.outer"() ({
      "t.op"() {zulk_op_id = 5 : ui32} : () -> () )" + loc("#a", 1, 1) + R"(
    }) {zulk_op_id = 5 : ui32} : () -> () )" + loc("#a", 2, 1) + R"(
    // A subprogram keeps the line of the location that named it first.
    "t.op"() {zulk_op_id = 6 : ui32} : () -> () )" + loc("#a", 12, 1, "#f") + R"(
    "t.op"() {zulk_op_id = 7 : ui32} : () -> () )" + loc("#a", 30, 1, "#f") + R"(
    // Ranges from one start share the first one's end.
    "t.op"() {zulk_op_id = 8 : ui32} : () -> () loc(#aicode.debuginfo.location_v1<src = <file = #b, startLine = 4, startColumn = 1, endLine = 4, endColumn = 9>, scope = unit>)
    "t.op"() {zulk_op_id = 9 : ui32} : () -> () loc(#aicode.debuginfo.location_v1<src = <file = #b, startLine = 4, startColumn = 1, endLine = 6, endColumn = 2>, scope = unit>)
  )");
  const DEBUGINFO_FB_DebugInfoTables *tables = tablesOf(file);
  std::shared_ptr<DebugInfoReader> reader = readerOf(file);
  EXPECT_EQ(reader->location(5), fileAt("/src/a.py", 1, 1));
  ASSERT_TRUE(tables->subprograms());
  ASSERT_EQ(tables->subprograms()->size(), 1u);
  EXPECT_EQ(tables->subprograms()->Get(0)->line(), 12u);
  EXPECT_EQ(tables->subprograms()->Get(0)->linkageName()->str(), "mod.f");
  EXPECT_EQ(reader->locationIndex(8), reader->locationIndex(9));
  EXPECT_EQ(reader->location(9),
            RLocation::file(FileLocation{"b.py", 4, 1, int64_t{4}, int64_t{9}}));
  // Every operation entry has a distinct op id, in the order first met.
  std::vector<uint32_t> ids;
  for (const auto *entry : *tables->operations())
    ids.push_back(entry->opId());
  EXPECT_EQ(ids, (std::vector<uint32_t>{5, 6, 7, 8, 9}));
}

TEST_F(DebugInfoWriterTest, EveryLocationOfAFusedLocationIsAdded) {
  // The first in pre-order is the operation's; the second gets an entry
  // that no operation refers to.
  std::string first = loc("#a", 1, 1).substr(4);
  std::string second = loc("#b", 2, 2).substr(4);
  first.pop_back();
  second.pop_back();
  std::string file = write("\"t.op\"() {zulk_op_id = 1 : ui32} : () -> () loc(fused[" + first + ", " +
                           second + "])\n");
  const DEBUGINFO_FB_DebugInfoTables *tables = tablesOf(file);
  ASSERT_TRUE(tables->locations());
  EXPECT_EQ(tables->locations()->size(), 2u);
  EXPECT_EQ(readerOf(file)->location(1), fileAt("/src/a.py", 1, 1));
}

struct OpIdCase {
  const char *name;
  const char *attribute;
  std::string operation;
  std::vector<uint32_t> ids;
  const char *versionName;
};

TEST_F(DebugInfoWriterTest, OpIdsComeFromTheAttributeOrLocationMetadata) {
  const std::string opIdEntry =
      "<\"op_id\": <value = #aicode.serialization.dictionary<{<\"type\" = [#aicode.serialization.string<\"zulk\">]>, "
      "<\"value\" = [#aicode.serialization.integer<(64bit unsigned) 4294967298>]>}>>>";
  const std::string withEntry = "\"t.op\"() : () -> () " + loc("#a", 1, 1, "unit", ", metadata = " + opIdEntry);
  const std::string namedEntry =
      "\"t.op\"() : () -> () " + loc("#a", 2, 1, "unit", ", metadata = <\"zulk_op_id\": <value = 7 : ui32>>");
  const std::string onOp = "\"t.op\"() {zulk_op_id = 3 : ui32, id = 4 : ui32} : () -> () " + loc("#a", 3, 1);
  const OpIdCase cases[] = {
      // The low 32 bits of the metadata's integer.
      {"op_id metadata", "zulk_op_id", withEntry, {2}, "zulk_op_id"},
      {"entry named like the attribute", "zulk_op_id", namedEntry, {7}, "zulk_op_id"},
      {"attribute first", "zulk_op_id", onOp + "\n" + withEntry, {3, 2}, "zulk_op_id"},
      // Without a prefix only the attribute counts, and the version names
      // no attribute.
      {"no prefix", "id", onOp + "\n" + withEntry, {4}, ""},
      {"leading underscore", "_id", withEntry, {}, "_id"},
      // Another prefix does not match the "type" of the entry.
      {"other prefix", "tile_id", withEntry, {}, "tile_id"},
  };
  for (const OpIdCase &c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = write(c.operation, c.attribute);
    const DEBUGINFO_FB_DebugInfoTables *tables = tablesOf(file);
    std::vector<uint32_t> ids;
    if (tables->operations())
      for (const auto *entry : *tables->operations())
        ids.push_back(entry->opId());
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(tables->version()->opIdAttribute()->str(), c.versionName);
  }
}

TEST_F(DebugInfoWriterTest, OperationsWithoutDebugLocationsUseTheirSourceAttribute) {
  std::string file = write(R"(
    "t.op"() {zulk_op_id = 1 : ui32, where = #aicode.debuginfo.source_location_v1<file = #b, startLine = 8, startColumn = 3, endLine = 9, endColumn = 1>} : () -> ()
    "t.op"() {zulk_op_id = 2 : ui32} : () -> ()
  )");
  std::shared_ptr<DebugInfoReader> reader = readerOf(file);
  EXPECT_EQ(reader->location(1), RLocation::file(FileLocation{"b.py", 8, 3, int64_t{9}, int64_t{1}}));
  EXPECT_FALSE(reader->locationIndex(2));
  EXPECT_EQ(reader->operationCount(), 1u);
}

TEST_F(DebugInfoWriterTest, AModuleWithoutOpIdsHasNoOperationMap) {
  std::string file = write("\"t.op\"() : () -> () " + loc("#a", 1, 1) + "\n");
  EXPECT_FALSE(tablesOf(file)->operations());
  EXPECT_ANY_THROW(readerOf(file));
}

TEST_F(DebugInfoWriterTest, MetadataIsEncodedByKindAndShared) {
  std::string metadata =
      "<\"int\": <value = 5 : ui64>>, <\"float\": <value = 1.5 : f32>>, "
      "<\"text\": <value = #aicode.serialization.string<\"hello\">>>, "
      "<\"dict\": <value = {z = 1 : ui8, a = \"x\"}>>, "
      "<\"sdict\": <value = #aicode.serialization.dictionary<{<\"k\" = [1 : ui8]>, <\"empty\">, <\"k\" = [2 : ui8]>}>>>, "
      "<\"list\": <value = [#aicode.serialization.integer<(8bit unsigned) 3>, [\"y\"]]>>";
  std::string file = write("\"t.op\"() {zulk_op_id = 1 : ui32} : () -> () " +
                           loc("#a", 1, 1, "unit", ", metadata = " + metadata) +
                           "\n\"t.op\"() {zulk_op_id = 2 : ui32} : () -> () " +
                           loc("#b", 1, 1, "unit", ", metadata = " + metadata) + "\n");
  const DEBUGINFO_FB_DebugInfoTables *tables = tablesOf(file);
  const auto *first = tables->locations()->Get(*readerOf(file)->locationIndex(1))->metadata();
  const auto *second = tables->locations()->Get(*readerOf(file)->locationIndex(2))->metadata();
  ASSERT_TRUE(first && second);
  ASSERT_EQ(first->size(), 6u);
  using Type = DEBUGINFO_FB_DebugInfoMetadataValue;
  const std::vector<Type> types = {Type::DEBUGINFO_FB_DebugInfoIntegerValue,
                                   Type::DEBUGINFO_FB_DebugInfoUnsupportedValue,
                                   Type::DEBUGINFO_FB_DebugInfoStringValue,
                                   Type::DEBUGINFO_FB_DebugInfoDictionaryValue,
                                   Type::DEBUGINFO_FB_DebugInfoDictionaryValue,
                                   Type::DEBUGINFO_FB_DebugInfoArrayValue};
  for (size_t i = 0; i < types.size(); ++i) {
    EXPECT_EQ(first->Get(i)->value_type(), types[i]) << i;
    // The two locations share one table per entry.
    EXPECT_EQ(first->Get(i), second->Get(i)) << i;
  }
  EXPECT_EQ(first->Get(0)->value_as_DEBUGINFO_FB_DebugInfoIntegerValue()->value(), 5u);

  using Value = TarselRuntime::Metadata::Value;
  std::vector<TarselRuntime::Metadata> read = readerOf(file)->location(1).metadata();
  ASSERT_EQ(read.size(), 6u);
  EXPECT_EQ(read[2].value, Value::string("hello"));
  Value::Dictionary dictionary;
  dictionary.insert_or_assign("a", Value::string("x"));
  dictionary.insert_or_assign("z", Value::integer(1));
  EXPECT_EQ(read[3].value, Value::dictionary(dictionary));
  // Entries without a parameter are left out; a repeated key keeps its last.
  Value::Dictionary serialized;
  serialized.insert_or_assign("k", Value::integer(2));
  EXPECT_EQ(read[4].value, Value::dictionary(serialized));
  EXPECT_EQ(read[5].value, Value::array({Value::integer(3), Value::array({Value::string("y")})}));
}

TEST_F(DebugInfoWriterTest, AMetadataLocationLiesInTheUnknownFile) {
  std::string file = write(R"(
    "t.op"() {zulk_op_id = 1 : ui32} : () -> () loc(#aicode.debuginfo.metadata_location_v1<[<"note": <value = "x">>]>)
  )");
  const DEBUGINFO_FB_DebugInfoTables *tables = tablesOf(file);
  ASSERT_TRUE(tables->locations());
  const DEBUGINFO_FB_DebugInfoLocation *location = tables->locations()->Get(0);
  EXPECT_EQ(tables->files()->Get(location->file())->filename()->str(), "unknown");
  EXPECT_EQ(location->startLine(), 0u);
  EXPECT_FALSE(location->hasSubprogram());
  EXPECT_EQ(location->inlinedAt(), -1);
  EXPECT_EQ(tables->files()->size(), 1u);
}

TEST_F(DebugInfoWriterTest, RefusalsWriteNothing) {
  // An operation that is not isolated from above.
  ASSERT_TRUE(write("func.func @f() { return }").size() > 0);
  Operation *returnOp = &module->getBody()->front().getRegion(0).front().front();
  std::string bytes;
  llvm::raw_string_ostream os(bytes);
  messages.clear();
  EXPECT_TRUE(failed(tarsel::writeDebugInfoFlatBuffer(returnOp, os, "zulk_op_id")));
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(messages,
            std::vector<std::string>{"operation must have IsolatedFromAbove trait for debug serialization"});

  // Locations nested past the bound.
  auto fileAttr = AICode::DebugInfoFileV1Attr::get(&context, "deep.py", "", "");
  auto source = AICode::DebugInfoSourceLocationV1Attr::get(fileAttr, 1, 1);
  AICode::DebugInfoLocationV1LocAttr deep;
  for (int level = 0; level < 600; ++level)
    deep = AICode::DebugInfoLocationV1LocAttr::get(&context, source, UnitAttr::get(&context), deep, {}, {});
  module->getBody()->front().setLoc(deep);
  messages.clear();
  EXPECT_TRUE(failed(tarsel::writeDebugInfoFlatBuffer(*module, os, "zulk_op_id")));
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(messages, std::vector<std::string>{"debug information nested deeper than 512 levels"});
}

TEST_F(DebugInfoWriterTest, AStreamThatFailsFailsTheWrite) {
  std::error_code error;
  llvm::raw_fd_ostream full("/dev/full", error);
  if (error)
    GTEST_SKIP() << "no /dev/full here";
  module = parseSourceString<ModuleOp>("module {}", &context);
  ASSERT_TRUE(module);
  EXPECT_TRUE(failed(tarsel::writeDebugInfoFlatBuffer(*module, full, "zulk_op_id")));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("cannot write the debug-info file: ", 0), 0u) << messages[0];
  full.clear_error();
}

} // namespace
