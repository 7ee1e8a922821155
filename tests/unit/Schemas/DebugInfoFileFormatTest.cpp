// Debug-info files built with the test builder: header, slots, and every
// table and metadata value read back through the generated accessors.

#include "tests/support/DebugInfoFileBuilder.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace DEBUGINFO_FB;
using namespace TarselTestSupport;

namespace {

TEST(DebugInfoSchemaTest, FieldsHaveTheirSlots) {
  struct Row {
    const char *field;
    unsigned vtableOffset;
    unsigned slot;
  };
  const Row rows[] = {
      {"Tables.version", DEBUGINFO_FB_DebugInfoTables::VT_VERSION, 0},
      {"Tables.operations", DEBUGINFO_FB_DebugInfoTables::VT_OPERATIONS, 1},
      {"Tables.files", DEBUGINFO_FB_DebugInfoTables::VT_FILES, 2},
      {"Tables.compileUnits", DEBUGINFO_FB_DebugInfoTables::VT_COMPILEUNITS, 3},
      {"Tables.subprograms", DEBUGINFO_FB_DebugInfoTables::VT_SUBPROGRAMS, 4},
      {"Tables.locations", DEBUGINFO_FB_DebugInfoTables::VT_LOCATIONS, 5},
      {"Version.opIdAttribute", DEBUGINFO_FB_DebugInfoVersion::VT_OPIDATTRIBUTE, 1},
      {"Operation.location", DEBUGINFO_FB_DebugInfoOperation::VT_LOCATION, 1},
      {"File.sha256Sum", DEBUGINFO_FB_DebugInfoFile::VT_SHA256SUM, 2},
      {"CompileUnit.optimized", DEBUGINFO_FB_DebugInfoCompileUnit::VT_OPTIMIZED, 3},
      {"CompileUnit.allFiles", DEBUGINFO_FB_DebugInfoCompileUnit::VT_ALLFILES, 5},
      {"Subprogram.name", DEBUGINFO_FB_DebugInfoSubprogram::VT_NAME, 2},
      {"Subprogram.line", DEBUGINFO_FB_DebugInfoSubprogram::VT_LINE, 4},
      {"Location.hasSubprogram", DEBUGINFO_FB_DebugInfoLocation::VT_HASSUBPROGRAM, 2},
      {"Location.inlinedAt", DEBUGINFO_FB_DebugInfoLocation::VT_INLINEDAT, 4},
      {"Location.endColumn", DEBUGINFO_FB_DebugInfoLocation::VT_ENDCOLUMN, 6},
      {"Location.metadata", DEBUGINFO_FB_DebugInfoLocation::VT_METADATA, 8},
      {"Location.file", DEBUGINFO_FB_DebugInfoLocation::VT_FILE, 9},
      {"Metadata.name", DEBUGINFO_FB_DebugInfoMetadata::VT_NAME, 0},
      {"Metadata.value_type", DEBUGINFO_FB_DebugInfoMetadata::VT_VALUE_TYPE, 1},
      {"Metadata.value", DEBUGINFO_FB_DebugInfoMetadata::VT_VALUE, 2},
      {"ArrayElement.value_type", DEBUGINFO_FB_DebugInfoArrayElement::VT_VALUE_TYPE, 0},
      {"ArrayElement.value", DEBUGINFO_FB_DebugInfoArrayElement::VT_VALUE, 1},
  };
  for (const Row &row : rows)
    EXPECT_EQ(row.vtableOffset, 4 + 2 * row.slot) << row.field;

  using V = MetadataValueType;
  EXPECT_EQ(static_cast<int>(V::DEBUGINFO_FB_DebugInfoIntegerValue), 1);
  EXPECT_EQ(static_cast<int>(V::DEBUGINFO_FB_DebugInfoStringValue), 2);
  EXPECT_EQ(static_cast<int>(V::DEBUGINFO_FB_DebugInfoUnsupportedValue), 3);
  EXPECT_EQ(static_cast<int>(V::DEBUGINFO_FB_DebugInfoDictionaryValue), 4);
  EXPECT_EQ(static_cast<int>(V::DEBUGINFO_FB_DebugInfoArrayValue), 5);
}

TEST(DebugInfoFileTest, HeaderAndFlatBufferRunToTheEnd) {
  DebugInfoFileBuilder builder;
  builder.addOperation(1, builder.addLocation({.file = builder.addFile("a.py")}));
  BuiltFile file = builder.build();
  ASSERT_TRUE(verifyDebugInfoFlatBuffer(file));

  const std::uint8_t start[8] = {'d', 'b', 'g', 'i', 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(file.bytes.data(), start, 8), 0);
  EXPECT_EQ(file.read<std::uint64_t>(8), 64u);
  EXPECT_EQ(file.read<std::uint64_t>(16), file.bytes.size());
  EXPECT_TRUE(file.dataArea().empty());
  const auto *version = debugInfoRoot(file)->version();
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->version()->str(), "QUIB-1.0");
  EXPECT_EQ(version->opIdAttribute()->str(), "zulk_op_id");
}

