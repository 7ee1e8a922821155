#include "TarselRuntime/Program/ZulkFunction.h"

#include "TarselRuntime/Program/ProgramFileError.h"
#include "schemas/TypeNameHash.h"
#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using TarselRuntime::ProgramFileError;
using TarselRuntime::Zulk::Function;
using TarselRuntime::Zulk::Program;
using TarselTestSupport::BuiltFile;
using TarselTestSupport::EntryOrder;
using TarselTestSupport::FunctionSpec;
using TarselTestSupport::OperationSpec;
using TarselTestSupport::ProgramFileBuilder;
using TarselTestSupport::RegionSpec;
using TarselTestSupport::SymbolSpec;
using TarselRuntimeTests::malformedText;
using TarselRuntimeTests::programFromBuiltFile;

namespace {

/// File offset of element `index` of the vector of tables at field `slot` of
/// the table at `table`.
std::size_t tableElement(const BuiltFile &file, std::size_t table, unsigned slot,
                         std::size_t index) {
  std::size_t vector = file.followOffset(file.fieldOffset(table, slot));
  return file.followOffset(vector + 4 + 4 * index);
}

/// Removes field `slot` of the table at `table` by clearing its vtable entry
/// (which tables of the same layout share).
void dropField(BuiltFile &file, std::size_t table, unsigned slot) {
  std::size_t vtable = table - static_cast<std::size_t>(file.read<int32_t>(table));
  file.patch<uint16_t>(vtable + 4 + 2 * slot, 0);
}

std::vector<RegionSpec> body() { return {RegionSpec{.operations = {OperationSpec::move(0, 1)}}}; }

/// Adds a function with a body whose symbol has the given name and operand
/// types; returns the function index.
uint32_t addFunction(ProgramFileBuilder &b, std::string name, std::vector<uint32_t> inputs = {}) {
  uint32_t symbol = b.addSymbol({.name = std::move(name), .inputTypes = std::move(inputs)});
  return b.addFunction({.symbol = symbol, .regions = body()});
}

TEST(ZulkFunction, InferValueNamesAreTheUnprefixedSymbolsInFunctionOrder) {
  ProgramFileBuilder b;
  for (const char *name : {"main", "$main", "#main", "~main", "!main", "other", "main"})
    addFunction(b, name);
  Program program = programFromBuiltFile(b.build());
  EXPECT_EQ(TarselRuntime::Zulk::inferValueFunctionNames(program),
            (std::vector<std::string>{"main", "other", "main"}));
}

TEST(ZulkFunction, InferValueNamesRefuseAnUnnamedFunctionSymbol) {
  ProgramFileBuilder b;
  addFunction(b, "main");
  addFunction(b, "");
  Program program = programFromBuiltFile(b.build());
  EXPECT_EQ(malformedText([&] { TarselRuntime::Zulk::inferValueFunctionNames(program); }),
            "could not construct a SymbolName from an empty string! Is the ZULK file corrupted?");
}

TEST(ZulkFunction, FunctionForSymbolIdTakesTheFirstFunctionOfThatSymbol) {
  ProgramFileBuilder b;
  uint32_t unused = b.addSymbol({.name = "unused"});
  uint32_t a = b.addSymbol({.name = "a"});
  uint32_t c = b.addSymbol({.name = "c"});
  b.addFunction({.symbol = c, .regions = body()});
  b.addFunction({.symbol = a, .regions = body()});
  b.addFunction({.symbol = a, .regions = body()});
  Program program = programFromBuiltFile(b.build());

  std::optional<Function> found = TarselRuntime::Zulk::functionForSymbolId(program, a);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->functionIndex(), 1);
  EXPECT_EQ(found->symbolIndex(), a);
  EXPECT_EQ(&found->storage(), &program.function(1));
  EXPECT_EQ(TarselRuntime::Zulk::functionForSymbolId(program, c)->functionIndex(), 0);
  EXPECT_FALSE(TarselRuntime::Zulk::functionForSymbolId(program, unused).has_value());
  EXPECT_FALSE(TarselRuntime::Zulk::functionForSymbolId(program, 99).has_value());
}

