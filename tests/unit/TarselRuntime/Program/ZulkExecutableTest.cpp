#include "TarselRuntime/Program/ZulkExecutable.h"

#include "TarselRuntime/Program/ProgramFileError.h"
#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using TarselRuntime::ProgramFileError;
using TarselRuntime::Zulk::Executable;
using TarselRuntime::Zulk::Function;
using TarselRuntime::Zulk::Program;
using TarselTestSupport::OperationSpec;
using TarselTestSupport::ProgramFileBuilder;
using TarselTestSupport::RegionSpec;
using TarselTestSupport::SymbolKind;
using TarselRuntimeTests::malformedText;
using TarselRuntimeTests::programFromBuiltFile;

namespace {

std::vector<RegionSpec> body() { return {RegionSpec{.operations = {OperationSpec::move(0, 1)}}}; }

/// A program under construction with one scalar type for operand lists.
struct Fixture {
  ProgramFileBuilder b;
  uint32_t f32 = b.addScalarType(TarselNumerics::ScalarType::float32);

  uint32_t symbol(std::string name, std::vector<uint32_t> inputs = {}) {
    return b.addSymbol({.name = std::move(name), .inputTypes = std::move(inputs)});
  }
  /// A function with a body and a symbol of its own; returns its index.
  uint32_t function(std::string name, std::vector<uint32_t> inputs = {}) {
    return b.addFunction({.symbol = symbol(std::move(name), std::move(inputs)), .regions = body()});
  }
};

using OptionalEntry = std::optional<Executable::Entry>;

std::optional<uint32_t> symbolIdOf(const OptionalEntry &entry) {
  if (!entry)
    return std::nullopt;
  const auto *id = std::get_if<Executable::SymbolId>(&*entry);
  EXPECT_NE(id, nullptr) << "expected a symbol entry";
  return id ? std::optional<uint32_t>(id->index) : std::nullopt;
}

std::optional<int64_t> functionIndexOf(const OptionalEntry &entry) {
  if (!entry)
    return std::nullopt;
  const auto *function = std::get_if<Function>(&*entry);
  EXPECT_NE(function, nullptr) << "expected a function entry";
  return function ? std::optional<int64_t>(function->functionIndex()) : std::nullopt;
}

TEST(ZulkExecutable, SymbolNamesFillThePhaseSlots) {
  Fixture p;
  uint32_t inferValue = p.symbol("main");
  uint32_t initialize = p.symbol("$main");
  uint32_t workspace = p.symbol("$main", {p.f32});
  uint32_t reshape = p.symbol("~main");
  uint32_t inferType = p.symbol("#main");
  p.symbol("!other");
  p.symbol("_MVmain", {p.f32});
  for (uint32_t s : {inferValue, initialize, workspace, reshape, inferType})
    p.b.addFunction({.symbol = s, .regions = body()});
  Program program = programFromBuiltFile(p.b.build());

  std::optional<Executable> record = Executable::symbolsNamed(program, "main");
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(symbolIdOf(record->inferValueEntry()), inferValue);
  EXPECT_EQ(symbolIdOf(record->initializeEntry()), initialize);
  EXPECT_EQ(symbolIdOf(record->workspaceInitializeEntry()), workspace);
  EXPECT_EQ(symbolIdOf(record->reshapeEntry()), reshape);
  EXPECT_EQ(symbolIdOf(record->inferTypeEntry()), inferType);
  EXPECT_FALSE(record->prepareEntry().has_value());
  EXPECT_EQ(record->inferValueFunctionName(), "main");
  EXPECT_EQ(record->function(*record->reshapeEntry())->functionIndex(), 3);

  // Prefixed symbols alone do not make a record.
  EXPECT_FALSE(Executable::symbolsNamed(program, "other").has_value());
  EXPECT_FALSE(Executable::symbolsNamed(program, "mai").has_value());
  EXPECT_FALSE(Executable::symbolsNamed(program, "").has_value());
}

TEST(ZulkExecutable, LaterSymbolsOfASlotReplaceEarlierOnes) {
  Fixture p;
  p.symbol("!f");
  uint32_t prepare = p.symbol("!f", {p.f32});
  p.symbol("f");
  uint32_t inferValue = p.symbol("f", {p.f32});
  // Names that are not valid UTF-8 match nothing and are no error.
  p.symbol("f\xFF");
  Program program = programFromBuiltFile(p.b.build());

  std::optional<Executable> record = Executable::symbolsNamed(program, "f");
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(symbolIdOf(record->inferValueEntry()), inferValue);
  EXPECT_EQ(symbolIdOf(record->prepareEntry()), prepare);
  EXPECT_FALSE(record->initializeEntry().has_value());
}

TEST(ZulkExecutable, ASymbolRecordWhoseBodyIsNoFunctionHasNoName) {
  Fixture p;
  // A function symbol that no function defines.
  p.symbol("op");
  Program program = programFromBuiltFile(p.b.build());

  std::optional<Executable> record = Executable::symbolsNamed(program, "op");
  ASSERT_TRUE(record.has_value());
  EXPECT_FALSE(record->function(record->inferValueEntry()).has_value());
  EXPECT_EQ(malformedText([&] { record->inferValueFunctionName(); }),
            "inferValue function must come from the same program as the model declaration");
}

TEST(ZulkExecutable, OnlyFunctionSymbolsFillTheSlots) {
  // Kernel and delegate symbols named like the function or its phases, in
  // front of the function's symbols and behind them.
  for (SymbolKind other : {SymbolKind::kernel, SymbolKind::delegate}) {
    for (bool othersFirst : {true, false}) {
      SCOPED_TRACE(std::string(QUIB_FB::EnumNameQUIB_FB_SymbolKind(other)) +
                   (othersFirst ? ", in front" : ", behind"));
      Fixture p;
      auto addOthers = [&] {
        for (const char *name : {"main", "$main", "#main", "!main"})
          p.b.addSymbol({.kind = other, .name = name, .inputTypes = {p.f32}});
      };
      if (othersFirst)
        addOthers();
      const uint32_t inferValue = p.function("main", {p.f32});
      const uint32_t inferType = p.function("#main", {p.f32});
      if (!othersFirst)
        addOthers();
      p.b.addSymbol({.kind = other, .name = "kernelOnly"});
      Program program = programFromBuiltFile(p.b.build());

      std::optional<Executable> record = Executable::named(program, "main");
      ASSERT_TRUE(record.has_value());
      EXPECT_EQ(record->function(record->inferValueEntry())->functionIndex(), inferValue);
      ASSERT_TRUE(record->inferTypeEntry().has_value());
      EXPECT_EQ(record->function(*record->inferTypeEntry())->functionIndex(), inferType);
      EXPECT_FALSE(record->initializeEntry().has_value());
      EXPECT_FALSE(record->workspaceInitializeEntry().has_value());
      EXPECT_FALSE(record->prepareEntry().has_value());
      EXPECT_EQ(record->inferValueFunctionName(), "main");

      // A name that only a kernel or delegate symbol has names no function.
      EXPECT_FALSE(Executable::symbolsNamed(program, "kernelOnly").has_value());
      EXPECT_FALSE(Executable::named(program, "kernelOnly").has_value());
    }
  }
}

TEST(ZulkExecutable, DeclarationsPlaceTheirFunctionsByPrefix) {
  Fixture p;
  uint32_t prepare = p.function("!impl");
  uint32_t initialize = p.function("$impl");
  uint32_t workspace = p.function("$impl", {p.f32});
  uint32_t inferValue = p.function("impl", {p.f32});
  uint32_t reshape = p.function("~impl");
  uint32_t inferType = p.function("#impl");
  uint32_t ignored = p.function("unrelated");
  p.b.addFunctionGroup("other", {ignored});
  p.b.addFunctionGroup("model",
                       {prepare, initialize, workspace, inferValue, reshape, inferType});
  Program program = programFromBuiltFile(p.b.build());

  std::optional<Executable> record = Executable::declaredModelNamed(program, "model");
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(functionIndexOf(record->inferValueEntry()), inferValue);
  EXPECT_EQ(functionIndexOf(record->initializeEntry()), initialize);
  EXPECT_EQ(functionIndexOf(record->workspaceInitializeEntry()), workspace);
  EXPECT_EQ(functionIndexOf(record->prepareEntry()), prepare);
  EXPECT_EQ(functionIndexOf(record->reshapeEntry()), reshape);
  EXPECT_EQ(functionIndexOf(record->inferTypeEntry()), inferType);
  EXPECT_EQ(record->inferValueFunctionName(), "impl");

  EXPECT_FALSE(Executable::declaredModelNamed(program, "impl").has_value());
  EXPECT_FALSE(Executable::declaredModelNamed(program, "mode").has_value());
}

TEST(ZulkExecutable, TheLastDeclaredFunctionOfASlotWins) {
  Fixture p;
  uint32_t first = p.function("a");
  uint32_t second = p.function("b");
  uint32_t init1 = p.function("$a");
  uint32_t init2 = p.function("$b");
  p.b.addFunctionGroup("m", {first, init1, second, init2});
  Program program = programFromBuiltFile(p.b.build());

  std::optional<Executable> record = Executable::declaredModelNamed(program, "m");
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(functionIndexOf(record->inferValueEntry()), second);
  EXPECT_EQ(functionIndexOf(record->initializeEntry()), init2);
  EXPECT_EQ(record->inferValueFunctionName(), "b");
}

TEST(ZulkExecutable, ADeclarationWithoutAValueFunctionFallsBackToSymbols) {
  Fixture p;
  uint32_t init = p.function("$m");
  uint32_t body = p.function("m");
  p.b.addFunctionGroup("m", {init});
  Program program = programFromBuiltFile(p.b.build());

  EXPECT_FALSE(Executable::declaredModelNamed(program, "m").has_value());
  std::optional<Executable> record = Executable::named(program, "m");
  ASSERT_TRUE(record.has_value());
  EXPECT_TRUE(std::holds_alternative<Executable::SymbolId>(record->inferValueEntry()));
  EXPECT_EQ(record->function(record->inferValueEntry())->functionIndex(), body);
}

TEST(ZulkExecutable, NamedPrefersTheDeclarationAndKnowsNoOtherNames) {
  Fixture p;
  uint32_t plain = p.function("main");
  uint32_t declared = p.function("main_impl");
  p.b.addFunctionGroup("main", {declared});
  Program program = programFromBuiltFile(p.b.build());

  std::optional<Executable> record = Executable::named(program, "main");
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(functionIndexOf(record->inferValueEntry()), declared);
  EXPECT_NE(declared, plain);
  EXPECT_EQ(record->inferValueFunctionName(), "main_impl");
  EXPECT_FALSE(Executable::named(program, "nothing").has_value());
}

TEST(ZulkExecutable, AProgramWithoutDeclarationsHasNoDeclaredModels) {
  Fixture p;
  p.function("main");
  Program program = programFromBuiltFile(p.b.build());
  ASSERT_EQ(program.root().functionGroups(), nullptr);
  EXPECT_FALSE(Executable::declaredModelNamed(program, "main").has_value());
  EXPECT_TRUE(Executable::named(program, "main").has_value());
}

TEST(ZulkExecutable, MalformedDeclarationsAreRefused) {
  struct Case {
    const char *what;
    std::function<void(Fixture &)> build;
    std::string message;
  };
  const Case cases[] = {
      {"a function index beyond the functions",
       [](Fixture &p) { p.b.addFunctionGroup("m", {p.function("m"), 7}); },
       "Corrupted program file: function index 7 is out of range (1 entries)."},
      {"a function whose symbol index is out of range",
       [](Fixture &p) {
         p.b.addFunctionGroup("m", {p.b.addFunction({.symbol = 40, .regions = body()})});
       },
       "Corrupted program file: symbol index 40 is out of range (0 entries)."},
      {"a function whose symbol has an empty name",
       [](Fixture &p) { p.b.addFunctionGroup("m", {p.function("")}); },
       "could not construct a SymbolName from an empty string! Is the ZULK file corrupted?"},
      {"a function whose symbol name is not valid UTF-8",
       [](Fixture &p) { p.b.addFunctionGroup("m", {p.function("$\xFE")}); },
       "Symbol name is not valid UTF-8: '$\xEF\xBF\xBD'"},
  };
  for (const Case &c : cases) {
    Fixture p;
    c.build(p);
    Program program = programFromBuiltFile(p.b.build());
    EXPECT_EQ(malformedText([&] { Executable::declaredModelNamed(program, "m"); }), c.message)
        << c.what;
  }
}

} // namespace
