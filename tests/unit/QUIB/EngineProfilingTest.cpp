// The engine's log events, profilers and activity codes.
#include "QUIB/ActivityCodes.h"
#include "QUIB/NamedProfiler.h"

#include "TarselCommon/DecodingError.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace QUIB;

TEST(EngineCompileIdentifiersTest, RepeatedIdsCollapseAndWriteOnce) {
  CompileIdentifiers ids =
      CompileIdentifiers::fromJSON(TarselCommon::parseJSONText(R"({"zulkId": 7, "debugInfoIds": [3, 3, 5]})"));
  EXPECT_EQ(ids.zulkId(), 7u);
  EXPECT_EQ(ids.debugInfoIds(), (std::unordered_set<uint64_t>{3, 5}));
  llvm::json::Value written = toJSON(ids);
  EXPECT_EQ(written.getAsObject()->getArray("debugInfoIds")->size(), 2u);
  EXPECT_THROW(CompileIdentifiers::fromJSON(TarselCommon::parseJSONText(R"({"id": 7, "delegateId": 1})")),
               TarselCommon::DecodingError);
}

TEST(EngineCompileIdentifiersTest, EqualityAndHashIgnoreInsertionOrder) {
  std::unordered_set<uint64_t> forward, backward;
  for (uint64_t id = 0; id < 40; ++id) {
    forward.insert(id);
    backward.insert(39 - id);
  }
  CompileIdentifiers a(1, forward), b(1, backward), c(2, forward);
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<CompileIdentifiers>()(a), std::hash<CompileIdentifiers>()(b));
  EXPECT_NE(a, c);
}

TEST(EngineLogEventDataTest, ACompileIdGroupIsNoCaseOfTheEngine) {
  try {
    LogEventData::fromJSON(TarselCommon::parseJSONText(R"({"compileIdGroup": {"groupId": 1, "members": []}})"));
    FAIL() << "read a compile-id group";
  } catch (const TarselCommon::DecodingError &error) {
    EXPECT_EQ(error.message(), "Invalid number of keys found, expected one.");
  }
}

TEST(EngineLogEventDataTest, ParentChildTextShowsTheFirstOfEachSet) {
  LogEventData link = LogEventData::activityParentChild({ActivityIdentifier(1, 10)}, {ActivityIdentifier(4, 11)});
  EXPECT_EQ(link.description(), "activityParentChild(parent: 1_10, child: 4_11)");
  EXPECT_EQ(LogEventData::activityParentChild({ActivityIdentifier(1, 10)}, {}).description(), "empty()");
  EXPECT_EQ(link.kind(), LogEventKind::info);
  EXPECT_EQ(LogEventData::empty().kind(), LogEventKind::runtime);
}

TEST(EngineLogEventDataTest, ParentChildSetsRoundTripAndCollapse) {
  LogEventData read = LogEventData::fromJSON(TarselCommon::parseJSONText(
      R"({"activityParentChild": {"parents": [{"code": 1, "instanceId": 2}, {"code": 1, "instanceId": 2}],
                                  "children": []}})"));
  const auto *link = read.getIf<LogEventData::ActivityParentChild>();
  ASSERT_TRUE(link);
  EXPECT_EQ(link->parents.size(), 1u);
  LogEventData again = LogEventData::fromJSON(toJSON(read));
  EXPECT_EQ(*again.getIf<LogEventData::ActivityParentChild>(), *link);
}

TEST(EngineLogEventTest, EventsWithoutAnActivityCarryTheNoActivityValue) {
  LogEvent event(5, "e", LogEventPhase::load, CompileIdentifiers(9, {1}), LogEventData::empty(), {{"k", "v"}});
  EXPECT_EQ(event.activityId(), ActivityIdentifier::noActivity());
  EXPECT_EQ(event.zulkId(), 9u);
  std::string text = event.encodeJSON();
  EXPECT_NE(text.find("\"instanceId\":18446744073709551615"), std::string::npos) << text;
  EXPECT_NE(text.find("\"code\":4294967295"), std::string::npos) << text;
  LogEvent read = LogEvent::decodeJSON(text);
  EXPECT_EQ(read.compileIds(), event.compileIds());
  EXPECT_EQ(read.metadata(), event.metadata());

  LogEvent withActivity(event, {.timestamp = 6, .eventId = "f", .phase = LogEventPhase::compile});
  LogEvent kept(LogEvent(1, "g", LogEventPhase::load, CompileIdentifiers(1, {}), LogEventData::empty(),
                         ActivityIdentifier(3, 4)),
                {.timestamp = 2, .eventId = "h", .compileIds = CompileIdentifiers(2, {}), .data = LogEventData::empty(),
                 .metadata = LogEvent::Metadata{}});
  EXPECT_EQ(kept.activityId(), ActivityIdentifier(3, 4));
  EXPECT_EQ(withActivity.activityId(), ActivityIdentifier::noActivity());
}

