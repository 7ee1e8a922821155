#include "QUIB/Backport/BackportExecutionContext.h"

#include "QUIB/Backport/BackportError.h"
#include "TarselRuntime/Support/TarselError.h"
#include "tests/unit/QUIB/BackportTestSupport.h"

#include <gtest/gtest.h>

using namespace TarselRuntime;
using namespace QUIBTests;

TEST(BackportExecutionContextTest, CarriesTheCallAndTheKernelStateOnly) {
  const BackportProgramFixture fixture = makeBackportProgram();
  auto state = std::make_shared<int>(5);
  QUIB::ExecutionContext engine = engineContext(fixture, state);
  engine.profiler.setEnabled(true);

  const ExecutionContext context = backportExecutionContext(engine);
  EXPECT_EQ(context.descriptor().program(), fixture.program);
  EXPECT_EQ(context.descriptor().symbolIndex(), fixture.symbol);
  EXPECT_EQ(context.descriptor().zulkId(), 42u);
  EXPECT_EQ(context.descriptor().location(), Location::unknown());
  EXPECT_EQ(context.descriptor().name(), "test.split");
  // A fresh profiler, activity zero and a logger with nothing configured.
  EXPECT_FALSE(context.profiler().isEnabled());
  EXPECT_EQ(context.activityId(), TarselCommon::ActivityIdentifier(0, 0));
  EXPECT_FALSE(context.intermediateLogger().isEnabled());
  EXPECT_TRUE(context.intermediateLogger().logIntermediateOps().empty());
  EXPECT_TRUE(context.intermediateLogger().configuration().intermediateMasks().empty());
  // The same state object, not a copy.
  EXPECT_EQ(context.kernelState(), engine.kernelState);
  EXPECT_FALSE(context.memory().has_value());
}

TEST(BackportExecutionContextTest, RefusesProgramsNotLoadedByTheRuntime) {
  struct ForeignProgram : QUIB::Program {};
  QUIB::ExecutionContext engine;
  engine.descriptor.program = std::make_shared<ForeignProgram>();
  try {
    backportExecutionContext(engine);
    ADD_FAILURE() << "no error";
  } catch (const BackportError &error) {
    EXPECT_EQ(error.kind(), BackportError::Kind::unsupportedValue);
    EXPECT_STREQ(error.what(), "Backport: unsupported value");
  }
  EXPECT_THROW(BackportProgram(nullptr), TarselError);
}