TEST(DebugInfoFileTest, WithoutOperationsTheRootHasNoOperationsField) {
  DebugInfoFileBuilder builder("");
  BuiltFile file = builder.build();
  ASSERT_TRUE(verifyDebugInfoFlatBuffer(file));
  const auto *root = debugInfoRoot(file);
  EXPECT_EQ(root->operations(), nullptr);
  EXPECT_EQ(root->files(), nullptr);
  EXPECT_EQ(root->locations(), nullptr);
  // An empty op-id attribute name is still stored.
  ASSERT_NE(root->version()->opIdAttribute(), nullptr);
  EXPECT_EQ(root->version()->opIdAttribute()->str(), "");
}

TEST(DebugInfoFileTest, EveryTableReadsBack) {
  DebugInfoFileBuilder builder;
  std::uint32_t unknown = builder.addFile("unknown");
  std::uint32_t source = builder.addFile("model.py", "/src", "ab12");
  std::uint32_t unnamed = builder.addFile("");
  std::uint32_t unit = builder.addCompileUnit({.sourceLanguage = "python",
                                               .file = source,
                                               .producer = "tracer",
                                               .optimized = true,
                                               .allFiles = {source, unnamed}});
  std::uint32_t subprogram = builder.addSubprogram(
      {.compileUnit = unit, .file = source, .name = "forward", .linkageName = "M.forward",
       .line = 9});
  MetadataRef shared = builder.metadata("pass", builder.stringValue("fuse"));
  std::uint32_t callSite = builder.addLocation({.file = source, .startLine = 20,
                                                .startColumn = 1, .subprogram = subprogram});
  std::uint32_t inlined = builder.addLocation({.file = source,
                                               .startLine = 11,
                                               .startColumn = 4,
                                               .endLine = 11,
                                               .endColumn = 30,
                                               .subprogram = subprogram,
                                               .inlinedAt = static_cast<std::int32_t>(callSite),
                                               .metadata = {shared}});
  std::uint32_t fused = builder.addLocation(
      {.file = unknown, .fusedWith = {callSite, inlined}, .metadata = {shared}});
  builder.addOperation(7, inlined);
  builder.addOperation(3, fused);
  BuiltFile file = builder.build();
  ASSERT_TRUE(verifyDebugInfoFlatBuffer(file));
  const auto *root = debugInfoRoot(file);

  ASSERT_EQ(root->files()->size(), 3u);
  const auto *model = root->files()->Get(source);
  EXPECT_EQ(model->filename()->str(), "model.py");
  EXPECT_EQ(model->directory()->str(), "/src");
  EXPECT_EQ(model->sha256Sum()->str(), "ab12");
  EXPECT_EQ(root->files()->Get(unknown)->directory(), nullptr) << "empty strings are absent";
  ASSERT_NE(root->files()->Get(unnamed)->filename(), nullptr) << "file names always stored";
  EXPECT_EQ(root->files()->Get(unnamed)->filename()->str(), "");

  const auto *cu = root->compileUnits()->Get(unit);
  EXPECT_EQ(cu->sourceLanguage()->str(), "python");
  EXPECT_EQ(cu->file(), source);
  EXPECT_EQ(cu->producer()->str(), "tracer");
  EXPECT_TRUE(cu->optimized());
  EXPECT_EQ(cu->flags(), nullptr);
  EXPECT_EQ(std::vector<std::uint32_t>(cu->allFiles()->begin(), cu->allFiles()->end()),
            (std::vector<std::uint32_t>{source, unnamed}));

  const auto *sp = root->subprograms()->Get(subprogram);
  EXPECT_EQ(sp->compileUnit(), unit);
  EXPECT_EQ(sp->file(), source);
  EXPECT_EQ(sp->name()->str(), "forward");
  EXPECT_EQ(sp->linkageName()->str(), "M.forward");
  EXPECT_EQ(sp->line(), 9u);

  const auto *site = root->locations()->Get(callSite);
  EXPECT_EQ(site->inlinedAt(), -1);
  EXPECT_EQ(site->endLine(), 0u);
  EXPECT_EQ(site->metadata(), nullptr);
  const auto *loc = root->locations()->Get(inlined);
  EXPECT_EQ(loc->file(), source);
  EXPECT_EQ(loc->startLine(), 11u);
  EXPECT_EQ(loc->startColumn(), 4u);
  EXPECT_EQ(loc->endLine(), 11u);
  EXPECT_EQ(loc->endColumn(), 30u);
  EXPECT_TRUE(loc->hasSubprogram());
  EXPECT_EQ(loc->subprogram(), subprogram);
  EXPECT_EQ(loc->inlinedAt(), static_cast<std::int32_t>(callSite));
  const auto *merged = root->locations()->Get(fused);
  EXPECT_FALSE(merged->hasSubprogram());
  EXPECT_EQ(std::vector<std::uint32_t>(merged->fusedWith()->begin(), merged->fusedWith()->end()),
            (std::vector<std::uint32_t>{callSite, inlined}));
  // Both locations point at the one shared metadata table.
  EXPECT_EQ(loc->metadata()->Get(0), merged->metadata()->Get(0));
  EXPECT_EQ(loc->metadata()->Get(0)->name()->str(), "pass");
  EXPECT_EQ(loc->metadata()->Get(0)->value_as_DEBUGINFO_FB_DebugInfoStringValue()->value()->str(),
            "fuse");

  ASSERT_EQ(root->operations()->size(), 2u);
  EXPECT_EQ(root->operations()->Get(0)->opId(), 7u);
  EXPECT_EQ(root->operations()->Get(0)->location(), inlined);
  EXPECT_EQ(root->operations()->Get(1)->opId(), 3u);
  EXPECT_EQ(root->operations()->Get(1)->location(), fused);
}

