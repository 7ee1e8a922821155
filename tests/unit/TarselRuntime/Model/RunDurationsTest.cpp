#include "TarselRuntime/Model/RunDurations.h"

#include <gtest/gtest.h>

using namespace TarselRuntime;
using namespace std::chrono_literals;

namespace {

TEST(RunDurations, NothingIsShortBeforeTheFirstRun) {
  const RunDurations durations(100us);
  EXPECT_FALSE(durations.expectsShortRun(0));
  EXPECT_FALSE(durations.expectsShortRun(6));
}

TEST(RunDurations, ShortRunsMakeCallsOfTheirSizeShort) {
  RunDurations durations(100us);
  durations.record(5us, 12);
  EXPECT_TRUE(durations.expectsShortRun(12));
  EXPECT_TRUE(durations.expectsShortRun(3));
  // Larger inputs than any short run handled may take longer.
  EXPECT_FALSE(durations.expectsShortRun(13));
  durations.record(7us, 1000);
  EXPECT_TRUE(durations.expectsShortRun(1000));
}

TEST(RunDurations, TheLimitItselfCountsAsShort) {
  RunDurations durations(100us);
  durations.record(100us, 1);
  EXPECT_TRUE(durations.expectsShortRun(1));
  RunDurations longer(100us);
  longer.record(100us + 1ns, 1);
  EXPECT_FALSE(longer.expectsShortRun(1));
  EXPECT_FALSE(longer.expectsShortRun(0));
}

TEST(RunDurations, OneLongRunSendsCallsAwayAndShortRunsBringThemBack) {
  RunDurations durations(100us);
  durations.record(5us, 6);
  durations.record(900us, 6);
  EXPECT_FALSE(durations.expectsShortRun(6));
  // 900 -> 452.5 -> 228.75 -> 116.9 -> 60.9 (µs): halving the difference.
  for (int run = 0; run < 3; ++run) {
    durations.record(5us, 6);
    EXPECT_FALSE(durations.expectsShortRun(6)) << "after short run " << run;
  }
  durations.record(5us, 6);
  EXPECT_TRUE(durations.expectsShortRun(6));
}

TEST(RunDurations, LongRunsDoNotRaiseTheShortSize) {
  RunDurations durations(100us);
  durations.record(5us, 6);
  durations.record(5ms, 1 << 24);
  for (int run = 0; run < 20; ++run)
    durations.record(5us, 6);
  EXPECT_TRUE(durations.expectsShortRun(6));
  EXPECT_FALSE(durations.expectsShortRun(1 << 24));
}

TEST(RunDurations, AZeroLimitMakesNothingShort) {
  RunDurations durations(0ns);
  durations.record(0ns, 0);
  EXPECT_FALSE(durations.expectsShortRun(0));
  EXPECT_EQ(durations.shortRunLimit(), 0ns);
}

TEST(RunDurations, NegativeLimitsAndDurationsCountAsZero) {
  RunDurations durations(-5us);
  EXPECT_EQ(durations.shortRunLimit(), 0ns);
  RunDurations other(10us);
  other.record(-3us, 2);
  EXPECT_TRUE(other.expectsShortRun(2));
}

} // namespace
