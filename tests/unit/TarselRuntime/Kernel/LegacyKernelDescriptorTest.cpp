// The register interface's kernel descriptor and its debug information.

#include "TarselRuntime/Kernel/LegacyKernelDescriptor.h"

#include "TarselRuntime/Support/KernelError.h"
#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace TarselRuntime;
using namespace TarselTestSupport;
using TarselRuntimeTests::programFromBuiltFile;

namespace {

TEST(LegacyKernelDescriptorTest, TypeFollowsTheSymbolTypeAndTheComputeStream) {
  ProgramFileBuilder b;
  const uint32_t stream = b.addComputeStreamType();
  const uint32_t f32 = b.addScalarType(ScalarType::float32);
  const uint32_t array = b.addNDArrayType({.elementType = f32, .shape = {1}});
  struct Row {
    std::string name;
    std::vector<uint32_t> inputs;
    KernelType type;
    uint32_t symbol = 0;
  };
  std::vector<Row> rows = {
      {"_MIk", {}, KernelType::initialize},
      {"_MPk", {}, KernelType::prepare},
      {"_MRk", {}, KernelType::reshape},
      {"_MTk", {}, KernelType::typeInference},
      {"_MVk", {array}, KernelType::valueInference},
      {"_MVk", {stream, array}, KernelType::encodingValueInference},
      {"_MWk", {}, KernelType::valueInference},
      {"_MDk", {}, KernelType::valueInference},
      {"_MEk", {stream, array}, KernelType::valueInference},
      {"_MFk", {}, KernelType::valueInference},
      {"~k", {}, KernelType::reshape}, // a program-function name
  };
  for (Row &row : rows)
    row.symbol = b.addSymbol({.kind = SymbolKind::kernel, .name = row.name, .inputTypes = row.inputs});
  const auto program = std::make_shared<const Zulk::Program>(programFromBuiltFile(b.build()));

  for (const Row &row : rows) {
    const KernelDescriptor descriptor(program, row.symbol, 0);
    EXPECT_EQ(descriptor.type(), row.type) << row.name;
    EXPECT_EQ(descriptor.isTypeInference(), row.type == KernelType::typeInference) << row.name;
    EXPECT_EQ(descriptor.name(), "k");
  }
}

TEST(LegacyKernelDescriptorTest, IntentsCountsAndAttributes) {
  ProgramFileBuilder b;
  const uint32_t f32 = b.addScalarType(ScalarType::float32);
  const uint32_t array = b.addNDArrayType({.elementType = f32, .shape = {3}});
  const uint32_t attributes = b.addDictionaryAttr({{"mode", b.addStringAttr("nearest")}});
  const uint32_t symbol =
      b.addSymbol({.kind = SymbolKind::kernel, .name = "_MVtarsel.split", .inputTypes = {array},
                   .resultTypes = {array, array}, .outputIntents = {OutputIntent::out, OutputIntent::return_},
                   .attributes = attributes});
  const auto program = std::make_shared<const Zulk::Program>(programFromBuiltFile(b.build()));

  const KernelDescriptor descriptor(program, symbol, 11);
  EXPECT_EQ(descriptor.outputCount(), 2);
  EXPECT_EQ(descriptor.outputIntent(0), ArgumentIntent::out);
  EXPECT_EQ(descriptor.outputIntent(1), ArgumentIntent::return_);
  EXPECT_THROW((void)descriptor.outputIntent(2), KernelError);
  EXPECT_EQ(descriptor.attributes().attribute("mode")->stringValue(), "nearest");
}

TEST(LegacyKernelDescriptorTest, ConvertsToAndFromTheNewerDescriptor) {
  ProgramFileBuilder b;
  const uint32_t symbol = b.addSymbol({.kind = SymbolKind::kernel, .name = "_MVtarsel.abs"});
  const auto program = std::make_shared<const Zulk::Program>(programFromBuiltFile(b.build()));
  const Location location = Location::file(FileLocation{"a.py", 3, 4});

  const KernelDescriptor legacy(program, symbol, 99, location);
  const Kernel::Descriptor newer = legacy.kernelDescriptor();
  EXPECT_EQ(newer.program(), program);
  EXPECT_EQ(newer.symbolIndex(), symbol);
  EXPECT_EQ(newer.zulkId(), 99u);
  EXPECT_EQ(newer.location(), location);

  const KernelDescriptor back(newer);
  EXPECT_EQ(back.kernelSymbol(), legacy.kernelSymbol());
  EXPECT_EQ(back.zulkId(), 99u);
  EXPECT_EQ(back.location(), location);
}

TEST(LegacyKernelDescriptorTest, DebugInfoCollectsTheLocationsFilesAndMetadata) {
  ProgramFileBuilder b;
  const uint32_t symbol = b.addSymbol({.kind = SymbolKind::kernel, .name = "_MVtarsel.mul"});
  const auto program = std::make_shared<const Zulk::Program>(programFromBuiltFile(b.build()));
  const FileLocation first{"model.py", 10, 2};
  const FileLocation second{"layers.py", 40, 8, 41, 1};
  const Metadata outer{"stage", Metadata::Value::integer(3)};
  const Metadata inner{"pass", Metadata::Value::string("fuse")};
  const Location location = Location::fused(
      FusedLocation{{Location::file(first, {inner}), Location::file(second)}}, {outer});

  const KernelDescriptor::DebugInfo info = KernelDescriptor(program, symbol, 123, location).debugInfo();
  EXPECT_EQ(info.zulkId, 123u);
  EXPECT_EQ(info.name, "tarsel.mul");
  EXPECT_EQ(info.sourceLocations, location.flattenedLocations());
  EXPECT_EQ(info.sourceLocations, (std::vector<FileLocation>{first, second}));
  EXPECT_EQ(info.metadatas, location.collectNested());
  EXPECT_EQ(info.metadatas.size(), 2u);
}

TEST(LegacyKernelDescriptorTest, EmptyDebugInfoJSONHasAllFourMembers) {
  const llvm::json::Value json = toJSON(KernelDescriptor::DebugInfo());
  const llvm::json::Object *object = json.getAsObject();
  ASSERT_TRUE(object);
  EXPECT_EQ(object->size(), 4u);
  EXPECT_EQ(object->getInteger("zulkId"), 0);
  EXPECT_EQ(object->getString("name"), "");
  ASSERT_TRUE(object->getArray("sourceLocations"));
  EXPECT_TRUE(object->getArray("sourceLocations")->empty());
  ASSERT_TRUE(object->getArray("metadatas"));
  EXPECT_TRUE(object->getArray("metadatas")->empty());
}

TEST(LegacyKernelDescriptorTest, DebugInfoJSONRoundTripsLargeIdentifiers) {
  KernelDescriptor::DebugInfo info;
  info.zulkId = 0xFFFFFFFFFFFFFFF0ull;
  info.name = "tarsel.add";
  info.sourceLocations = {FileLocation{"m.py", 1, 2, 3, 4}};
  info.metadatas = {Metadata{"k", Metadata::Value::string("v")}};

  const std::string text = TarselCommon::formatJSON(toJSON(info));
  EXPECT_NE(text.find("\"zulkId\":18446744073709551600"), std::string::npos) << text;
  EXPECT_EQ(KernelDescriptor::DebugInfo::fromJSON(TarselCommon::parseJSONText(text)), info);
}

TEST(LegacyKernelDescriptorTest, DescriptionListsMetadataOnlyWhenThereIsSome) {
  KernelDescriptor::DebugInfo info;
  info.zulkId = 5;
  info.name = "tarsel.add";
  const FileLocation a{"a.py", 1, 2};
  const FileLocation b{"b.py", 3, 4};
  info.sourceLocations = {a, b};
  const std::string head = "KernelDescriptor.DebugInfo\n  name: tarsel.add\n  zulkId: 5\n  sourceLocations: [" +
                           a.description() + ", " + b.description() + "]";
  EXPECT_EQ(info.description(), head);

  const Metadata m{"stage", Metadata::Value::integer(3)};
  info.metadatas = {m, m};
  EXPECT_EQ(info.description(), head + "\n  metadatas: [" + m.description() + ", " + m.description() + "]");
}

} // namespace