TEST(DebugInfoFileTest, InlinedAtZeroIsAbsentAndMinusOneIsStored) {
  DebugInfoFileBuilder builder;
  std::uint32_t first = builder.addLocation({.inlinedAt = 0});
  std::uint32_t second = builder.addLocation({.inlinedAt = -1});
  BuiltFile file = builder.build();
  ASSERT_TRUE(verifyDebugInfoFlatBuffer(file));

  std::size_t locations = file.followOffset(file.fieldOffset(file.rootTableOffset(), 5));
  auto location = [&](std::uint32_t index) { return file.followOffset(locations + 4 + 4 * index); };
  EXPECT_EQ(file.fieldOffset(location(first), 4), 0u);
  EXPECT_EQ(debugInfoRoot(file)->locations()->Get(first)->inlinedAt(), 0);
  std::size_t stored = file.fieldOffset(location(second), 4);
  ASSERT_NE(stored, 0u);
  EXPECT_EQ(file.read<std::int32_t>(stored), -1);
}

TEST(DebugInfoFileTest, NestedMetadataValuesReadBack) {
  DebugInfoFileBuilder builder;
  // The op-id metadata the compiler attaches: {type = "...", value = 42}.
  MetadataRef opId = builder.metadata(
      "op_id", builder.dictionaryValue({builder.metadata("type", builder.stringValue("zulk")),
                                        builder.metadata("value", builder.integerValue(42))}));
  MetadataRef list = builder.metadata(
      "list", builder.arrayValue({builder.integerValue(0xFFFFFFFFFFFFFFFFull),
                                  builder.unsupportedValue(), builder.stringValue(""),
                                  builder.arrayValue({})}));
  builder.addOperation(0, builder.addLocation({.metadata = {opId, list}}));
  BuiltFile file = builder.build();
  ASSERT_TRUE(verifyDebugInfoFlatBuffer(file));

  const auto *metadata = debugInfoRoot(file)->locations()->Get(0)->metadata();
  ASSERT_EQ(metadata->size(), 2u);
  const auto *dictionary = metadata->Get(0)->value_as_DEBUGINFO_FB_DebugInfoDictionaryValue();
  ASSERT_NE(dictionary, nullptr);
  ASSERT_EQ(dictionary->entries()->size(), 2u);
  EXPECT_EQ(dictionary->entries()->Get(0)->name()->str(), "type");
  EXPECT_EQ(dictionary->entries()
                ->Get(0)
                ->value_as_DEBUGINFO_FB_DebugInfoStringValue()
                ->value()
                ->str(),
            "zulk");
  EXPECT_EQ(dictionary->entries()->Get(1)->value_as_DEBUGINFO_FB_DebugInfoIntegerValue()->value(),
            42u);

  const auto *array = metadata->Get(1)->value_as_DEBUGINFO_FB_DebugInfoArrayValue();
  ASSERT_NE(array, nullptr);
  const auto *elements = array->elements();
  ASSERT_EQ(elements->size(), 4u);
  EXPECT_EQ(elements->Get(0)->value_as_DEBUGINFO_FB_DebugInfoIntegerValue()->value(),
            0xFFFFFFFFFFFFFFFFull);
  EXPECT_EQ(elements->Get(1)->value_type(), MetadataValueType::DEBUGINFO_FB_DebugInfoUnsupportedValue);
  EXPECT_NE(elements->Get(1)->value(), nullptr) << "an empty table, not a missing one";
  EXPECT_EQ(elements->Get(2)->value_as_DEBUGINFO_FB_DebugInfoStringValue()->value(), nullptr)
      << "an empty string value is absent";
  EXPECT_EQ(elements->Get(3)->value_as_DEBUGINFO_FB_DebugInfoArrayValue()->elements(), nullptr)
      << "an empty array stores no vector";
}

TEST(DebugInfoFileTest, TruncatedFileFailsVerification) {
  DebugInfoFileBuilder builder;
  builder.addOperation(1, builder.addLocation({.file = builder.addFile("a.py")}));
  BuiltFile file = builder.build();
  file.bytes.resize(file.bytes.size() - 8);
  EXPECT_FALSE(verifyDebugInfoFlatBuffer(file));
}

} // namespace
