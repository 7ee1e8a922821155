#include "TarselRuntime/Execution/CallTable.h"

#include "TarselRuntime/Program/ProgramFileError.h"
#include "TarselRuntime/Support/KernelError.h"
#include "TarselRuntime/Support/TarselError.h"

#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace TarselTestSupport;
using TarselRuntime::CallTable;
using TarselRuntime::Callable;
using TarselRuntime::CallableKind;
using TarselRuntime::Kernel::Binding;
using TarselRuntime::Kernel::ResolutionContext;
using TarselRuntime::Loader::FunctionReference;
namespace Zulk = TarselRuntime::Zulk;

/// Symbols every test program has, in this order.
enum Symbol : uint32_t { mainSymbol, kernelSymbol, helperSymbol, otherSymbol };

/// A program with the symbols above ("main", the kernel "_MVtest.add",
/// "helper" and "other", each function symbol taking one f32) and the
/// functions given, each (symbol, operations of its one region).
TarselRuntime::Zulk::Program makeProgram(std::vector<std::pair<uint32_t, std::vector<OperationSpec>>> functions,
                                         uint32_t helperInputs = 1) {
  ProgramFileBuilder b;
  const uint32_t f32 = b.addScalarType(TarselNumerics::ScalarType::float32);
  auto function = [&](const char *name, uint32_t inputs) {
    return b.addSymbol({.name = name, .inputTypes = std::vector<uint32_t>(inputs, f32), .resultTypes = {f32},
                        .outputIntents = {OutputIntent::return_}});
  };
  function("main", 1);
  b.addSymbol({.kind = SymbolKind::kernel, .name = "_MVtest.add", .inputTypes = {f32, f32},
               .resultTypes = {f32}, .outputIntents = {OutputIntent::return_}});
  function("helper", helperInputs);
  function("other", 1);
  for (auto &[symbol, operations] : functions)
    b.addFunction({.symbol = symbol, .registerCounts = std::vector<uint32_t>{4},
                   .regions = {{.operations = std::move(operations)}}});
  return TarselRuntimeTests::programFromBuiltFile(b.build());
}

Zulk::Executable mainOf(const Zulk::Program &program) {
  auto executable = Zulk::Executable::named(program, "main");
  if (!executable)
    throw std::logic_error("test program has no main");
  return *executable;
}

/// A resolver that binds the kernel symbol and records every symbol index
/// it is asked for.
struct RecordingResolver {
  std::vector<uint32_t> asked;
  TarselRuntime::CallTableResolver resolver() {
    return [this](const ResolutionContext &context) -> std::optional<Binding> {
      asked.push_back(context.descriptor().symbolIndex());
      if (context.descriptor().name() != "test.add")
        return std::nullopt;
      return Binding::inferValue([](auto, auto, const auto &) {});
    };
  }
};

bool isUnresolved(const CallTable::Entry &entry) { return std::holds_alternative<CallTable::Unresolved>(entry); }

TEST(CallTableTest, AnExecutableWithoutCallsHasOneUnresolvedEntryPerSymbol) {
  const auto program = makeProgram({{mainSymbol, {OperationSpec::move(0, 1)}}});
  RecordingResolver resolver;
  const auto loaded = TarselRuntime::buildCallTable(mainOf(program), {}, resolver.resolver());
  EXPECT_TRUE(resolver.asked.empty());
  EXPECT_EQ(loaded.callTable->entryCount(), 4);
  for (uint32_t s = 0; s < 4; ++s)
    EXPECT_TRUE(isUnresolved(loaded.callTable->entry(0, s)));
}

TEST(CallTableTest, ASymbolCalledThreeTimesIsResolvedOnce) {
  const auto program = makeProgram({{mainSymbol,
                                     {OperationSpec::call(kernelSymbol, {0, 0}, {1}),
                                      OperationSpec::call(kernelSymbol, {1, 0}, {2}),
                                      OperationSpec::call(kernelSymbol, {2, 0}, {3})}}});
  RecordingResolver resolver;
  const auto loaded = TarselRuntime::buildCallTable(mainOf(program), {}, resolver.resolver());
  EXPECT_EQ(resolver.asked, std::vector<uint32_t>{kernelSymbol});
  const auto entry = loaded.callTable->entry(0, kernelSymbol);
  ASSERT_TRUE(std::holds_alternative<Callable>(entry));
  EXPECT_EQ(std::get<Callable>(entry).kind(), CallableKind::inferValue);
  EXPECT_TRUE(isUnresolved(loaded.callTable->entry(0, mainSymbol)));
}

