#include "TarselRuntime/Kernel/ActivityCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TarselRuntime {
namespace {

using TarselCommon::ActivityIdentifier;
using TarselCommon::CompileIdentifiers;
using TarselCommon::LogEvent;
using TarselCommon::LogEventData;
using TarselCommon::LogEventKind;
using TarselCommon::LogEventKindSet;
using TarselCommon::LogEventPhase;
using TarselCommon::Profiler;

TEST(ActivityCodesTest, TableNamesEveryCode) {
  const auto codes = runtimeActivityCodes();
  const std::vector<std::pair<std::string, uint32_t>> expected = {
      {"Loaded Function Lifecycle", 0}, {"Function Execute", 1}, {"Function Setup", 2},
      {"Function Reshape", 3},          {"Function Prepare", 4}, {"Function Type Inference", 5},
      {"Function Encode", 6},           {"Async Compute", 7},    {"Compute Stream Lifecycle", 8},
  };
  EXPECT_EQ(codes.size(), expected.size());
  for (const auto &[name, code] : expected) {
    auto found = codes.find(name);
    ASSERT_NE(found, codes.end()) << name;
    EXPECT_EQ(found->second, code) << name;
  }
  EXPECT_EQ(activityCode(RuntimeActivity::functionEncode), 6u);
  EXPECT_EQ(activityName(RuntimeActivity::asyncCompute), "Async Compute");
}

TEST(ActivityCodesTest, CodesEventCarriesTheTable) {
  const CompileIdentifiers ids(11, 12);
  const LogEvent event = runtimeActivityCodesEvent(ids);
  EXPECT_EQ(event.eventId(), "Info - Runtime Activity Codes");
  EXPECT_EQ(event.phase(), LogEventPhase::inference);
  EXPECT_EQ(event.compileIds(), ids);
  EXPECT_EQ(event.kind(), LogEventKind::info);
  EXPECT_TRUE(event.metadata().empty());
  EXPECT_EQ(event.activityId(), ActivityIdentifier::noActivity());
  const auto *codes = event.data().getIf<LogEventData::ActivityCodes>();
  ASSERT_NE(codes, nullptr);
  EXPECT_EQ(codes->codes, runtimeActivityCodes());
  EXPECT_GT(event.timestamp(), 0u);
}

Profiler recordingProfiler(bool enabled, LogEventKindSet kinds, std::vector<LogEvent> &events) {
  return Profiler(enabled, Profiler::Configuration(kinds, false),
                  [&events](const LogEvent &event) { events.push_back(event); }, {}, {}, {});
}

TEST(ActivityCodesTest, ChildActivityIsReportedOnlyWhenInfoIsWanted) {
  struct Case {
    bool enabled;
    LogEventKindSet kinds;
  };
  for (const Case &c : {Case{false, {LogEventKind::info}}, Case{true, {LogEventKind::runtime, LogEventKind::memory}},
                        Case{true, {}}}) {
    std::vector<LogEvent> events;
    logChildActivity(recordingProfiler(c.enabled, c.kinds, events), ActivityIdentifier(1, 1),
                     ActivityIdentifier(2, 5), CompileIdentifiers(0, 0));
    EXPECT_TRUE(events.empty());
  }
}

TEST(ActivityCodesTest, ChildEventsLinkEachChildToItsParent) {
  std::vector<LogEvent> events;
  const Profiler profiler = recordingProfiler(true, {LogEventKind::info}, events);
  const ActivityIdentifier parent(activityCode(RuntimeActivity::loadedFunctionLifecycle), 3);
  const ActivityIdentifier first(activityCode(RuntimeActivity::functionSetup), 4);
  const ActivityIdentifier second(activityCode(RuntimeActivity::functionExecute), 5);
  const CompileIdentifiers ids(7, 8);
  logChildActivity(profiler, parent, first, ids);
  logChildActivity(profiler, parent, second, ids);

  ASSERT_EQ(events.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const ActivityIdentifier child = i == 0 ? first : second;
    const LogEvent &event = events[i];
    EXPECT_EQ(event.eventId(), "Info - Child Activity");
    EXPECT_EQ(event.phase(), LogEventPhase::inference);
    EXPECT_EQ(event.compileIds(), ids);
    EXPECT_TRUE(event.metadata().empty());
    EXPECT_EQ(event.activityId(), child);
    const auto *link = event.data().getIf<LogEventData::ActivityParentChild>();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->parent, parent);
    EXPECT_EQ(link->child, child);
  }
}

} // namespace
} // namespace TarselRuntime
