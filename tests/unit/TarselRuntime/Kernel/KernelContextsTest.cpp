// The newer interface's execution and resolution contexts and the resolver
// options.

#include "TarselRuntime/Kernel/KernelContexts.h"

#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace TarselRuntime;
using namespace TarselTestSupport;
using TarselCommon::ActivityIdentifier;
using TarselCommon::Profiler;
using TarselRuntimeTests::programFromBuiltFile;
using Mode = Kernel::ResolverOptions::TarselOperationMode;

namespace {

Kernel::Descriptor someDescriptor() {
  ProgramFileBuilder b;
  const uint32_t symbol = b.addSymbol({.kind = SymbolKind::kernel, .name = "_MVtarsel.sqrt"});
  return Kernel::Descriptor(std::make_shared<const Zulk::Program>(programFromBuiltFile(b.build())), symbol, 8,
                            Location::file(FileLocation{"y.py", 2, 5}));
}

Profiler enabledProfiler() {
  return Profiler(true, Profiler::Configuration({TarselCommon::LogEventKind::runtime}, false),
                  [](const TarselCommon::LogEvent &) {}, nullptr, nullptr, nullptr);
}

IntermediateLogger enabledLogger() {
  return IntermediateLogger(true, {}, [](const Intermediate::Views &, const TarselCommon::CompileIdentifiers &,
                                         const std::vector<Intermediate::LogMessage> &) {});
}

TEST(KernelContextsTest, MemoryIsNoneUnlessGiven) {
  const Kernel::ExecutionContext without(someDescriptor(), Kernel::ProfilingContext(Profiler(), ActivityIdentifier(1, 1)),
                                         Kernel::DebuggingContext(IntermediateLogger()));
  EXPECT_EQ(without.memory(), std::nullopt);
  EXPECT_EQ(without.kernelState(), nullptr);

  Kernel::ExecutionContext with = without;
  with.setMemory(MemoryContext());
  EXPECT_TRUE(with.memory().has_value());
}

TEST(KernelContextsTest, ConversionKeepsTheCallAndDropsTheKernelState) {
  const Kernel::Descriptor descriptor = someDescriptor();
  const Profiler profiler = enabledProfiler();
  const IntermediateLogger logger = enabledLogger();
  auto state = std::make_shared<int>(5);
  const Kernel::ExecutionContext context(descriptor, Kernel::ProfilingContext(profiler, ActivityIdentifier(6, 9)),
                                         Kernel::DebuggingContext(logger), state, MemoryContext());

  const ExecutionContext older = context.toExecutionContext();
  EXPECT_EQ(older.descriptor().kernelSymbol(), descriptor.kernelSymbol());
  EXPECT_EQ(older.descriptor().zulkId(), 8u);
  EXPECT_EQ(older.descriptor().location(), descriptor.location());
  EXPECT_TRUE(older.profiler().isEnabled());
  // The same listener, not a copy of it.
  EXPECT_EQ(&older.profiler().logEventCallback(), &profiler.logEventCallback());
  EXPECT_EQ(older.activityId(), ActivityIdentifier(6, 9));
  EXPECT_TRUE(older.intermediateLogger().isEnabled());
  EXPECT_EQ(&older.intermediateLogger().logIntermediates(), &logger.logIntermediates());
  EXPECT_TRUE(older.memory().has_value());
  EXPECT_EQ(older.kernelState(), nullptr);
  EXPECT_EQ(context.kernelState(), state);
}

TEST(KernelContextsTest, WithLocationChangesOnlyTheLocation) {
  const Kernel::ExecutionContext context(someDescriptor(), Kernel::ProfilingContext(Profiler(), ActivityIdentifier(6, 1)),
                                         Kernel::DebuggingContext(IntermediateLogger()), std::make_shared<int>(1));
  const Kernel::ExecutionContext moved = context.withLocation(Location::unknown());
  EXPECT_EQ(moved.descriptor().location(), Location::unknown());
  EXPECT_EQ(moved.descriptor().kernelSymbol(), context.descriptor().kernelSymbol());
  EXPECT_EQ(moved.descriptor().zulkId(), context.descriptor().zulkId());
  EXPECT_EQ(moved.kernelState(), context.kernelState());
  EXPECT_EQ(moved.profiling().activityId(), ActivityIdentifier(6, 1));
}

TEST(KernelContextsTest, SetCallRePointsOnlyTheDescriptor) {
  ProgramFileBuilder b;
  const uint32_t sqrt = b.addSymbol({.kind = SymbolKind::kernel, .name = "_MVtarsel.sqrt"});
  const uint32_t exp = b.addSymbol({.kind = SymbolKind::kernel, .name = "_MVtarsel.exp"});
  const auto program = std::make_shared<const Zulk::Program>(programFromBuiltFile(b.build()));
  const Profiler profiler = enabledProfiler();
  const IntermediateLogger logger = enabledLogger();
  auto state = std::make_shared<int>(3);
  Kernel::ExecutionContext context(Kernel::Descriptor(program, sqrt, 1), Kernel::ProfilingContext(profiler, ActivityIdentifier(6, 2)),
                                   Kernel::DebuggingContext(logger), state, MemoryContext());
  const long programUses = program.use_count();

  const Location location = Location::file(FileLocation{"z.py", 4, 1});
  context.setCall(KernelSymbol(program, exp), 12, location);
  EXPECT_EQ(context.descriptor().symbolIndex(), exp);
  EXPECT_EQ(context.descriptor().name(), "tarsel.exp");
  EXPECT_EQ(context.descriptor().zulkId(), 12u);
  EXPECT_EQ(context.descriptor().location(), location);
  // Another symbol of the same program: the program's reference is kept,
  // not replaced.
  EXPECT_EQ(program.use_count(), programUses);
  // The rest of the context stays.
  EXPECT_EQ(&context.profiling().profiler().logEventCallback(), &profiler.logEventCallback());
  EXPECT_EQ(context.profiling().activityId(), ActivityIdentifier(6, 2));
  EXPECT_EQ(&context.debug().intermediateLogger().logIntermediates(), &logger.logIntermediates());
  EXPECT_EQ(context.kernelState(), state);
  EXPECT_TRUE(context.memory().has_value());

  context.setKernelState(nullptr);
  EXPECT_EQ(context.kernelState(), nullptr);
  EXPECT_EQ(state.use_count(), 1);
}

TEST(KernelContextsTest, SetCallIntoAnotherProgramTakesThatProgram) {
  const Kernel::Descriptor first = someDescriptor();
  const Kernel::Descriptor second = someDescriptor();
  Kernel::ExecutionContext context(first, Kernel::ProfilingContext(Profiler(), ActivityIdentifier(1, 1)),
                                   Kernel::DebuggingContext(IntermediateLogger()));
  const long firstUses = first.program().use_count();
  context.setCall(second.kernelSymbol(), 5, Location::unknown());
  EXPECT_EQ(context.descriptor().program(), second.program());
  EXPECT_EQ(context.descriptor().kernelSymbol(), second.kernelSymbol());
  EXPECT_EQ(&context.descriptor().symbol(), &second.symbol());
  EXPECT_EQ(context.descriptor().location(), Location::unknown());
  EXPECT_EQ(first.program().use_count(), firstUses - 1) << "the first program is released";
}

TEST(KernelContextsTest, OnlyExactlyZeroSelectsTheReferenceKernels) {
  struct Row {
    std::optional<std::string_view> value;
    Mode mode;
  };
  const std::vector<Row> rows = {
      {std::nullopt, Mode::fast}, {"", Mode::fast},  {"1", Mode::fast},         {"00", Mode::fast},
      {" 0", Mode::fast},         {"0 ", Mode::fast}, {"false", Mode::fast}, {"0", Mode::reference},
  };
  for (const Row &row : rows)
    EXPECT_EQ(Kernel::ResolverOptions::fromEnvironmentValue(row.value).tarsELOperationMode, row.mode)
        << (row.value ? std::string(*row.value) : "<unset>");
}

TEST(KernelContextsTest, TheProcessOptionsAreReadOnce) {
  const char *name = Kernel::ResolverOptions::environmentVariable;
  const char *saved = std::getenv(name);
  const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;

  const Kernel::ResolverOptions first = Kernel::ResolverOptions::processDefault();
  // Ask for the other mode; the options must not follow.
  setenv(name, first.tarsELOperationMode == Mode::fast ? "0" : "1", 1);
  EXPECT_EQ(Kernel::ResolverOptions::processDefault(), first);
  EXPECT_EQ(Kernel::ResolutionContext(someDescriptor()).options(), first);

  if (previous)
    setenv(name, previous->c_str(), 1);
  else
    unsetenv(name);
}

TEST(KernelContextsTest, ResolutionContextCarriesItsDescriptorAndOptions) {
  const Kernel::Descriptor descriptor = someDescriptor();
  const Kernel::ResolverOptions reference{Mode::reference};
  const Kernel::ResolutionContext context(descriptor, {}, reference);
  EXPECT_EQ(context.descriptor().kernelSymbol(), descriptor.kernelSymbol());
  EXPECT_EQ(context.options(), reference);
  EXPECT_TRUE(context.dependencies().empty());
}

} // namespace