TEST(ActivityCodesTest, TheTableHoldsNineNamedCodes) {
  auto table = activityCodeTable();
  EXPECT_EQ(table.size(), 9u);
  EXPECT_EQ(table.at("Function Type Inference"), 5u);
  EXPECT_EQ(table.at("Compute Stream Lifecycle"), 8u);
  EXPECT_EQ(activityCodeName(ActivityCode::asyncCompute), "Async Compute");
  EXPECT_EQ(activityCodeName(ActivityCode::loadedFunctionLifecycle), "Loaded Function Lifecycle");
  LogEvent event = runtimeActivityCodesEvent(CompileIdentifiers(3, {}));
  EXPECT_EQ(event.kind(), LogEventKind::info);
  EXPECT_EQ(event.phase(), LogEventPhase::inference);
  EXPECT_TRUE(event.metadata().empty());
  EXPECT_EQ(event.activityId(), ActivityIdentifier::noActivity());
  EXPECT_EQ(event.data().getIf<LogEventData::ActivityCodes>()->codes, table);
}

TEST(ActivityCodesTest, ChildActivitiesAreSentOnlyToListenersOfInfoEvents) {
  std::vector<LogEvent> sent;
  auto profilerWith = [&](bool enabled, TarselCommon::LogEventKindSet kinds) {
    return EventProfiler(enabled, EventProfiler::Configuration(kinds, false),
                         [&](const LogEvent &event) { sent.push_back(event); }, nullptr, nullptr, nullptr);
  };
  ActivityIdentifier parent(1, 10), child(4, 11);
  logChildActivity(EventProfiler(), parent, child, CompileIdentifiers(1, {}));
  logChildActivity(profilerWith(false, {LogEventKind::info}), parent, child, CompileIdentifiers(1, {}));
  logChildActivity(profilerWith(true, {LogEventKind::runtime, LogEventKind::memory}), parent, child,
                   CompileIdentifiers(1, {}));
  EXPECT_TRUE(sent.empty());
  logChildActivity(profilerWith(true, {LogEventKind::info}), parent, child, CompileIdentifiers(1, {}));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].eventId(), "Info - Child Activity");
  EXPECT_EQ(sent[0].activityId(), child);
  EXPECT_EQ(sent[0].data().description(), "activityParentChild(parent: 1_10, child: 4_11)");

  EventProfiler failing(true, EventProfiler::Configuration({LogEventKind::info}, false),
                        [](const LogEvent &) { throw std::runtime_error("listener failed"); }, nullptr, nullptr,
                        nullptr);
  EXPECT_THROW(logChildActivity(failing, parent, child, CompileIdentifiers(1, {})), std::runtime_error);
}

TEST(EventProfilerTest, TheDisabledProfilerDoesNothing) {
  EventProfiler profiler;
  EXPECT_FALSE(profiler.isEnabled());
  EXPECT_TRUE(profiler.eventKinds().empty());
  EXPECT_FALSE(profiler.configuration().allowEventBuffers());
  EXPECT_EQ(profiler.logEventBegin(runtimeActivityCodesEvent(CompileIdentifiers(0, {}))), 0u);
}

namespace {

/// Records the text-form calls; provides no map forms.
class RecordingProfiler : public Profiler {
public:
  using Profiler::logEvent;
  using Profiler::logEventBegin;
  using Profiler::logEventEnd;
  bool isEnabled() const override { return true; }
  void logEvent(const std::string &id, const std::string &, const std::string &) override { calls.push_back("event " + id); }
  ActiveInterval logEventBegin(const std::string &id, const std::string &type, const std::string &metadata) override {
    calls.push_back("begin " + metadata);
    return ActiveInterval(id, type, 42);
  }
  void logEventEnd(ActiveInterval interval, const std::string &metadata) override {
    calls.push_back("end " + metadata + " " + std::to_string(interval.intervalId()));
  }
  std::vector<std::string> calls;
};

} // namespace

TEST(NamedProfilerTest, MeasureIntervalBracketsTheBody) {
  RecordingProfiler profiler;
  int result = profiler.measureInterval("id", "type", std::string("b"), std::string("e"), [] { return 5; });
  EXPECT_EQ(result, 5);
  EXPECT_EQ(profiler.calls, (std::vector<std::string>{"begin b", "end e 42"}));

  profiler.calls.clear();
  EXPECT_THROW(profiler.measureInterval("id", "type", std::string("b"), std::string("e"),
                                        []() -> int { throw std::runtime_error("body"); }),
               std::runtime_error);
  EXPECT_EQ(profiler.calls, std::vector<std::string>{"begin b"});

  profiler.calls.clear();
  Profiler::MetadataMap map{{"k", 1}};
  EXPECT_EQ(profiler.measureInterval("id", "type", map, map, [] { return 6; }), 6);
  EXPECT_TRUE(profiler.calls.empty());

  EmptyProfiler empty;
  EXPECT_EQ(empty.measureInterval("id", "type", std::string("b"), std::string("e"), [] { return 7; }), 7);
  EXPECT_FALSE(empty.isEnabled());
}
