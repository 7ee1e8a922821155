// The debugger: breakpoint descriptions and matching, the breakpoint test
// of kernel calls, switching on and off, resolving breakpoints against
// debug-info files into an intermediate logger, and finding those files
// when an executable is built while the debugger is active.

#include "TarselRuntime/Debugging/Debugger.h"

#include "TarselRuntime/Debugging/DebuggerHooks.h"
#include "TarselRuntime/Execution/DebuggerState.h"
#include "TarselRuntime/Execution/Executable.h"
#include "TarselRuntime/Kernel/IntermediateViews.h"
#include "tests/support/BuiltFile.h"
#include "tests/support/DebugInfoFileBuilder.h"
#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/DebuggerTestSupport.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace TarselRuntime;
using namespace TarselRuntimeTests;
using TarselCommon::CompileIdentifiers;
using TarselTestSupport::BuiltFile;
using TarselTestSupport::DebugInfoFileBuilder;
using TarselTestSupport::TemporaryDirectory;
using Breakpoint = Debugger::BreakpointLocation;

namespace {

class DebuggerTest : public ::testing::Test {
protected:
  DebuggerReset reset;
};

void add(const std::vector<Breakpoint> &breakpoints) { Debugger::addBreakpoints(breakpoints); }

// --- BreakpointLocation --------------------------------------------------------------

TEST_F(DebuggerTest, BreakpointsDescribeThemselves) {
  const struct {
    Breakpoint breakpoint;
    const char *description;
  } cases[] = {
      {Breakpoint("model\\.py", 12), "file: model\\.py:12"},
      {Breakpoint("model\\.py", 12, 3), "file: model\\.py:12:3"},
      {Breakpoint("model\\.py"), "file: model\\.py"},
      {Breakpoint("model\\.py", std::nullopt, 3), "file: model\\.py"}, // a column needs a line to show
      {Breakpoint::operationName("conv"), "op: conv"},
      {Breakpoint::zulkID(18446744073709551615u), "zulkID: 18446744073709551615"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.breakpoint.description(), c.description);
}

TEST_F(DebuggerTest, BreakpointsMatchTheirOwnKindOfPlace) {
  const std::optional<std::string> file = "src/model.py";
  const struct {
    Breakpoint breakpoint;
    std::optional<std::string> fileName;
    std::optional<int64_t> line, column;
    std::optional<std::string> operationName;
    std::optional<uint64_t> zulkID;
    bool matches;
  } cases[] = {
      {Breakpoint("model\\.py", 12), file, 12, 3, {}, {}, true},
      {Breakpoint("model\\.py", 12), file, 13, 3, {}, {}, false},
      {Breakpoint("model\\.py", 12), file, std::nullopt, 3, {}, {}, false},   // no line given
      {Breakpoint("model\\.py", 12), std::nullopt, 12, 3, {}, {}, false},     // no file given
      {Breakpoint("^model"), file, 12, 3, {}, {}, false},                     // not at the start
      {Breakpoint("model\\.py", std::nullopt, 3), file, 99, 3, {}, {}, true}, // the column still counts
      {Breakpoint("model\\.py", std::nullopt, 3), file, 99, 4, {}, {}, false},
      {Breakpoint("model(\\.py"), file, 12, 3, {}, {}, false}, // does not compile
      {Breakpoint::operationName("conv"), {}, {}, {}, "conv", {}, true},
      {Breakpoint::operationName("conv"), {}, {}, {}, "conv2d", {}, false},
      {Breakpoint::operationName("conv"), file, 12, 3, {}, {}, false},
      {Breakpoint::zulkID(7), {}, {}, {}, {}, 7, true},
      {Breakpoint::zulkID(7), {}, {}, {}, "7", 8, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.breakpoint.matches(c.fileName, c.line, c.column, c.operationName, c.zulkID), c.matches)
        << c.breakpoint.description();
}

// --- The breakpoint test -------------------------------------------------------------

KernelDescriptor::DebugInfo callAt(std::vector<FileLocation> locations, std::string name = "test.scale",
                                   uint64_t zulkId = 41) {
  return callDebugInfo(std::move(locations), std::move(name), zulkId);
}

TEST_F(DebuggerTest, KernelCallsHitSourceNameAndIdentifierBreakpoints) {
  const FileLocation line12 = fileLocation("/work/src/model.py", 12, 3);
  const FileLocation line13 = fileLocation("/work/src/model.py", 13, 3);
  const struct {
    std::vector<Breakpoint> breakpoints;
    KernelDescriptor::DebugInfo call;
    bool hits;
  } cases[] = {
      {{Breakpoint("src/model")}, callAt({line12}), true},
      {{Breakpoint("src/model")}, callAt({line13}), true},
      {{Breakpoint("src/model", 12)}, callAt({line13}), false},
      {{Breakpoint("src/model", 12)}, callAt({line13, line12}), true}, // any of its locations
      {{Breakpoint("src/model", 12, 3)}, callAt({line12}), true},
      {{Breakpoint("src/model", 12, 4)}, callAt({line12}), false},
      {{Breakpoint("src/model")}, callAt({}), false},
      // An invalid pattern never hits; the others are still tried.
      {{Breakpoint("(["), Breakpoint("model")}, callAt({line12}), true},
      {{Breakpoint("([")}, callAt({line12}), false},
      {{Breakpoint::operationName("test.scale")}, callAt({}), true},
      {{Breakpoint::operationName("test")}, callAt({}), false},
      {{Breakpoint::operationName("test.scale")}, callAt({}, "test.scale2"), false},
      {{Breakpoint::zulkID(41)}, callAt({}), true},
      {{Breakpoint::zulkID(40), Breakpoint::operationName("x")}, callAt({line12}), false},
  };
  for (const auto &c : cases) {
    Debugger::clearBreakpoints();
    add(c.breakpoints);
    EXPECT_EQ(Debugger::hitsBreakpoint(c.call), c.hits)
        << c.breakpoints.front().description() << " against " << c.call.description();
  }
}

// --- Switching ---------------------------------------------------------------------------

TEST_F(DebuggerTest, SwitchingClearsTheBreakpointsOnlyOnARealChange) {
  const std::vector<Breakpoint> one = {Breakpoint::zulkID(1)};
  add(one); // while inactive
  deactivateDebugger();
  EXPECT_EQ(Debugger::breakpoints(), one) << "deactivating an inactive debugger does nothing";

  activateDebugger();
  EXPECT_EQ(debuggerState(), DebuggerState::active);
  EXPECT_TRUE(Debugger::breakpoints().empty());
  add(one);
  activateDebugger();
  EXPECT_EQ(Debugger::breakpoints(), one) << "activating twice clears once";

  deactivateDebugger();
  EXPECT_EQ(debuggerState(), DebuggerState::inactive);
  EXPECT_TRUE(Debugger::breakpoints().empty());
}

TEST_F(DebuggerTest, RegisteredCallTablesAreHeldWeakly) {
  auto kept = std::make_shared<const CallTable>(std::vector<std::size_t>{2});
  auto dropped = std::make_shared<const CallTable>(std::vector<std::size_t>{3});
  registerCallTable(kept);
  registerCallTable(dropped);
  dropped.reset();
  const auto alive = registeredCallTables();
  EXPECT_NE(std::find(alive.begin(), alive.end(), kept), alive.end());
  for (const auto &table : alive)
    EXPECT_NE(table->entryCount(), 3);
}

// --- Breakpoint logger -----------------------------------------------------------------------

/// A main-program debug-info file and a delegate's ("npu"), written into
/// one directory:
///   main:  op 10 at model.py:12:3, op 11 at model.py:13:1, op 12 at other.py:12:3
///   npu:   op 5 at model.py:12:3, op 6 at model.py:20:1
struct DebugInfoFiles {
  TemporaryDirectory directory;
  std::vector<std::shared_ptr<DebugInfoReader>> readers;

  static BuiltFile file(std::string_view identifier,
                        std::vector<std::tuple<uint32_t, const char *, uint32_t, uint32_t>> ops) {
    DebugInfoFileBuilder builder(identifier);
    builder.addFile("unused"); // file index 0 reads as "from the scope"
    for (const auto &[opId, name, line, column] : ops)
      builder.addOperation(
          opId, builder.addLocation({.file = builder.addFile(name), .startLine = line, .startColumn = column}));
    return builder.build();
  }

  DebugInfoFiles() {
    readers.push_back(DebugInfoReader::open(directory.write(
        "main.dbginfo", file("zulk", {{10, "model.py", 12, 3}, {11, "model.py", 13, 1}, {12, "other.py", 12, 3}}))));
    readers.push_back(DebugInfoReader::open(
        directory.write("npu.dbginfo", file("npu", {{5, "model.py", 12, 3}, {6, "model.py", 20, 1}}))));
  }
};

/// What the output stopping point received, read through the hooks the way
/// an outside debugger reads it.
struct Stop {
  int64_t index;
  KernelDescriptor::DebugInfo debugInfo;
  std::vector<std::vector<float>> arrays;
};

std::vector<Stop> &installStopRecorder() {
  static std::vector<Stop> stops;
  stops.clear();
  Debugger::setDidLogOutputHandler(
      [](const NDArrayLifetimeGuard &output, int64_t index, const KernelDescriptor::DebugInfo &debugInfo) {
        Stop stop{index, loadKernelDebugInfoDebugger(reinterpret_cast<uintptr_t>(&debugInfo)), {}};
        for (const NDArray &array : readTensorsDebugger(reinterpret_cast<uintptr_t>(&output))) {
          const float *start = array.view<float>()._start();
          stop.arrays.emplace_back(start, start + array.scalarCount());
        }
        stops.push_back(std::move(stop));
      });
  return stops;
}

Intermediate::Views outputViews(std::initializer_list<float> values,
                                Intermediate::Kind kind = Intermediate::Kind::output) {
  Intermediate::Views views(kind);
  views.operands().insert_or_assign(Intermediate::Identifier(std::nullopt, 2), arrayOperand(floats(values, {2})));
  return views;
}

TEST_F(DebuggerTest, ABreakpointOnADelegateOperationStopsAtItsOutputs) {
  DebugInfoFiles files;
  activateDebugger();
  add({Breakpoint("model\\.py", 12)});

  std::vector<std::string> forwarded;
  const CompileIdentifiers oldOp(99, 1);
  const IntermediateLogger old(true, IntermediateLogger::Configuration({oldOp}, {}),
                               [&](const Intermediate::Views &, const CompileIdentifiers &ids, const auto &) {
                                 forwarded.push_back(std::to_string(ids.id()) + "/" + std::to_string(ids.delegateId()));
                               });
  const IntermediateLogger logger = makeBreakpointLogger(files.readers, old);
  ASSERT_TRUE(logger.isEnabled());
  EXPECT_EQ(logger.logIntermediateOps(), (IntermediateLogger::Configuration::OperationSet{oldOp, {10, 5}}));

  std::vector<Stop> &stops = installStopRecorder();
  logger.logIntermediates()(outputViews({1, 2}), CompileIdentifiers(10, 5), {});
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].index, 2);
  EXPECT_EQ(stops[0].arrays, (std::vector<std::vector<float>>{{1, 2}}));
  EXPECT_EQ(stops[0].debugInfo.zulkId, 10u);
  EXPECT_EQ(stops[0].debugInfo.name, "npu_5");
  EXPECT_EQ(stops[0].debugInfo.sourceLocations, (std::vector<FileLocation>{fileLocation("model.py", 12, 3)}));
  EXPECT_TRUE(forwarded.empty()) << "the old logger did not ask for this operation";

  // Inputs, other pairs and an inactive debugger do not stop; what the old
  // logger asked for is passed on.
  logger.logIntermediates()(outputViews({1, 2}, Intermediate::Kind::input), CompileIdentifiers(10, 5), {});
  logger.logIntermediates()(outputViews({1, 2}), CompileIdentifiers(10, 6), {});
  logger.logIntermediates()(outputViews({1, 2}), oldOp, {});
  setDebuggerState(DebuggerState::inactive);
  logger.logIntermediates()(outputViews({1, 2}), CompileIdentifiers(10, 5), {});
  EXPECT_EQ(stops.size(), 1u);
  EXPECT_EQ(forwarded, std::vector<std::string>{"99/1"});
}

TEST_F(DebuggerTest, BreakpointsThatResolveToNoDelegateOperationKeepTheLogger) {
  DebugInfoFiles files;
  const IntermediateLogger old(false, IntermediateLogger::Configuration({CompileIdentifiers(1, 2)}, {}), {});
  const struct {
    std::vector<Breakpoint> breakpoints;
    bool delegatesOnly;
    bool replaced;
  } cases[] = {
      {{}, true, false},
      {{Breakpoint("other\\.py")}, true, false},                                  // main operations only
      {{Breakpoint("model\\.py", 20)}, true, false},                              // delegate only: no main operation
      {{Breakpoint::operationName("conv"), Breakpoint::zulkID(10)}, true, false}, // not resolved from files
      {{Breakpoint("([")}, true, false},
      {{Breakpoint("other\\.py")}, false, true},
      {{Breakpoint("model")}, true, true},
  };
  for (const auto &c : cases) {
    activateDebugger();
    add(c.breakpoints);
    Debugger::useIntermediateLoggerForDelegatesOnly().store(c.delegatesOnly);
    const IntermediateLogger logger = makeBreakpointLogger(files.readers, old);
    const std::string trace = c.breakpoints.empty() ? "none" : c.breakpoints.front().description();
    EXPECT_EQ(logger.isEnabled(), c.replaced) << trace;
    if (!c.replaced) {
      EXPECT_EQ(&logger.logIntermediates(), &old.logIntermediates()) << trace;
    }
    deactivateDebugger();
  }
}

// --- Discovery while the debugger is active ------------------------------------------------------

TEST_F(DebuggerTest, AnExecutableBuiltWhileActiveReadsTheDebugInfoFilesInNameOrder) {
  namespace fs = std::filesystem;
  TemporaryDirectory directory;
  TemporaryDirectory elsewhere;
  using namespace TarselTestSupport;
  ProgramFileBuilder b;
  const uint32_t f32 = b.addScalarType(TarselNumerics::ScalarType::float32);
  const uint32_t main = b.addSymbol(
      {.name = "main", .inputTypes = {f32}, .resultTypes = {f32}, .outputIntents = {OutputIntent::return_}});
  b.addFunction({.symbol = main,
                 .registerCounts = std::vector<uint32_t>{2},
                 .regions = {{.operations = {OperationSpec::move(0, 1)}}}});
  const std::string path = directory.write("model.zulk", b.build());

  const BuiltFile main10 = DebugInfoFiles::file("zulk", {{10, "model.py", 12, 3}});
  const BuiltFile npu5 = DebugInfoFiles::file("npu", {{5, "model.py", 12, 3}});
  fs::create_directories(directory.pathOf("sub"));
  fs::create_directories(directory.pathOf(".hidden"));
  directory.write("b.dbginfo", npu5);
  directory.write("a.debuginfo", main10);
  directory.write("c.dbgi", npu5);
  directory.write("d.DBGINFO", npu5);
  directory.write(".e.dbginfo", npu5);
  directory.write(".hidden/h.dbginfo", npu5);
  directory.write("sub/f.dbginfo", npu5);
  // A link to a directory elsewhere is not followed.
  elsewhere.write("g.dbginfo", npu5);
  fs::create_directory_symlink(elsewhere.path(), directory.pathOf("linked"));

  const Zulk::Program program = Zulk::Program::load(path);
  const Zulk::Executable descriptor = *Zulk::Executable::named(program, "main");
  EXPECT_TRUE(Executable::make(descriptor, {}, std::nullopt, std::nullopt)->executionInfo().debugInfoReaders.empty())
      << "inactive: no file is read";

  activateDebugger();
  add({Breakpoint("model\\.py", 12)});
  const auto executable = Executable::make(descriptor, {}, std::nullopt, std::nullopt);
  std::vector<std::string> names;
  for (const auto &reader : executable->executionInfo().debugInfoReaders)
    names.push_back(fs::path(reader->path()).filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"a.debuginfo", "b.dbginfo", "c.dbgi", "f.dbginfo"}));
  // The breakpoint was resolved against them into the executable's logger.
  const IntermediateLogger &logger = executable->executionInfo().intermediateLogger;
  EXPECT_TRUE(logger.isEnabled());
  EXPECT_TRUE(logger.logIntermediateOps().contains(CompileIdentifiers(10, 5)));
}

} // namespace
