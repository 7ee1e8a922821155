// Typed reads of kernel attributes, lookup by name and owned copies of
// attribute dictionaries.

#include "TarselRuntime/Program/AttributeProvider.h"

#include "TarselRuntime/Program/ProgramFileError.h"
#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace TarselRuntime;
using namespace TarselTestSupport;
using TarselRuntimeTests::malformedText;
using TarselRuntimeTests::programFromBuiltFile;

namespace {

std::shared_ptr<const Zulk::Program> load(ProgramFileBuilder &builder) {
  return std::make_shared<const Zulk::Program>(programFromBuiltFile(builder.build()));
}

/// A boolean attribute whose stored byte is `byte` (the builder only writes
/// 0 and 1).
uint32_t addRawBoolean(ProgramFileBuilder &builder, uint8_t byte) {
  auto &fbb = builder.flatBufferBuilder();
  const auto start = fbb.StartTable();
  fbb.AddElement<uint8_t>(QUIB_FB::QUIB_FB_BooleanAttr::VT_VALUE, byte, 0);
  return builder.addAttribute(QUIB_FB_Attribute::QUIB_FB_BooleanAttr, flatbuffers::Offset<void>(fbb.EndTable(start)));
}

TEST(KernelAttributesTest, TypedGettersAnswerOnlyTheirKind) {
  ProgramFileBuilder builder;
  const uint32_t integer = builder.addIntegerAttr(42);
  const uint32_t floating = builder.addFloatAttr(0.1);
  const uint32_t huge = builder.addFloatAttr(1e300);
  const uint32_t text = builder.addStringAttr("mode");
  const uint32_t badText = builder.addStringAttr("a\xC3");
  const uint32_t array = builder.addArrayAttrOf<uint8_t>({1, 2, 250});
  const uint32_t type = builder.addTypeAttr(builder.addScalarType(ScalarType::int8));
  const auto program = load(builder);

  const Attribute i(program, integer);
  EXPECT_EQ(i.integerValue(), 42);
  EXPECT_EQ(i.floatValue(), std::nullopt);
  EXPECT_EQ(i.stringValue(), std::nullopt);
  EXPECT_EQ(i.boolValue(), std::nullopt); // only 0 and 1 read as flags
  EXPECT_EQ(i.arrayValue(), std::nullopt);

  const Attribute f(program, floating);
  EXPECT_EQ(f.floatValue(), 0.1f);
  EXPECT_NE(*f.floatValue(), 0.1); // narrowed, not the stored double
  EXPECT_EQ(f.integerValue(), std::nullopt);
  EXPECT_EQ(f.boolValue(), std::nullopt);
  EXPECT_EQ(Attribute(program, huge).floatValue(), std::numeric_limits<float>::infinity());

  EXPECT_EQ(Attribute(program, text).stringValue(), "mode");
  EXPECT_EQ(Attribute(program, badText).stringValue(), std::nullopt);
  EXPECT_EQ(Attribute(program, text).arrayValue(), std::nullopt);

  const std::optional<std::span<const uint8_t>> bytes = Attribute(program, array).arrayValue();
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::vector<uint8_t>(bytes->begin(), bytes->end()), (std::vector<uint8_t>{1, 2, 250}));
  EXPECT_EQ(Attribute(program, array).stringValue(), std::nullopt);

  const Attribute t(program, type);
  EXPECT_EQ(t.integerValue(), std::nullopt);
  EXPECT_EQ(t.boolValue(), std::nullopt);
  EXPECT_EQ(t.ownedValue(), std::nullopt);
}

TEST(KernelAttributesTest, BooleansReadTheLowBitAndIntegerFlags) {
  ProgramFileBuilder builder;
  struct Row {
    uint32_t index;
    std::optional<bool> expected;
  };
  const std::vector<Row> rows = {
      {addRawBoolean(builder, 0), false},       {addRawBoolean(builder, 1), true},
      {addRawBoolean(builder, 2), false},       {addRawBoolean(builder, 3), true},
      {builder.addBooleanAttr(true), true},     {builder.addIntegerAttr(0), false},
      {builder.addIntegerAttr(1), true},        {builder.addIntegerAttr(-1), std::nullopt},
      {builder.addIntegerAttr(2), std::nullopt}, {builder.addStringAttr("true"), std::nullopt},
  };
  const auto program = load(builder);
  for (const Row &row : rows)
    EXPECT_EQ(Attribute(program, row.index).boolValue(), row.expected) << "attribute " << row.index;
}