TEST(ZulkFunction, FunctionNamedMatchesNameAndOptionalOperandCount) {
  ProgramFileBuilder b;
  uint32_t f32 = b.addScalarType(TarselNumerics::ScalarType::float32);
  addFunction(b, "$add");
  addFunction(b, "add", {f32});
  addFunction(b, "add", {f32, f32});
  addFunction(b, "sub", {f32, f32});
  Program program = programFromBuiltFile(b.build());

  struct Case {
    std::string name;
    std::optional<int32_t> operands;
    std::optional<int64_t> functionIndex;
  };
  const Case cases[] = {
      {"add", std::nullopt, 1}, {"add", 2, 2},      {"add", 1, 1},
      {"add", 3, std::nullopt}, {"$add", 0, 0},      {"sub", std::nullopt, 3},
      {"ad", std::nullopt, std::nullopt}, {"mul", std::nullopt, std::nullopt},
  };
  for (const Case &c : cases) {
    std::optional<Function> found = TarselRuntime::Zulk::functionNamed(program, c.name, c.operands);
    ASSERT_EQ(found.has_value(), c.functionIndex.has_value()) << c.name;
    if (found)
      EXPECT_EQ(found->functionIndex(), *c.functionIndex) << c.name;
  }
}

TEST(ZulkFunction, FunctionNamedRefusesFunctionSymbolsWithoutAValidName) {
  {
    ProgramFileBuilder b;
    addFunction(b, "\xFF");
    addFunction(b, "main");
    Program program = programFromBuiltFile(b.build());
    EXPECT_EQ(malformedText([&] { TarselRuntime::Zulk::functionNamed(program, "main"); }),
              "Function symbol name is not valid UTF-8");
  }
  {
    ProgramFileBuilder b;
    addFunction(b, "unnamed");
    // A symbol of another layout, so that it keeps its name below.
    uint32_t main = b.addSymbol({.name = "main", .attributes = b.addDictionaryAttr({})});
    b.addFunction({.symbol = main, .regions = body()});
    BuiltFile file = b.build();
    std::size_t symbolTable = file.followOffset(file.fieldOffset(file.rootTableOffset(), 1));
    dropField(file, tableElement(file, symbolTable, 3, 0), 1);
    Program program = programFromBuiltFile(file);
    ASSERT_EQ(program.symbol(0).name(), nullptr);
    ASSERT_NE(program.symbol(1).name(), nullptr);
    EXPECT_EQ(malformedText([&] { TarselRuntime::Zulk::functionNamed(program, "main"); }),
              "Function symbol has no name");
  }
  {
    // An empty name is a name: it matches nothing else and is no error.
    ProgramFileBuilder b;
    addFunction(b, "");
    addFunction(b, "main");
    Program program = programFromBuiltFile(b.build());
    EXPECT_EQ(TarselRuntime::Zulk::functionNamed(program, "main")->functionIndex(), 1);
    EXPECT_EQ(TarselRuntime::Zulk::functionNamed(program, "")->functionIndex(), 0);
  }
}

TEST(ZulkFunction, IndicesOutsideTheirVectorsAreMalformed) {
  ProgramFileBuilder b;
  b.addSymbol({.name = "main"});
  b.addFunction({.symbol = 7, .regions = body()});
  Program program = programFromBuiltFile(b.build());

  for (int64_t index : {int64_t{-1}, int64_t{1}, int64_t{1} << 40})
    EXPECT_THROW(Function(program, index), ProgramFileError) << index;
  Function function(program, 0);
  EXPECT_THROW(function.symbol(), ProgramFileError);
  EXPECT_THROW(function.inputCount(), ProgramFileError);
  EXPECT_THROW(TarselRuntime::Zulk::inferValueFunctionNames(program), ProgramFileError);
}

TEST(ZulkFunction, DefinedMeansANonEmptyBody) {
  ProgramFileBuilder b;
  uint32_t symbol = b.addSymbol({.name = "f"});
  b.addFunction({.symbol = symbol, .regions = body()});
  b.addFunction({.symbol = symbol, .regions = {}});
  b.addFunction({.symbol = symbol, .regions = {RegionSpec{}}});
  Program program = programFromBuiltFile(b.build());
  EXPECT_TRUE(Function(program, 0).isDefined());
  EXPECT_FALSE(Function(program, 1).isDefined());
  EXPECT_TRUE(Function(program, 2).isDefined());
}

TEST(ZulkFunction, AFunctionWithoutARegionVectorIsNotDefined) {
  ProgramFileBuilder b;
  uint32_t symbol = b.addSymbol({.name = "f"});
  b.addFunction({.symbol = symbol, .regions = body()});
  BuiltFile file = b.build();
  dropField(file, tableElement(file, file.rootTableOffset(), 2, 0), 2);

  Program program = programFromBuiltFile(file);
  ASSERT_EQ(program.function(0).regions(), nullptr);
  EXPECT_FALSE(Function(program, 0).isDefined());
}

