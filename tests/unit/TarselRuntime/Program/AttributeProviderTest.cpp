#include "TarselRuntime/Program/AttributeProvider.h"

#include "TarselRuntime/Program/ProgramFileError.h"
#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace TarselRuntime;
using namespace TarselTestSupport;
using TarselRuntimeTests::malformedText;
using TarselRuntimeTests::programFromBuiltFile;

namespace {

Location locationAt(const Zulk::Program &program, uint32_t index) {
  std::optional<AttributeProvider> dictionary = AttributeProvider::atAttribute(program, index);
  if (!dictionary)
    throw std::logic_error("attribute " + std::to_string(index) + " is not a dictionary");
  return dictionary->location();
}

// --- The accessors ---------------------------------------------------------------

TEST(AttributeProviderTest, GettersReturnOnlyTheirOwnKind) {
  ProgramFileBuilder builder;
  const uint32_t text = builder.addStringAttr("hello");
  const uint32_t integer = builder.addIntegerAttr(-7);
  const uint32_t zero = builder.addIntegerAttr(0); // stored without its value field
  const uint32_t composite = builder.addCompositeAttr({text, integer});
  const uint32_t dictionary = builder.addDictionaryAttr({{"k", integer}});
  const uint32_t floating = builder.addFloatAttr(1.5);
  const uint32_t boolean = builder.addBooleanAttr();
  auto &fbb = builder.flatBufferBuilder();
  const uint32_t noText = builder.addAttribute(QUIB_FB::QUIB_FB_Attribute::QUIB_FB_StringAttr,
                                               QUIB_FB::CreateQUIB_FB_StringAttr(fbb).Union());
  const uint32_t emptyText = builder.addStringAttr("");
  const auto program = std::make_shared<const Zulk::Program>(programFromBuiltFile(builder.build()));

  struct Row {
    uint32_t index;
    std::optional<std::string> string;
    std::optional<int64_t> integer;
    bool isComposite;
    bool isDictionary;
  };
  const std::vector<Row> rows = {
      {text, "hello", std::nullopt, false, false},
      {integer, std::nullopt, -7, false, false},
      {zero, std::nullopt, 0, false, false},
      {composite, std::nullopt, std::nullopt, true, false},
      {dictionary, std::nullopt, std::nullopt, false, true},
      {floating, std::nullopt, std::nullopt, false, false},
      {boolean, std::nullopt, std::nullopt, false, false},
      {noText, std::nullopt, std::nullopt, false, false},
      {emptyText, "", std::nullopt, false, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.index);
    Attribute attribute(program, row.index);
    EXPECT_EQ(attribute.index(), row.index);
    EXPECT_EQ(attribute.stringValue(), row.string);
    EXPECT_EQ(attribute.integerValue(), row.integer);
    EXPECT_EQ(attribute.compositeValue().has_value(), row.isComposite);
    EXPECT_EQ(attribute.dictionaryValue().has_value(), row.isDictionary);
  }

  CompositeAttribute elements = *Attribute(program, composite).compositeValue();
  ASSERT_EQ(elements.count(), 2);
  EXPECT_EQ(elements.attribute(0).stringValue(), "hello");
  EXPECT_EQ(elements.attribute(1).integerValue(), -7);
  EXPECT_THROW(elements.attribute(2), std::out_of_range);
  EXPECT_THROW(elements.attribute(-1), std::out_of_range);
}

TEST(AttributeProviderTest, AttributeNamedTakesTheFirstNamedMatchInStoredOrder) {
  ProgramFileBuilder builder;
  const uint32_t one = builder.addIntegerAttr(1), two = builder.addIntegerAttr(2),
                 three = builder.addIntegerAttr(3);
  auto &fbb = builder.flatBufferBuilder();
  std::vector<flatbuffers::Offset<QUIB_FB::QUIB_FB_DictionaryEntry>> entries = {
      QUIB_FB::CreateQUIB_FB_DictionaryEntry(fbb, 0, one), // no name
      QUIB_FB::CreateQUIB_FB_DictionaryEntry(fbb, fbb.CreateString("b"), two),
      QUIB_FB::CreateQUIB_FB_DictionaryEntry(fbb, fbb.CreateString("a"), three),
      QUIB_FB::CreateQUIB_FB_DictionaryEntry(fbb, fbb.CreateString("b"), three),
  };
  const uint32_t dictionary =
      builder.addAttribute(QUIB_FB::QUIB_FB_Attribute::QUIB_FB_DictionaryAttr,
                           QUIB_FB::CreateQUIB_FB_DictionaryAttr(fbb, fbb.CreateVector(entries)).Union());
  const uint32_t symbol = builder.addSymbol({.name = "f", .attributes = dictionary});
  const Zulk::Program program = programFromBuiltFile(builder.build());

  const AttributeProvider provider = *AttributeProvider::ofSymbol(program, symbol);
  EXPECT_EQ(provider.attribute("b")->integerValue(), 2);
  EXPECT_EQ(provider.attribute("a")->integerValue(), 3);
  EXPECT_FALSE(provider.attribute("").has_value());
  EXPECT_FALSE(provider.attribute("c").has_value());
  EXPECT_FALSE(AttributeProvider::atAttribute(program, one).has_value());
}

TEST(AttributeProviderTest, MalformedAttributeStorageIsRefused) {
  ProgramFileBuilder builder;
  auto &fbb = builder.flatBufferBuilder();
  const uint32_t badIndex = builder.addDictionaryAttr({{"k", 999}});
  const uint32_t unknownKind = builder.addAttribute(static_cast<QUIB_FB::QUIB_FB_Attribute>(12),
                                                    QUIB_FB::CreateQUIB_FB_IntegerAttr(fbb, 1).Union());
  const uint32_t noEntries = builder.addAttribute(QUIB_FB::QUIB_FB_Attribute::QUIB_FB_DictionaryAttr,
                                                  QUIB_FB::CreateQUIB_FB_DictionaryAttr(fbb).Union());
  const uint32_t noElements = builder.addAttribute(QUIB_FB::QUIB_FB_Attribute::QUIB_FB_CompositeAttr,
                                                   QUIB_FB::CreateQUIB_FB_CompositeAttr(fbb).Union());
  const uint32_t badElement = builder.addCompositeAttr({999});
  const auto program = std::make_shared<const Zulk::Program>(programFromBuiltFile(builder.build()));
  const std::string count = std::to_string(program->attributeCount());

  EXPECT_EQ(malformedText([&] { AttributeProvider::atAttribute(program, badIndex)->attribute("k"); }),
            "Corrupted program file: attribute index 999 is out of range (" + count + " entries).");
  EXPECT_EQ(malformedText([&] { Attribute(program, unknownKind); }), "Corrupted program file: attribute " +
                                                                         std::to_string(unknownKind) +
                                                                         " has the unknown kind code 12.");
  EXPECT_EQ(malformedText([&] { Attribute(program, noEntries).dictionaryValue(); }),
            "Corrupted program file: dictionary attribute " + std::to_string(noEntries) + " has no entries.");
  EXPECT_EQ(malformedText([&] { Attribute(program, noElements).compositeValue(); }),
            "Corrupted program file: composite attribute " + std::to_string(noElements) +
                " has no elements.");
  EXPECT_EQ(malformedText([&] { Attribute(program, badElement).compositeValue()->attribute(0); }),
            "Corrupted program file: attribute index 999 is out of range (" + count + " entries).");
  EXPECT_EQ(malformedText([&] { AttributeProvider::ofSymbol(program, 5); }),
            "Corrupted program file: symbol index 5 is out of range (0 entries).");
}

// --- Location dictionaries ----------------------------------------------------------

/// One location dictionary: how to add it, and the text of what it reads as.
struct DictionaryRow {
  const char *name;
  std::function<uint32_t(ProgramFileBuilder &)> add;
  const char *text;
};

std::vector<DictionaryRow> dictionaryRows() {
  using B = ProgramFileBuilder;
  auto file = [](B &b) { return b.addFileLineColLocation("a.py", 3, 7); };
  auto typed = [](B &b, const char *type, std::vector<std::pair<std::string, uint32_t>> entries) {
    entries.emplace_back("location_type", b.addStringAttr(type));
    return b.addDictionaryAttr(std::move(entries));
  };
  return {
      // File positions.
      {"FileLineCol", file, "file(a.py:3:7)"},
      {"FileLineCol with negative numbers", [](B &b) { return b.addFileLineColLocation("", -1, -2); },
       "file(:-1:-2)"},
      {"FileLineCol with line as string",
       [=](B &b) {
         return typed(b, "FileLineCol",
                      {{"filename", b.addStringAttr("a.py")},
                       {"line", b.addStringAttr("3")},
                       {"column", b.addIntegerAttr(7)}});
       },
       "unknown"},
      {"FileLineCol without column",
       [=](B &b) {
         return typed(b, "FileLineCol",
                      {{"filename", b.addStringAttr("a.py")}, {"line", b.addIntegerAttr(3)}});
       },
       "unknown"},
      {"FileLineCol with filename as integer",
       [=](B &b) {
         return typed(b, "FileLineCol",
                      {{"filename", b.addIntegerAttr(1)},
                       {"line", b.addIntegerAttr(3)},
                       {"column", b.addIntegerAttr(7)}});
       },
       "unknown"},
      // Named locations.
      {"NameLoc", [](B &b) { return b.addNameLocation("x"); }, "named('x')"},
      {"NameLoc with child", [=](B &b) { return b.addNameLocation("x", file(b)); },
       "named('x': file(a.py:3:7))"},
      {"NameLoc with empty child list",
       [=](B &b) {
         return typed(b, "NameLoc",
                      {{"name", b.addStringAttr("x")}, {"named_child_loc", b.addCompositeAttr({})}});
       },
       "named('x')"},
      {"NameLoc whose first child is an integer",
       [=](B &b) {
         return typed(b, "NameLoc",
                      {{"name", b.addStringAttr("x")},
                       {"named_child_loc", b.addCompositeAttr({b.addIntegerAttr(1), file(b)})}});
       },
       "named('x')"},
      {"NameLoc whose child list is not a composite",
       [=](B &b) {
         return typed(b, "NameLoc", {{"name", b.addStringAttr("x")}, {"named_child_loc", file(b)}});
       },
       "named('x')"},
      {"NameLoc with an untyped child", [=](B &b) { return b.addNameLocation("x", b.addDictionaryAttr({})); },
       "named('x': unknown)"},
      {"NameLoc reads only its first child",
       [=](B &b) {
         return typed(b, "NameLoc",
                      {{"name", b.addStringAttr("x")},
                       {"named_child_loc", b.addCompositeAttr({b.addOpIdLocation(4), file(b)})}});
       },
       "named('x': op_id(4))"},
      {"NameLoc without name", [=](B &b) { return typed(b, "NameLoc", {}); }, "unknown"},
      {"NameLoc with name as integer",
       [=](B &b) {
         return typed(b, "NameLoc", {{"name", b.addIntegerAttr(1)}});
       },
       "unknown"},
      // Fused locations.
      {"Fused with metadata entry",
       [=](B &b) {
         return b.addFusedLocation({file(b), b.addOpIdLocation(7)}, b.addStringAttr("meta"));
       },
       "fused[file(a.py:3:7), op_id(7)]"},
      {"Fused without sub_locations", [=](B &b) { return typed(b, "Fused", {}); }, "fused[]"},
      {"Fused skipping non-dictionaries",
       [=](B &b) {
         return b.addFusedLocation(
             {b.addStringAttr("s"), file(b), b.addDictionaryAttr({{"x", b.addIntegerAttr(1)}})});
       },
       "fused[file(a.py:3:7), unknown]"},
      {"Fused whose sub_locations is not a composite",
       [=](B &b) {
         return typed(b, "Fused", {{"sub_locations", file(b)}});
       },
       "fused[]"},
      // Call sites.
      {"CallSiteLoc",
       [=](B &b) { return b.addCallSiteLocation(file(b), b.addFileLineColLocation("caller.py", 1, 2)); },
       "call(file(caller.py:1:2) \xE2\x86\x92 file(a.py:3:7))"},
      {"CallSiteLoc without caller",
       [=](B &b) {
         return typed(b, "CallSiteLoc", {{"callee", file(b)}});
       },
       "call(unknown \xE2\x86\x92 file(a.py:3:7))"},
      {"CallSiteLoc with caller as string",
       [=](B &b) {
         return typed(b, "CallSiteLoc", {{"callee", file(b)}, {"caller", b.addStringAttr("c")}});
       },
       "call(unknown \xE2\x86\x92 file(a.py:3:7))"},
      {"CallSiteLoc without callee",
       [=](B &b) {
         return typed(b, "CallSiteLoc", {{"caller", file(b)}});
       },
       "unknown"},
      {"CallSiteLoc with callee as composite",
       [=](B &b) {
         return typed(b, "CallSiteLoc", {{"callee", b.addCompositeAttr({file(b)})}, {"caller", file(b)}});
       },
       "unknown"},
      // Operation identifiers.
      {"op_id only, as the writer stores it", [](B &b) { return b.addOpIdLocation(5); }, "op_id(5)"},
      {"op_id only, negative", [](B &b) { return b.addOpIdLocation(-1); }, "op_id(-1)"},
      {"OpID type",
       [=](B &b) {
         return typed(b, "OpID", {{"op_id", b.addIntegerAttr(5)}});
       },
       "op_id(5)"},
      {"lower-case fused type",
       [=](B &b) {
         return typed(b, "fused", {{"op_id", b.addIntegerAttr(5)}});
       },
       "op_id(5)"},
      {"empty type",
       [=](B &b) {
         return typed(b, "", {{"op_id", b.addIntegerAttr(5)}});
       },
       "op_id(5)"},
      {"other type without op_id", [=](B &b) { return typed(b, "OpID", {}); }, "unknown"},
      {"other type with op_id as string",
       [=](B &b) {
         return typed(b, "OpID", {{"op_id", b.addStringAttr("5")}});
       },
       "unknown"},
      {"no type, op_id as string",
       [](B &b) {
         return b.addDictionaryAttr({{"op_id", b.addStringAttr("5")}});
       },
       "unknown"},
      {"type as integer",
       [](B &b) {
         return b.addDictionaryAttr({{"location_type", b.addIntegerAttr(1)}, {"op_id", b.addIntegerAttr(5)}});
       },
       "unknown"},
      {"type without text",
       [](B &b) {
         auto &fbb = b.flatBufferBuilder();
         uint32_t noText = b.addAttribute(QUIB_FB::QUIB_FB_Attribute::QUIB_FB_StringAttr,
                                          QUIB_FB::CreateQUIB_FB_StringAttr(fbb).Union());
         return b.addDictionaryAttr({{"location_type", noText}, {"op_id", b.addIntegerAttr(5)}});
       },
       "unknown"},
      {"empty dictionary", [](B &b) { return b.addDictionaryAttr({}); }, "unknown"},
      // Nesting of every shape.
      {"nested shapes",
       [=](B &b) {
         uint32_t named = b.addNameLocation("scope", b.addOpIdLocation(9));
         uint32_t call = b.addCallSiteLocation(named, file(b));
         return b.addFusedLocation({call, b.addFusedLocation({})});
       },
       "fused[call(file(a.py:3:7) \xE2\x86\x92 named('scope': op_id(9))), fused[]]"},
  };
}

TEST(AttributeProviderTest, EveryLocationDictionaryShapeReadsAsItsLocation) {
  ProgramFileBuilder builder;
  const std::vector<DictionaryRow> rows = dictionaryRows();
  std::vector<uint32_t> indices;
  for (const DictionaryRow &row : rows)
    indices.push_back(row.add(builder));
  const Zulk::Program program = programFromBuiltFile(builder.build());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    const Location location = locationAt(program, indices[i]);
    EXPECT_EQ(location.description(), rows[i].text);
    // Nothing read from a dictionary carries metadata.
    EXPECT_TRUE(location.collectNested().empty());
  }
}

