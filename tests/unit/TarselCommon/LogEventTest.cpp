#include "TarselCommon/LogEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TarselCommon;

namespace {

LogEvent sampleEvent() {
  return LogEvent(1234567890123, "Function Execute", LogEventPhase::inference, CompileIdentifiers(17, 18446744073709551615u),
                  LogEventData::interval(250), ActivityIdentifier(1, 42), {{"model", "m.aimodel"}, {"pass", "2"}});
}

void expectSameFields(const LogEvent &actual, const LogEvent &expected) {
  EXPECT_EQ(actual.timestamp(), expected.timestamp());
  EXPECT_EQ(actual.eventId(), expected.eventId());
  EXPECT_EQ(actual.phase(), expected.phase());
  EXPECT_EQ(actual.compileIds(), expected.compileIds());
  EXPECT_TRUE(actual.data().storage() == expected.data().storage());
  EXPECT_EQ(actual.metadata(), expected.metadata());
  EXPECT_EQ(actual.activityId(), expected.activityId());
}

TEST(LogEventTest, ConstructorTakesActivityBeforeMetadata) {
  LogEvent event = sampleEvent();
  EXPECT_EQ(event.timestamp(), 1234567890123u);
  EXPECT_EQ(event.eventId(), "Function Execute");
  EXPECT_EQ(event.phase(), LogEventPhase::inference);
  EXPECT_EQ(event.compileIds(), CompileIdentifiers(17, 18446744073709551615u));
  EXPECT_EQ(event.activityId(), ActivityIdentifier(1, 42));
  EXPECT_EQ(event.metadata(), (LogEvent::Metadata{{"model", "m.aimodel"}, {"pass", "2"}}));
  ASSERT_NE(event.data().getIf<LogEventData::Interval>(), nullptr);
  EXPECT_EQ(event.data().getIf<LogEventData::Interval>()->duration, 250u);
}

TEST(LogEventTest, KindFollowsThePayload) {
  struct Row {
    LogEventData data;
    LogEventKind kind;
  };
  const std::vector<Row> rows = {
      {LogEventData::empty(), LogEventKind::runtime},
      {LogEventData::counters({}, {}), LogEventKind::runtime},
      {LogEventData::memory({}), LogEventKind::memory},
      {LogEventData::compileIdGroup(1, {}), LogEventKind::info},
      {LogEventData::activityCodes({}), LogEventKind::info},
  };
  for (const Row &row : rows) {
    LogEvent event(sampleEvent(), {.data = row.data});
    EXPECT_EQ(event.kind(), row.kind) << row.data.description();
  }
}

TEST(LogEventTest, OverridingOnlyTheTimestampKeepsEveryOtherField) {
  const LogEvent source = sampleEvent();
  LogEvent copy(source, {.timestamp = 99});
  EXPECT_EQ(copy.timestamp(), 99u);
  expectSameFields(LogEvent(copy, {.timestamp = source.timestamp()}), source);
  // The source is left as it was.
  EXPECT_EQ(source.timestamp(), 1234567890123u);
}

TEST(LogEventTest, OverridesReplaceExactlyTheFieldsGiven) {
  const LogEvent source = sampleEvent();
  LogEvent changed(source, {.eventId = "Function Setup",
                            .phase = LogEventPhase::load,
                            .compileIds = CompileIdentifiers(1, 2),
                            .data = LogEventData::empty(),
                            .activityId = ActivityIdentifier(2, 3),
                            .metadata = LogEvent::Metadata{}});
  EXPECT_EQ(changed.timestamp(), source.timestamp());
  EXPECT_EQ(changed.eventId(), "Function Setup");
  EXPECT_EQ(changed.phase(), LogEventPhase::load);
  EXPECT_EQ(changed.compileIds(), CompileIdentifiers(1, 2));
  EXPECT_EQ(changed.data().dataCase(), LogEventData::Case::empty);
  EXPECT_EQ(changed.activityId(), ActivityIdentifier(2, 3));
  EXPECT_TRUE(changed.metadata().empty());
  expectSameFields(source, sampleEvent());
}

TEST(LogEventTest, WritesEveryMemberOfItsJSONForm) {
  const char *expected = R"({
    "timestamp": 1234567890123,
    "eventId": "Function Execute",
    "phase": {"inference": {}},
    "compileIds": {"id": 17, "delegateId": 18446744073709551615},
    "data": {"interval": {"duration": 250}},
    "metadata": {"model": "m.aimodel", "pass": "2"},
    "activityId": {"code": 1, "instanceId": 42}
  })";
  EXPECT_EQ(toJSON(sampleEvent()), parseJSONText(expected));
}