TEST(KernelAttributesTest, LookupTakesTheFirstEntryAndCopyingKeepsTheLast) {
  ProgramFileBuilder builder;
  const uint32_t first = builder.addIntegerAttr(1);
  const uint32_t second = builder.addIntegerAttr(2);
  const uint32_t hidden = builder.addIntegerAttr(3);
  const uint32_t dictionary = builder.addDictionaryAttr(
      {{"axis", first}, {"axis", second}, {"\xFF", hidden}, {"keep", hidden}}, EntryOrder::asGiven);
  const auto program = load(builder);

  const AttributeProvider provider = *AttributeProvider::atAttribute(program, dictionary);
  EXPECT_EQ(provider.count(), 4);
  EXPECT_EQ(provider.attribute("axis")->integerValue(), 1);
  EXPECT_EQ(provider.attribute("\xFF"), std::nullopt);
  EXPECT_EQ(provider.attribute("missing"), std::nullopt);

  const OwnedAttributeDictionary copy = provider.extractAll();
  const OwnedAttributeDictionary expected = {{"axis", OwnedAttribute(int64_t{2})},
                                             {"keep", OwnedAttribute(int64_t{3})}};
  EXPECT_EQ(copy, expected);
}

TEST(KernelAttributesTest, CompositeElementsAreAddressedByPosition) {
  ProgramFileBuilder builder;
  const uint32_t a = builder.addIntegerAttr(10);
  const uint32_t b = builder.addStringAttr("b");
  const uint32_t c = builder.addFloatAttr(2.5);
  const uint32_t composite = builder.addCompositeAttr({a, b, c});
  const auto program = load(builder);

  const CompositeAttribute elements = *Attribute(program, composite).compositeValue();
  EXPECT_EQ(elements.count(), 3);
  EXPECT_EQ(elements.attribute(2).index(), c);
  EXPECT_EQ(elements.attribute(2).floatValue(), 2.5f);
}

TEST(KernelAttributesTest, ExtractAllCopiesEveryKindWithAnOwnedForm) {
  ProgramFileBuilder builder;
  const uint32_t scalarType = builder.addScalarType(ScalarType::float32);
  const uint32_t type = builder.addTypeAttr(scalarType);
  const uint32_t integer = builder.addIntegerAttr(-5);
  const uint32_t floating = builder.addFloatAttr(0.5);
  const uint32_t text = builder.addStringAttr("same");
  const uint32_t flag = builder.addBooleanAttr(true);
  const uint32_t bytes = builder.addArrayAttrOf<uint8_t>({7, 8});
  const uint32_t enumeration = builder.addEnumAttr(3, "nearest");
  const uint32_t composite = builder.addCompositeAttr({integer, type, text});
  const uint32_t inner = builder.addDictionaryAttr({{"t", type}, {"x", integer}});
  const uint32_t dictionary = builder.addDictionaryAttr({{"array", bytes},
                                                         {"bool", flag},
                                                         {"composite", composite},
                                                         {"enum", enumeration},
                                                         {"float", floating},
                                                         {"inner", inner},
                                                         {"integer", integer},
                                                         {"string", text},
                                                         {"type", type}});
  const auto program = load(builder);

  const OwnedAttributeDictionary copy = AttributeProvider::atAttribute(program, dictionary)->extractAll();
  const OwnedAttributeDictionary expected = {
      {"array", OwnedAttribute(OwnedAttribute::Bytes{7, 8})},
      {"bool", OwnedAttribute(true)},
      {"composite", OwnedAttribute(OwnedAttribute::Composite{OwnedAttribute(int64_t{-5}),
                                                             OwnedAttribute(std::string("same"))})},
      {"enum", OwnedAttribute(OwnedAttribute::Enum{3, "nearest"})},
      {"float", OwnedAttribute(0.5f)},
      {"inner", OwnedAttribute(OwnedAttribute::Dictionary{{"x", OwnedAttribute(int64_t{-5})}})},
      {"integer", OwnedAttribute(int64_t{-5})},
      {"string", OwnedAttribute(std::string("same"))},
  };
  EXPECT_EQ(copy, expected);
}

TEST(KernelAttributesTest, CopyingRefusesValuesThatContainThemselves) {
  ProgramFileBuilder builder;
  // Attribute indexes are assigned in order, so this composite's only
  // element is the composite itself.
  const uint32_t self = builder.addCompositeAttr({0});
  ASSERT_EQ(self, 0u);
  const uint32_t dictionary = builder.addDictionaryAttr({{"loop", self}});
  const auto program = load(builder);

  EXPECT_NE(malformedText([&] { (void)Attribute(program, self).ownedValue(); }).find("nest more than 64"),
            std::string::npos);
  EXPECT_NE(malformedText([&] { (void)AttributeProvider::atAttribute(program, dictionary)->extractAll(); })
                .find("nest more than 64"),
            std::string::npos);
}

TEST(KernelAttributesTest, CopyingRefusesTreesOfSharedValuesThatGrowTooLarge) {
  // Each level refers to the one below twice: 2^30 values from 31 entries.
  ProgramFileBuilder builder;
  uint32_t level = builder.addIntegerAttr(1);
  for (int i = 0; i < 30; ++i)
    level = builder.addCompositeAttr({level, level});
  const auto program = load(builder);

  EXPECT_NE(malformedText([&] { (void)Attribute(program, level).ownedValue(); }).find("would visit more than"),
            std::string::npos);
}

} // namespace
