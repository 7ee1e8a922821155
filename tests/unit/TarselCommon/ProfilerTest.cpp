#include "TarselCommon/MonotonicClock.h"
#include "TarselCommon/Profiler.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace TarselCommon;

namespace {

/// A listener that records every call; intervals get ids 100, 101, ...
struct Recorder {
  struct Call {
    std::string callback;
    LogEvent event;
    uint64_t intervalId;
  };
  std::mutex mutex;
  std::vector<Call> calls;
  uint64_t nextIntervalId = 100;
  std::vector<std::vector<LogEvent>> decodedBuffers;

  std::vector<std::string> callbackNames() {
    std::lock_guard lock(mutex);
    std::vector<std::string> names;
    for (const Call &call : calls)
      names.push_back(call.callback);
    return names;
  }
};

Profiler recordingProfiler(const std::shared_ptr<Recorder> &recorder, bool enabled, LogEventKindSet kinds,
                           bool allowEventBuffers = false) {
  return Profiler(
      enabled, Profiler::Configuration(kinds, allowEventBuffers),
      [recorder](const LogEvent &event) {
        std::lock_guard lock(recorder->mutex);
        recorder->calls.push_back({"logEvent", event, 0});
      },
      [recorder](const LogEvent &event) {
        std::lock_guard lock(recorder->mutex);
        uint64_t id = recorder->nextIntervalId++;
        recorder->calls.push_back({"logEventBegin", event, id});
        return id;
      },
      [recorder](const LogEvent &event, uint64_t intervalId) {
        std::lock_guard lock(recorder->mutex);
        recorder->calls.push_back({"logEventEnd", event, intervalId});
      },
      [recorder](std::span<const std::byte> buffer, const CompileIdentifiers &, const Profiler::EventBufferDecoder &decode) {
        std::lock_guard lock(recorder->mutex);
        recorder->decodedBuffers.push_back(decode(buffer));
      });
}

LogEvent eventWith(LogEventData data, uint64_t timestamp = 1) {
  return LogEvent(timestamp, "Event", LogEventPhase::inference, CompileIdentifiers(1, 2), std::move(data),
                  ActivityIdentifier(3, 4), {});
}

TEST(ProfilerTest, AbsentProfilerBecomesTheEmptyOne) {
  Profiler profiler = getProfiler(std::nullopt);
  EXPECT_FALSE(profiler.isEnabled());
  EXPECT_TRUE(profiler.eventKinds().empty());
  EXPECT_FALSE(profiler.configuration().allowEventBuffers());
  EXPECT_EQ(profiler.logEventBegin(eventWith(LogEventData::empty())), 0u);
  // The other callbacks can be called and do nothing.
  profiler.logEvent(eventWith(LogEventData::empty()));
  profiler.logEventEnd(eventWith(LogEventData::empty()), 0);
  profiler.logEventBuffer({}, CompileIdentifiers(0, 0), {});
  for (LogEventKind kind : allLogEventKinds)
    EXPECT_FALSE(profiler.wants(kind));
}

TEST(ProfilerTest, MissingCallbacksAreReplacedByTheEmptyOnes) {
  Profiler profiler(true, Profiler::Configuration(LogEventKindSet::all(), true), nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(profiler.logEventBegin(eventWith(LogEventData::empty())), 0u);
  profiler.logEvent(eventWith(LogEventData::empty()));
  profiler.logEventEnd(eventWith(LogEventData::empty()), 5);
  profiler.reportBuffer({}, CompileIdentifiers(0, 0), {});
  profiler.endInterval(profiler.beginInterval("Interval", LogEventPhase::load, CompileIdentifiers(0, 0),
                                              ActivityIdentifier::noActivity()));
  EXPECT_TRUE(static_cast<bool>(profiler.logEventCallback()));
}

TEST(ProfilerTest, GivenProfilerAndItsCopiesShareTheCallbacks) {
  auto recorder = std::make_shared<Recorder>();
  Profiler original = recordingProfiler(recorder, true, {LogEventKind::runtime});
  Profiler copy = getProfiler(original);
  copy.logEvent(eventWith(LogEventData::interval(7)));
  EXPECT_EQ(copy.logEventBegin(eventWith(LogEventData::empty())), 100u);
  EXPECT_EQ(original.logEventBegin(eventWith(LogEventData::empty())), 101u);
  EXPECT_EQ(recorder->callbackNames(), (std::vector<std::string>{"logEvent", "logEventBegin", "logEventBegin"}));
  EXPECT_EQ(recorder->calls[0].event.data().getIf<LogEventData::Interval>()->duration, 7u);
}

TEST(ProfilerTest, ChangingACopyLeavesTheOriginalAlone) {
  auto recorder = std::make_shared<Recorder>();
  Profiler original = recordingProfiler(recorder, true, {LogEventKind::memory}, true);
  Profiler copy = original;
  copy.setEnabled(false);
  copy.setEventKinds({LogEventKind::info});
  EXPECT_TRUE(original.isEnabled());
  EXPECT_EQ(original.eventKinds(), LogEventKindSet{LogEventKind::memory});
}

TEST(ProfilerTest, SettingEventKindsKeepsAllowEventBuffers) {
  for (bool allow : {false, true}) {
    Profiler profiler(true, Profiler::Configuration({LogEventKind::runtime}, allow), nullptr, nullptr, nullptr, nullptr);
    profiler.setEventKinds({LogEventKind::info, LogEventKind::memory});
    EXPECT_EQ(profiler.configuration().eventKinds(), (LogEventKindSet{LogEventKind::info, LogEventKind::memory}));
    EXPECT_EQ(profiler.configuration().allowEventBuffers(), allow);
  }
}

TEST(ProfilerTest, WantsAKindOnlyWhenEnabledAndListed) {
  struct Row {
    bool enabled;
    LogEventKindSet kinds;
    LogEventKind kind;
    bool wanted;
  };
  const std::vector<Row> rows = {
      {true, {LogEventKind::runtime}, LogEventKind::runtime, true},
      {true, {LogEventKind::runtime}, LogEventKind::info, false},
      {true, {LogEventKind::runtime, LogEventKind::memory}, LogEventKind::memory, true},
      {true, {}, LogEventKind::runtime, false},
      {false, LogEventKindSet::all(), LogEventKind::runtime, false},
      {false, LogEventKindSet::all(), LogEventKind::info, false},
  };
  for (const Row &row : rows) {
    Profiler profiler(row.enabled, Profiler::Configuration(row.kinds, false), nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(profiler.wants(row.kind), row.wanted)
        << "enabled " << row.enabled << " kind " << description(row.kind);
  }
}

TEST(ProfilerTest, UnwantedEventsAreNeitherBuiltNorDelivered) {
  struct Row {
    bool enabled;
    LogEventKindSet kinds;
  };
  const std::vector<Row> rows = {{false, LogEventKindSet::all()}, {true, {LogEventKind::runtime, LogEventKind::memory}}};
  for (const Row &row : rows) {
    auto recorder = std::make_shared<Recorder>();
    Profiler profiler = recordingProfiler(recorder, row.enabled, row.kinds);
    bool built = false;
    auto build = [&](LogEventData data) {
      return [&built, data](uint64_t timestamp) {
        built = true;
        return eventWith(data, timestamp);
      };
    };
    profiler.report(LogEventKind::info, build(LogEventData::activityCodes({{"Function Execute", 1}})));
    profiler.report(LogEventKind::info, build(LogEventData::activityParentChild({0, 1}, {1, 1})));
    profiler.report(LogEventKind::info, build(LogEventData::compileIdGroup(1, {2})));
    EXPECT_FALSE(built);
    EXPECT_TRUE(recorder->callbackNames().empty());
  }
}

TEST(ProfilerTest, WantedEventsAreBuiltWithATimestampAndDelivered) {
  auto recorder = std::make_shared<Recorder>();
  Profiler profiler = recordingProfiler(recorder, true, {LogEventKind::runtime, LogEventKind::memory});
  uint64_t before = monotonicRawNanoseconds();
  profiler.report(LogEventKind::memory, [](uint64_t timestamp) {
    return eventWith(LogEventData::memory({{"heap", 64}}), timestamp);
  });
  // A builder that produces a payload of an unwanted kind is dropped.
  profiler.report(LogEventKind::runtime,
                  [](uint64_t timestamp) { return eventWith(LogEventData::compileIdGroup(1, {}), timestamp); });
  ASSERT_EQ(recorder->callbackNames(), std::vector<std::string>{"logEvent"});
  const LogEvent &delivered = recorder->calls[0].event;
  EXPECT_EQ(delivered.data().getIf<LogEventData::Memory>()->memoryUsage.at("heap"), 64u);
  EXPECT_GE(delivered.timestamp(), before);
}

TEST(ProfilerTest, IntervalEndReceivesTheIdItsBeginReturned) {
  auto recorder = std::make_shared<Recorder>();
  Profiler profiler = recordingProfiler(recorder, true, {LogEventKind::runtime});
  auto outer = profiler.beginInterval("Function Execute", LogEventPhase::inference, CompileIdentifiers(9, 10),
                                      ActivityIdentifier(1, 5), [] { return LogEvent::Metadata{{"function", "main"}}; });
  auto inner = profiler.beginInterval("Function Encode", LogEventPhase::inference, CompileIdentifiers(9, 10),
                                      ActivityIdentifier(6, 5));
  ASSERT_TRUE(outer && inner);
  profiler.endInterval(std::move(outer));
  profiler.endInterval(std::move(inner));

  ASSERT_EQ(recorder->callbackNames(),
            (std::vector<std::string>{"logEventBegin", "logEventBegin", "logEventEnd", "logEventEnd"}));
  const auto &calls = recorder->calls;
  // Ends come in the opposite nesting order here; each carries its begin's id and fields.
  for (auto [beginIndex, endIndex] : {std::pair{0, 2}, std::pair{1, 3}}) {
    const LogEvent &begin = calls[beginIndex].event;
    const LogEvent &end = calls[endIndex].event;
    EXPECT_EQ(calls[endIndex].intervalId, calls[beginIndex].intervalId);
    EXPECT_EQ(end.eventId(), begin.eventId());
    EXPECT_EQ(end.phase(), begin.phase());
    EXPECT_EQ(end.compileIds(), begin.compileIds());
    EXPECT_EQ(end.activityId(), begin.activityId());
    EXPECT_EQ(end.metadata(), begin.metadata());
    EXPECT_EQ(begin.data().dataCase(), LogEventData::Case::empty);
    EXPECT_EQ(end.data().dataCase(), LogEventData::Case::empty);
    EXPECT_GE(end.timestamp(), begin.timestamp());
  }
  EXPECT_NE(calls[0].intervalId, calls[1].intervalId);
  EXPECT_EQ(calls[2].event.metadata(), (LogEvent::Metadata{{"function", "main"}}));
}

TEST(ProfilerTest, IntervalsOfAnUnwantedProfilerBuildNothing) {
  struct Row {
    bool enabled;
    LogEventKindSet kinds;
  };
  for (const Row &row : std::vector<Row>{{false, LogEventKindSet::all()}, {true, {LogEventKind::info}}}) {
    auto recorder = std::make_shared<Recorder>();
    Profiler profiler = recordingProfiler(recorder, row.enabled, row.kinds);
    bool metadataBuilt = false;
    auto interval = profiler.beginInterval("Load", LogEventPhase::load, CompileIdentifiers(0, 0),
                                           ActivityIdentifier(0, 0), [&] {
                                             metadataBuilt = true;
                                             return LogEvent::Metadata{};
                                           });
    EXPECT_FALSE(interval.has_value());
    profiler.endInterval(std::move(interval));
    EXPECT_FALSE(metadataBuilt);
    EXPECT_TRUE(recorder->callbackNames().empty());
  }
}

TEST(ProfilerTest, OpenedIntervalIsClosedEvenAfterDisabling) {
  auto recorder = std::make_shared<Recorder>();
  Profiler profiler = recordingProfiler(recorder, true, {LogEventKind::runtime});
  auto interval = profiler.beginInterval("Load", LogEventPhase::load, CompileIdentifiers(0, 0), ActivityIdentifier(0, 0));
  profiler.setEnabled(false);
  profiler.endInterval(std::move(interval));
  EXPECT_EQ(recorder->callbackNames(), (std::vector<std::string>{"logEventBegin", "logEventEnd"}));
}

TEST(ProfilerTest, EventBuffersGoOutOnlyWhenAllowed) {
  // The producer's buffer layout here: the events as one JSON array.
  auto encode = [](const std::vector<LogEvent> &events) {
    llvm::json::Array array;
    for (const LogEvent &event : events)
      array.push_back(toJSON(event));
    return formatJSON(llvm::json::Value(std::move(array)));
  };
  Profiler::EventBufferDecoder decode = [](std::span<const std::byte> buffer) {
    llvm::json::Value value = parseJSONText(std::string_view(reinterpret_cast<const char *>(buffer.data()), buffer.size()));
    std::vector<LogEvent> events;
    for (const llvm::json::Value &element : *value.getAsArray())
      events.push_back(LogEvent::fromJSON(element));
    return events;
  };
  const std::string bytes = encode({eventWith(LogEventData::interval(3)), eventWith(LogEventData::intervalMarker(4))});
  const auto buffer = std::as_bytes(std::span(bytes.data(), bytes.size()));

  struct Row {
    bool enabled;
    bool allow;
    bool delivered;
  };
  for (const Row &row : std::vector<Row>{{true, true, true}, {true, false, false}, {false, true, false}}) {
    auto recorder = std::make_shared<Recorder>();
    Profiler profiler = recordingProfiler(recorder, row.enabled, LogEventKindSet::all(), row.allow);
    EXPECT_EQ(profiler.wantsEventBuffers(), row.delivered);
    profiler.reportBuffer(buffer, CompileIdentifiers(1, 2), decode);
    ASSERT_EQ(recorder->decodedBuffers.empty(), !row.delivered);
    if (row.delivered) {
      const std::vector<LogEvent> &events = recorder->decodedBuffers[0];
      ASSERT_EQ(events.size(), 2u);
      EXPECT_EQ(events[0].data().getIf<LogEventData::Interval>()->duration, 3u);
      EXPECT_EQ(events[1].data().getIf<LogEventData::IntervalMarker>()->intervalId, 4u);
    }
  }
}

TEST(MonotonicClockTest, ReadsAreNonZeroAndNeverGoBack) {
  uint64_t first = monotonicRawNanoseconds();
  uint64_t second = monotonicRawNanoseconds();
  EXPECT_GT(first, 0u);
  EXPECT_GE(second, first);
}

} // namespace