TEST(LogEventTest, EveryPayloadSurvivesWritingAndReadingText) {
  const std::vector<LogEventData> payloads = {
      LogEventData::interval(1),
      LogEventData::intervalMarker(18446744073709551615u),
      LogEventData::counters({{"a", -1}, {"b", 2}}, {{"c", 3}}),
      LogEventData::memory({{"heap", 10}, {"device", 20}}),
      LogEventData::empty(),
      LogEventData::activityCodes({{"Function Execute", 1}, {"Function Encode", 6}}),
      LogEventData::activityParentChild({0, 1}, {6, 2}),
      LogEventData::compileIdGroup(3, {10, 11, 12}),
  };
  for (const LogEventData &payload : payloads) {
    SCOPED_TRACE(payload.description());
    LogEvent event(sampleEvent(), {.data = payload, .metadata = LogEvent::Metadata{{"k\"ey", "v\nalue"}}});
    expectSameFields(LogEvent::decodeJSON(event.encodeJSON()), event);
  }
}

TEST(LogEventTest, ReadsAnyMemberOrderAndIgnoresUnknownMembers) {
  const char *text = R"({"activityId":{"instanceId":3,"code":2},"kind":{"info":{}},"data":{"empty":{}},
    "metadata":{},"compileIds":{"delegateId":1,"id":0},"phase":{"compile":{}},"eventId":"Compile Model",
    "timestamp":5})";
  LogEvent event = LogEvent::decodeJSON(text);
  expectSameFields(event, LogEvent(5, "Compile Model", LogEventPhase::compile, CompileIdentifiers(0, 1),
                                   LogEventData::empty(), ActivityIdentifier(2, 3), {}));
}

TEST(LogEventTest, BadEventsFailWithTheirErrorAndPath) {
  using Kind = DecodingError::Kind;
  const std::string valid = sampleEvent().encodeJSON();
  auto replacing = [&](const char *member, const char *replacement) {
    llvm::json::Value value = parseJSONText(valid);
    llvm::json::Object &object = *value.getAsObject();
    if (replacement)
      object[member] = parseJSONText(replacement);
    else
      object.erase(member);
    return formatJSON(value);
  };
  struct Row {
    std::string json;
    Kind kind;
    const char *message;
    const char *path;
  };
  const std::vector<Row> rows = {
      {replacing("activityId", nullptr), Kind::keyNotFound, "No value associated with key \"activityId\".", ""},
      {replacing("timestamp", "\"2024-01-01\""), Kind::typeMismatch,
       "Expected to decode an unsigned 64-bit integer but found a string instead.", "timestamp"},
      {replacing("eventId", "7"), Kind::typeMismatch, "Expected to decode a string but found a number instead.",
       "eventId"},
      {replacing("phase", R"({"inference":{},"load":{}})"), Kind::typeMismatch,
       "Invalid number of keys found, expected one.", "phase"},
      {replacing("data", R"({"interval":{"duration":-5}})"), Kind::dataCorrupted,
       "Number -5 does not fit in an unsigned 64-bit integer.", "data.interval.duration"},
      {replacing("metadata", R"({"k":1})"), Kind::typeMismatch,
       "Expected to decode a string but found a number instead.", "metadata.k"},
      {replacing("activityId", R"({"code":4294967296,"instanceId":0})"), Kind::dataCorrupted,
       "Number 4294967296 does not fit in an unsigned 32-bit integer.", "activityId.code"},
      {replacing("compileIds", R"({"zulkId":1,"debugInfoIds":[]})"), Kind::keyNotFound,
       "No value associated with key \"id\".", "compileIds"},
      {"[]", Kind::typeMismatch, "Expected to decode an object but found an array instead.", ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.json);
    try {
      LogEvent::decodeJSON(row.json);
      ADD_FAILURE() << "read succeeded";
    } catch (const DecodingError &error) {
      EXPECT_EQ(error.kind(), row.kind);
      EXPECT_STREQ(error.what(), row.message);
      EXPECT_EQ(error.codingPathText(), row.path);
    }
  }
}

TEST(LogEventTest, MalformedTextIsReportedNotFatal) {
  const std::vector<std::string> texts = {
      "",
      "{\"timestamp\":",
      std::string(200000, '[') + std::string(200000, ']'),
      std::string(100000, '{'),
      "{\"eventId\":\"\xff\"}",
  };
  for (const std::string &text : texts) {
    SCOPED_TRACE(text.substr(0, 20));
    try {
      LogEvent::decodeJSON(text);
      ADD_FAILURE() << "read succeeded";
    } catch (const DecodingError &error) {
      EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
    }
  }
}

TEST(LogEventTest, BracketsInsideStringsDoNotCountAsNesting) {
  std::string brackets(500, '[');
  LogEvent event(sampleEvent(), {.eventId = brackets, .metadata = LogEvent::Metadata{{std::string(300, '{'), "]"}}});
  expectSameFields(LogEvent::decodeJSON(event.encodeJSON()), event);
}

TEST(LogEventTest, InvalidUTF8FromAProducerIsReplacedWhenWritten) {
  LogEvent event(sampleEvent(), {.eventId = std::string("a\xff" "b"),
                                 .metadata = LogEvent::Metadata{{std::string("k\xc3"), std::string("\x80v")}}});
  LogEvent decoded = LogEvent::decodeJSON(event.encodeJSON());
  EXPECT_EQ(decoded.eventId(), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(decoded.metadata(), (LogEvent::Metadata{{"k\xEF\xBF\xBD", "\xEF\xBF\xBDv"}}));
}

} // namespace