TEST(ZulkFunction, HiddenLeadingArgumentsAreAContextAndAComputeStreamAfterIt) {
  ProgramFileBuilder b;
  uint32_t f32 = b.addScalarType(TarselNumerics::ScalarType::float32);
  uint32_t array = b.addNDArrayType({.elementType = f32, .shape = {4}});
  uint32_t context = b.addContextType({array});
  uint32_t stream = b.addComputeStreamType();

  struct Case {
    std::vector<uint32_t> operands;
    bool takesContext;
    int64_t hidden;
    int64_t inputs;
  };
  const Case cases[] = {
      {{context, stream, array, array}, true, 2, 2},
      {{stream, array}, false, 0, 2},
      {{array, stream}, false, 0, 2},
      {{context, array}, true, 1, 1},
      {{context, array, stream}, true, 1, 2},
      {{context, stream}, true, 2, 0},
      {{context}, true, 1, 0},
      {{}, false, 0, 0},
  };
  for (const Case &c : cases)
    addFunction(b, "f", c.operands);
  Program program = programFromBuiltFile(b.build());

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Function function(program, static_cast<int64_t>(i));
    EXPECT_EQ(function.takesContext(), cases[i].takesContext) << "case " << i;
    EXPECT_EQ(function.hiddenArgumentCount(), cases[i].hidden) << "case " << i;
    EXPECT_EQ(function.inputCount(), cases[i].inputs) << "case " << i;
  }
}

TEST(ZulkFunction, AContextOperandIsDecodedAndAMalformedOneRefused) {
  ProgramFileBuilder b;
  uint32_t notAList = b.addStringAttr("parameters");
  uint32_t badContext =
      b.addRawType("Context", TarselSchemas::typeNameHash("Context"), notAList);
  // The kind comes from the identifier, not the name.
  uint32_t renamed = b.addRawType("Ctx", TarselSchemas::typeNameHash("Context"),
                                  b.addCompositeAttr({}));
  addFunction(b, "bad", {badContext});
  addFunction(b, "renamed", {renamed});
  Program program = programFromBuiltFile(b.build());
  EXPECT_THROW(Function(program, 0).takesContext(), ProgramFileError);
  EXPECT_THROW(Function(program, 0).inputCount(), ProgramFileError);
  EXPECT_TRUE(Function(program, 1).takesContext());
  EXPECT_EQ(Function(program, 1).inputCount(), 0);
}

TEST(ZulkFunction, ComputeStreamOperandsAreFoundByPosition) {
  ProgramFileBuilder b;
  uint32_t f32 = b.addScalarType(TarselNumerics::ScalarType::float32);
  uint32_t stream = b.addComputeStreamType();
  // A type that is named like the stream but carries another identifier is
  // not a stream: identifiers decide, never names.
  uint32_t impostor = b.addRawType("ComputeStream", 1, b.addCompositeAttr({}));
  uint32_t symbol = b.addSymbol({.name = "f", .inputTypes = {f32, stream, impostor}});
  b.addSymbol({.name = "g", .inputTypes = {f32, 5000}});
  Program program = programFromBuiltFile(b.build());

  const auto &s = program.symbol(symbol);
  EXPECT_FALSE(TarselRuntime::Zulk::isComputeStreamOperand(program, s, 0));
  EXPECT_TRUE(TarselRuntime::Zulk::isComputeStreamOperand(program, s, 1));
  EXPECT_FALSE(TarselRuntime::Zulk::isComputeStreamOperand(program, s, 2));
  EXPECT_FALSE(TarselRuntime::Zulk::isComputeStreamOperand(program, s, 3));
  EXPECT_FALSE(TarselRuntime::Zulk::isComputeStreamOperand(program, s, -1));
  EXPECT_THROW(TarselRuntime::Zulk::isComputeStreamOperand(program, program.symbol(1), 1),
               ProgramFileError);
}

class ZulkFunctionAttributeStrings : public ::testing::Test {
protected:
  /// A function whose symbol's dictionary is `dictionary`.
  Function functionWith(ProgramFileBuilder &b, uint32_t dictionary) {
    uint32_t symbol = b.addSymbol({.name = "f", .attributes = dictionary});
    b.addFunction({.symbol = symbol, .regions = body()});
    program_ = programFromBuiltFile(b.build());
    return Function(*program_, 0);
  }

  std::optional<Program> program_;
};