TEST(CallTableTest, AFunctionSymbolBindsToTheFirstProgramDefiningIt) {
  // Program 0 defines helper as function 1; the dependency defines it as
  // function 0. helper's own calls are resolved too.
  const auto program = makeProgram({{mainSymbol, {OperationSpec::call(helperSymbol, {0}, {1})}},
                                    {helperSymbol, {OperationSpec::call(kernelSymbol, {0, 0}, {1})}}});
  const auto dependency = makeProgram({{helperSymbol, {OperationSpec::move(0, 1)}}});
  RecordingResolver resolver;
  const auto loaded =
      TarselRuntime::buildCallTable(mainOf(program), std::vector<Zulk::Program>{dependency}, resolver.resolver());
  ASSERT_EQ(loaded.programs.size(), 2u);
  const auto helper = loaded.callTable->entry(0, helperSymbol);
  ASSERT_TRUE(std::holds_alternative<FunctionReference>(helper));
  EXPECT_EQ(std::get<FunctionReference>(helper), (FunctionReference{0, 1}));
  EXPECT_TRUE(std::holds_alternative<Callable>(loaded.callTable->entry(0, kernelSymbol)));
  // The dependency is never called into, so it has no entries.
  EXPECT_EQ(std::vector<int64_t>(loaded.callTable->programOffsetTable().begin(),
                                 loaded.callTable->programOffsetTable().end()),
            (std::vector<int64_t>{0, -1}));
  EXPECT_TRUE(isUnresolved(loaded.callTable->entry(1, helperSymbol)));
}

TEST(CallTableTest, AFunctionOnlyInADependencyBindsThere) {
  const auto program = makeProgram({{mainSymbol, {OperationSpec::call(helperSymbol, {0}, {1})}}});
  const auto dependency = makeProgram({{otherSymbol, {OperationSpec::move(0, 1)}},
                                       {helperSymbol, {OperationSpec::call(kernelSymbol, {0, 0}, {1})}}});
  RecordingResolver resolver;
  const auto loaded =
      TarselRuntime::buildCallTable(mainOf(program), std::vector<Zulk::Program>{dependency}, resolver.resolver());
  EXPECT_EQ(std::get<FunctionReference>(loaded.callTable->entry(0, helperSymbol)), (FunctionReference{1, 1}));
  // Resolving the dependency's function gave it its run of entries.
  EXPECT_EQ(loaded.callTable->programOffsetTable()[1], 4);
  EXPECT_TRUE(std::holds_alternative<Callable>(loaded.callTable->entry(1, kernelSymbol)));
}

TEST(CallTableTest, FunctionsCallingEachOtherAreResolvedOnceEach) {
  const auto program = makeProgram({{mainSymbol, {OperationSpec::call(helperSymbol, {0}, {1})}},
                                    {helperSymbol, {OperationSpec::call(otherSymbol, {0}, {1})}},
                                    {otherSymbol, {OperationSpec::call(helperSymbol, {0}, {1})}}});
  RecordingResolver resolver;
  const auto loaded = TarselRuntime::buildCallTable(mainOf(program), {}, resolver.resolver());
  EXPECT_EQ(std::get<FunctionReference>(loaded.callTable->entry(0, helperSymbol)), (FunctionReference{0, 1}));
  EXPECT_EQ(std::get<FunctionReference>(loaded.callTable->entry(0, otherSymbol)), (FunctionReference{0, 2}));
  EXPECT_EQ(resolver.asked, (std::vector<uint32_t>{helperSymbol, otherSymbol}));
}

TEST(CallTableTest, UnboundSymbolsFailTheBuild) {
  struct Case {
    const char *label;
    TarselRuntime::Zulk::Program program;
    std::string kernelName;
    std::string message;
  };
  const std::vector<Case> cases = {
      // The call is never reached at run time (jumped over), yet it fails.
      {"kernel the resolver does not know",
       makeProgram({{mainSymbol, {OperationSpec::jump(2), OperationSpec::call(kernelSymbol, {0, 0}, {1})}}}),
       "test.add", "Unresolved symbol: test.add (inferValue)"},
      {"function defined with another input count",
       makeProgram({{mainSymbol, {OperationSpec::call(helperSymbol, {0}, {1})}},
                    {helperSymbol, {OperationSpec::move(0, 1)}}},
                   /*helperInputs=*/2),
       "helper", "Unresolved symbol: helper (inferValue)"},
      {"function only declared", makeProgram({{mainSymbol, {OperationSpec::call(otherSymbol, {0}, {1})}}}),
       "other", "Unresolved symbol: other (inferValue)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    const TarselRuntime::CallTableResolver nothing = [](const ResolutionContext &) -> std::optional<Binding> {
      return std::nullopt;
    };
    try {
      TarselRuntime::buildCallTable(mainOf(c.program), {}, nothing);
      ADD_FAILURE() << "the build succeeded";
    } catch (const TarselRuntime::KernelError &error) {
      EXPECT_EQ(error.kernelName(), c.kernelName);
      ASSERT_NE(error.invalidParametersMessage(), nullptr);
      EXPECT_EQ(*error.invalidParametersMessage(), c.message);
    }
  }
}

