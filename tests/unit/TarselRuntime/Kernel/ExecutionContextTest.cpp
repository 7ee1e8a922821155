// The register interface's execution and resolution contexts.

#include "TarselRuntime/Kernel/ExecutionContext.h"

#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace TarselRuntime;
using namespace TarselTestSupport;
using TarselCommon::ActivityIdentifier;
using TarselRuntimeTests::programFromBuiltFile;

namespace {

KernelDescriptor someDescriptor() {
  ProgramFileBuilder b;
  const uint32_t symbol = b.addSymbol({.kind = SymbolKind::kernel, .name = "_MVtarsel.exp"});
  return KernelDescriptor(std::make_shared<const Zulk::Program>(programFromBuiltFile(b.build())), symbol, 3,
                          Location::file(FileLocation{"x.py", 1, 1}));
}

TEST(ExecutionContextTest, AsyncComputeActivityOfAnEncodingActivity) {
  testing::internal::CaptureStderr();
  const std::optional<ActivityIdentifier> activity = ExecutionContext::asyncComputeActivity(ActivityIdentifier(6, 42));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(activity, ActivityIdentifier(7, 42));
}

TEST(ExecutionContextTest, AsyncComputeActivityOfAnotherActivityLogsAnError) {
  for (uint32_t code : {0u, 1u, 7u, 0xFFFFFFFFu}) {
    testing::internal::CaptureStderr();
    const std::optional<ActivityIdentifier> activity =
        ExecutionContext::asyncComputeActivity(ActivityIdentifier(code, 42));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "QUIB [error]: Attempt to retrieve async compute activity identifier from a non-encoding activity.\n");
    EXPECT_EQ(activity, std::nullopt) << code;
  }
}

TEST(ExecutionContextTest, KernelStateAndMemoryDefaultToNone) {
  const ExecutionContext context(someDescriptor(), TarselCommon::Profiler(), ActivityIdentifier(1, 2),
                                 IntermediateLogger());
  EXPECT_EQ(context.kernelState(), nullptr);
  EXPECT_EQ(context.memory(), std::nullopt);
  EXPECT_EQ(context.activityId(), ActivityIdentifier(1, 2));
  EXPECT_FALSE(context.profiler().isEnabled());
  EXPECT_FALSE(context.intermediateLogger().isEnabled());
}

TEST(ExecutionContextTest, SetCallRePointsOnlyTheDescriptor) {
  ProgramFileBuilder b;
  const uint32_t exp = b.addSymbol({.kind = SymbolKind::kernel, .name = "_MVtarsel.exp"});
  const uint32_t log = b.addSymbol({.kind = SymbolKind::kernel, .name = "_MVtarsel.log"});
  const auto program = std::make_shared<const Zulk::Program>(programFromBuiltFile(b.build()));
  auto state = std::make_shared<int>(1);
  ExecutionContext context(KernelDescriptor(program, exp, 3), TarselCommon::Profiler(), ActivityIdentifier(6, 4),
                           IntermediateLogger(), state);
  const long programUses = program.use_count();

  context.setCall(KernelSymbol(program, log), 9, Location::unknown());
  context.setMemory(MemoryContext());
  EXPECT_EQ(context.descriptor().name(), "tarsel.log");
  EXPECT_EQ(context.descriptor().zulkId(), 9u);
  EXPECT_EQ(context.descriptor().location(), Location::unknown());
  EXPECT_EQ(program.use_count(), programUses);
  EXPECT_EQ(context.activityId(), ActivityIdentifier(6, 4));
  EXPECT_EQ(context.kernelState(), state);
  EXPECT_TRUE(context.memory().has_value());
  context.setMemory(std::nullopt);
  EXPECT_EQ(context.memory(), std::nullopt);
}

TEST(ExecutionContextTest, ResolutionContextGivesTheNewerDescriptorOfTheSameCall) {
  const KernelDescriptor descriptor = someDescriptor();
  const KernelResolutionContext context(descriptor);
  const Kernel::Descriptor newer = context.descriptor();
  EXPECT_EQ(newer.kernelSymbol(), descriptor.kernelSymbol());
  EXPECT_EQ(newer.zulkId(), 3u);
  EXPECT_EQ(newer.location(), descriptor.location());
  EXPECT_EQ(newer.name(), "tarsel.exp");
  EXPECT_TRUE(context.dependencies().empty());
}

} // namespace