TEST_F(ZulkFunctionAttributeStrings, ReadsTheStringsOfACompositeFromAStartPosition) {
  ProgramFileBuilder b;
  std::vector<uint32_t> five;
  for (const char *name : {"ctx", "stream", "x", "y", "z"})
    five.push_back(b.addStringAttr(name));
  std::vector<uint32_t> mixed = {b.addStringAttr("a"), b.addStringAttr("b"),
                                 b.addIntegerAttr(3), b.addStringAttr("c"),
                                 b.addStringAttr("d")};
  uint32_t dictionary = b.addDictionaryAttr({{"inputs", b.addCompositeAttr(five)},
                                             {"outputs", b.addCompositeAttr(mixed)},
                                             {"scalar", b.addStringAttr("s")},
                                             {"empty", b.addCompositeAttr({})}});
  Function f = functionWith(b, dictionary);

  using Strings = std::vector<std::string>;
  EXPECT_EQ(f.attributeStrings("inputs", 2), (Strings{"x", "y", "z"}));
  EXPECT_EQ(f.attributeStrings("inputs", 0), (Strings{"ctx", "stream", "x", "y", "z"}));
  EXPECT_EQ(f.attributeStrings("inputs", 5), Strings{});
  EXPECT_EQ(f.attributeStrings("outputs", 0), (Strings{"a", "b", "c", "d"}));
  EXPECT_EQ(f.attributeStrings("empty", 0), Strings{});
  // Missing or non-composite attributes give nothing.
  EXPECT_EQ(f.attributeStrings("absent", 0), Strings{});
  EXPECT_EQ(f.attributeStrings("scalar", 0), Strings{});
  EXPECT_EQ(f.attributeStrings("scalar", 40), Strings{});

  EXPECT_EQ(malformedText([&] { f.attributeStrings("outputs", 6); }),
            "Attribute 'outputs' has 5 elements; cannot read from position 6");
  EXPECT_THROW(f.attributeStrings("empty", 1), ProgramFileError);
}

TEST_F(ZulkFunctionAttributeStrings, TheFirstEntryOfANameWins) {
  ProgramFileBuilder b;
  uint32_t first = b.addCompositeAttr({b.addStringAttr("first")});
  uint32_t second = b.addCompositeAttr({b.addStringAttr("second")});
  uint32_t dictionary =
      b.addDictionaryAttr({{"inputs", first}, {"inputs", second}}, EntryOrder::asGiven);
  Function f = functionWith(b, dictionary);
  EXPECT_EQ(f.attributeStrings("inputs", 0), std::vector<std::string>{"first"});
}

TEST_F(ZulkFunctionAttributeStrings, ValuesOfTheWrongShapeAreRefused) {
  struct Case {
    const char *what;
    std::function<uint32_t(ProgramFileBuilder &)> dictionary;
  };
  const Case cases[] = {
      {"the symbol's dictionary is a string",
       [](ProgramFileBuilder &b) { return b.addStringAttr("not a dictionary"); }},
      {"the symbol's dictionary index is out of range",
       [](ProgramFileBuilder &) { return uint32_t{9999}; }},
      {"an entry's value index is out of range",
       [](ProgramFileBuilder &b) { return b.addDictionaryAttr({{"inputs", 9999}}); }},
      {"an element index is out of range",
       [](ProgramFileBuilder &b) {
         return b.addDictionaryAttr({{"inputs", b.addCompositeAttr({b.addStringAttr("x"), 9999})}});
       }},
      {"a string element is not UTF-8",
       [](ProgramFileBuilder &b) {
         return b.addDictionaryAttr({{"inputs", b.addCompositeAttr({b.addStringAttr("\xC3")})}});
       }},
      {"an element has an unknown kind code",
       [](ProgramFileBuilder &b) {
         auto text = QUIB_FB::CreateQUIB_FB_StringAttrDirect(b.flatBufferBuilder(), "x");
         uint32_t unknown = b.addAttribute(static_cast<QUIB_FB::QUIB_FB_Attribute>(12),
                                           text.Union());
         return b.addDictionaryAttr({{"inputs", b.addCompositeAttr({unknown})}});
       }},
      {"a string element has no text",
       [](ProgramFileBuilder &b) {
         auto &fbb = b.flatBufferBuilder();
         QUIB_FB::QUIB_FB_StringAttrBuilder empty(fbb);
         uint32_t string = b.addAttribute(QUIB_FB::QUIB_FB_Attribute::QUIB_FB_StringAttr,
                                          empty.Finish().Union());
         return b.addDictionaryAttr({{"inputs", b.addCompositeAttr({string})}});
       }},
  };
  for (const Case &c : cases) {
    ProgramFileBuilder b;
    uint32_t dictionary = c.dictionary(b);
    Function f = functionWith(b, dictionary);
    EXPECT_THROW(f.attributeStrings("inputs", 0), ProgramFileError) << c.what;
  }
}

} // namespace