TEST(AttributeProviderTest, ReadLocationsEqualTheirBuiltForm) {
  ProgramFileBuilder builder;
  const uint32_t file = builder.addFileLineColLocation("m.py", 10, 20);
  const uint32_t named = builder.addNameLocation("n", builder.addOpIdLocation(3));
  const uint32_t call = builder.addCallSiteLocation(named, file);
  const Zulk::Program program = programFromBuiltFile(builder.build());

  const Location fileLocation = Location::file(FileLocation{"m.py", 10, 20, std::nullopt, std::nullopt});
  const Location expected = Location::call(
      CallSiteLocation{fileLocation, Location::named(NamedLocation{"n", Location::opID(OpIDLocation{3})})});
  EXPECT_EQ(locationAt(program, call), expected);
  EXPECT_EQ(locationAt(program, file), fileLocation);
}

TEST(AttributeProviderTest, DictionariesThatContainThemselvesAreRefused) {
  ProgramFileBuilder builder;
  // Attribute indices are handed out in order, so the index that the next
  // dictionary will get is known before it is written.
  const uint32_t next = builder.addIntegerAttr(0) + 1;
  // name string (next), child composite (next + 1), type (next + 2), the
  // named dictionary (next + 3), which is its own child.
  const uint32_t selfNamed = builder.addNameLocation("loop", next + 3);
  ASSERT_EQ(selfNamed, next + 3);

  // A call whose callee and caller are a fused location holding the call:
  // composite (base), type (base + 1), fused (base + 2), type (base + 3),
  // call (base + 4).
  const uint32_t base = builder.addIntegerAttr(0) + 1;
  const uint32_t fusedToCall = builder.addFusedLocation({base + 4});
  const uint32_t callToFused = builder.addCallSiteLocation(fusedToCall, fusedToCall);
  ASSERT_EQ(callToFused, base + 4);

  const Zulk::Program program = programFromBuiltFile(builder.build());
  for (uint32_t index : {selfNamed, callToFused, fusedToCall}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(malformedText([&] { locationAt(program, index); }),
              "Corrupted program file: a location dictionary contains itself.");
  }
}