TEST(CallTableTest, ResolverErrorsPassUp) {
  const auto program = makeProgram({{mainSymbol, {OperationSpec::call(kernelSymbol, {0, 0}, {1})}}});
  const TarselRuntime::CallTableResolver failing = [](const ResolutionContext &) -> std::optional<Binding> {
    throw TarselRuntime::TarselError::unsupported("no kernels today");
  };
  TarselRuntimeTests::expectError([&] { TarselRuntime::buildCallTable(mainOf(program), {}, failing); },
                                  TarselRuntime::TarselError::unsupported("no kernels today").what());
}

TEST(CallTableTest, AMalformedReachableFunctionIsRefusedBeforeAnythingIsResolved) {
  const auto program = makeProgram({{mainSymbol,
                                     {OperationSpec::call(kernelSymbol, {0, 0}, {1}),
                                      OperationSpec::jump(7)}}});
  RecordingResolver resolver;
  EXPECT_EQ(TarselRuntimeTests::malformedText(
                [&] { TarselRuntime::buildCallTable(mainOf(program), {}, resolver.resolver()); }),
            "Function 0 (main), region 0, operation 1 (jump): target 7 is beyond the end of the region (2 "
            "operations).");
  EXPECT_TRUE(resolver.asked.empty());
}

TEST(CallTableTest, AnUnreachableFunctionIsNeitherValidatedNorResolved) {
  const auto program = makeProgram({{mainSymbol, {OperationSpec::move(0, 1)}},
                                    {otherSymbol, {OperationSpec::call(kernelSymbol, {0, 0}, {9})}}});
  RecordingResolver resolver;
  const auto loaded = TarselRuntime::buildCallTable(mainOf(program), {}, resolver.resolver());
  EXPECT_TRUE(resolver.asked.empty());
  EXPECT_TRUE(isUnresolved(loaded.callTable->entry(0, kernelSymbol)));
}

TEST(CallTableTest, EntriesOfLaterProgramsFollowInOneArray) {
  CallTable table({2, 3, 1});
  EXPECT_TRUE(isUnresolved(table.entry(1, 2)));
  table.setEntry(2, 0, FunctionReference{0, 5});
  table.setEntry(1, 2, FunctionReference{2, 1});
  EXPECT_EQ(std::vector<int64_t>(table.programOffsetTable().begin(), table.programOffsetTable().end()),
            (std::vector<int64_t>{0, 3, 2}));
  EXPECT_EQ(std::get<FunctionReference>(table.entry(2, 0)), (FunctionReference{0, 5}));
  EXPECT_EQ(std::get<FunctionReference>(table.entry(1, 2)), (FunctionReference{2, 1}));
  EXPECT_TRUE(isUnresolved(table.entry(1, 0)));
  // ensureEntries on a program that has its run changes nothing.
  table.ensureEntries(1, 10);
  EXPECT_EQ(table.entryCount(), 6);
  EXPECT_THROW(table.entry(3, 0), TarselRuntime::TarselError);
  EXPECT_THROW(table.entry(1, 3), TarselRuntime::TarselError);
}

/// The message of the TarselError `body` throws; "<no error>" otherwise.
template <class Body> std::string tarselErrorText(Body &&body) {
  try {
    body();
  } catch (const TarselRuntime::TarselError &error) {
    return error.message();
  }
  return "<no error>";
}

TEST(CallTableTest, EntryReferencesAreCheckedAgainstTheTable) {
  CallTable table({2, 3});
  table.setEntry(0, 1, FunctionReference{0, 4});
  EXPECT_EQ(std::get<FunctionReference>(table.entryReference(0, 1)), (FunctionReference{0, 4}));
  EXPECT_EQ(&table.entryReference(0, 1), &table.entryReference(0, 1)) << "a reference into the table";
  EXPECT_TRUE(isUnresolved(table.entryReference(0, 0)));
  // A program without a run has only unresolved entries, whatever the symbol.
  EXPECT_TRUE(isUnresolved(table.entryReference(1, 2)));
  EXPECT_TRUE(isUnresolved(table.entryReference(1, 7)));
  for (const int64_t program : {int64_t{-1}, int64_t{2}})
    EXPECT_EQ(tarselErrorText([&] { (void)table.entryReference(program, 0); }),
              "Call table: program index " + std::to_string(program) + " is out of range (2 programs).");
  for (const int64_t symbol : {int64_t{-1}, int64_t{2}})
    EXPECT_EQ(tarselErrorText([&] { (void)table.entryReference(0, symbol); }),
              "Call table: symbol index " + std::to_string(symbol) + " is out of range for program 0.");
}

} // namespace