TEST(AttributeProviderTest, NestingDepthIsBounded) {
  ProgramFileBuilder builder;
  uint32_t location = builder.addOpIdLocation(1);
  std::vector<uint32_t> levels{location}; // levels[k]: k + 1 dictionaries deep
  for (unsigned level = 1; level <= maximumLocationNestingDepth; ++level) {
    location = builder.addNameLocation("n", location);
    levels.push_back(location);
  }
  const Zulk::Program program = programFromBuiltFile(builder.build());

  const Location deepest = locationAt(program, levels[maximumLocationNestingDepth - 1]);
  unsigned depth = 0;
  for (const Location *level = &deepest; level; ++depth) {
    const NamedLocation *named = level->getIf<NamedLocation>();
    level = named && named->subLocation ? &*named->subLocation : nullptr;
  }
  EXPECT_EQ(depth, maximumLocationNestingDepth);
  EXPECT_EQ(malformedText([&] { locationAt(program, levels[maximumLocationNestingDepth]); }),
            "Corrupted program file: location dictionaries nest deeper than 128 levels.");
}

TEST(AttributeProviderTest, SharedDictionariesCannotDescribeUnboundedTrees) {
  // Level k is a fused location of two copies of level k - 1: a few hundred
  // bytes that would describe 2^40 file locations.
  ProgramFileBuilder builder;
  std::vector<uint32_t> levels{builder.addFileLineColLocation("a", 1, 1)};
  for (int level = 1; level <= 40; ++level)
    levels.push_back(builder.addFusedLocation({levels.back(), levels.back()}));
  const Zulk::Program program = programFromBuiltFile(builder.build());

  // A small shared tree reads in full.
  const Location small = locationAt(program, levels[5]);
  EXPECT_EQ(small.flattenedLocations().size(), 32u);
  EXPECT_EQ(malformedText([&] { locationAt(program, levels[40]); }),
            "Corrupted program file: a location's dictionaries hold more than 262144 entries and elements.");
}

TEST(AttributeProviderTest, MalformedStorageInsideALocationIsRefused) {
  ProgramFileBuilder builder;
  auto &fbb = builder.flatBufferBuilder();
  const uint32_t badType = builder.addDictionaryAttr({{"location_type", 4000}});
  const uint32_t unknownKind = builder.addAttribute(static_cast<QUIB_FB::QUIB_FB_Attribute>(200),
                                                    QUIB_FB::CreateQUIB_FB_IntegerAttr(fbb, 1).Union());
  const uint32_t badChild = builder.addNameLocation("n", unknownKind);
  const Zulk::Program program = programFromBuiltFile(builder.build());
  const std::string count = std::to_string(program.attributeCount());

  EXPECT_EQ(malformedText([&] { locationAt(program, badType); }),
            "Corrupted program file: attribute index 4000 is out of range (" + count + " entries).");
  EXPECT_EQ(malformedText([&] { locationAt(program, badChild); }), "Corrupted program file: attribute " +
                                                                       std::to_string(unknownKind) +
                                                                       " has the unknown kind code 200.");
}

} // namespace
