#include "TarselCommon/LogEventData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TarselCommon;

namespace {

llvm::json::Value parsed(std::string_view text) { return parseJSONText(text); }

struct CaseRow {
  const char *name;
  LogEventData data;
  LogEventData::Case dataCase;
  LogEventKind kind;
  const char *description;
  const char *json;
};

std::vector<CaseRow> caseRows() {
  using Case = LogEventData::Case;
  return {
      {"interval", LogEventData::interval(18446744073709551615u), Case::interval, LogEventKind::runtime,
       "interval(duration: 18446744073709551615)", R"({"interval":{"duration":18446744073709551615}})"},
      {"intervalMarker", LogEventData::intervalMarker(9), Case::intervalMarker, LogEventKind::runtime,
       "intervalMarker(intervalId: 9)", R"({"intervalMarker":{"intervalId":9}})"},
      {"counters", LogEventData::counters({{"ops", -3}}, {{"bytes", 4}}), Case::counters, LogEventKind::runtime,
       "counters(signed: [ops: -3, ], unsigned: [bytes: 4, ])",
       R"({"counters":{"signed":{"ops":-3},"unsigned":{"bytes":4}}})"},
      {"memory", LogEventData::memory({{"heap", 10}}), Case::memory, LogEventKind::memory,
       "memory(memoryUsage: [heap: 10, ])", R"({"memory":{"memoryUsage":{"heap":10}}})"},
      {"empty", LogEventData::empty(), Case::empty, LogEventKind::runtime, "empty()", R"({"empty":{}})"},
      {"activityCodes", LogEventData::activityCodes({{"Function Encode", 4294967295u}}), Case::activityCodes,
       LogEventKind::info, "activityCodes(codes: [Function Encode: 4294967295, ])",
       R"({"activityCodes":{"codes":{"Function Encode":4294967295}}})"},
      {"activityParentChild", LogEventData::activityParentChild({1, 2}, {5, 12}), Case::activityParentChild,
       LogEventKind::info, "activityParentChild(parent: 1_2, child: 5_12)",
       R"({"activityParentChild":{"parent":{"code":1,"instanceId":2},"child":{"code":5,"instanceId":12}}})"},
      {"compileIdGroup", LogEventData::compileIdGroup(7, {3}), Case::compileIdGroup, LogEventKind::info,
       "compileIdGroup(groupId: 7, members: 3)", R"({"compileIdGroup":{"groupId":7,"members":[3]}})"},
  };
}

TEST(LogEventDataTest, EveryCaseHasItsKindTextAndJSONForm) {
  for (const CaseRow &row : caseRows()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.data.dataCase(), row.dataCase);
    EXPECT_EQ(LogEventData::caseName(row.dataCase), row.name);
    EXPECT_EQ(row.data.kind(), row.kind);
    EXPECT_EQ(row.data.description(), row.description);
    EXPECT_EQ(toJSON(row.data), parsed(row.json));
  }
}

TEST(LogEventDataTest, EveryCaseReadsBackFromItsJSONForm) {
  for (const CaseRow &row : caseRows()) {
    SCOPED_TRACE(row.name);
    LogEventData decoded = LogEventData::fromJSON(parsed(row.json));
    EXPECT_EQ(decoded.dataCase(), row.dataCase);
    EXPECT_TRUE(decoded.storage() == row.data.storage());
  }
}

TEST(LogEventDataTest, ManyEntryPayloadsSurviveWritingAndReading) {
  const std::vector<LogEventData> payloads = {
      LogEventData::counters({{"a", -9223372036854775807 - 1}, {"b", 9223372036854775807}, {"c", 0}},
                             {{"x", 18446744073709551615u}, {"y", 1}}),
      LogEventData::memory({{"heap", 1}, {"stack", 2}, {"", 3}}),
      LogEventData::activityCodes({{"Function Setup", 2}, {"Async Compute", 7}}),
      LogEventData::compileIdGroup(18446744073709551615u, {1, 2, 18446744073709551615u}),
      LogEventData::compileIdGroup(0, {}),
  };
  for (const LogEventData &payload : payloads) {
    SCOPED_TRACE(payload.description());
    LogEventData decoded = LogEventData::fromJSON(parseJSONText(formatJSON(toJSON(payload))));
    EXPECT_TRUE(decoded.storage() == payload.storage());
  }
}

TEST(LogEventDataTest, MapKeysLoseBracketsColonsAndCommasInTheTextForm) {
  LogEventData data = LogEventData::counters({{"a[1]:x,y", -3}}, {});
  EXPECT_EQ(data.description(), "counters(signed: [a1xy: -3, ], unsigned: [])");
}

TEST(LogEventDataTest, EveryMapEntryIsFollowedByASeparatorInIterationOrder) {
  LogEventData data = LogEventData::memory({{"heap", 10}, {"gpu", 2}});
  std::string text = data.description();
  EXPECT_TRUE(text == "memory(memoryUsage: [heap: 10, gpu: 2, ])" ||
              text == "memory(memoryUsage: [gpu: 2, heap: 10, ])")
      << text;
}

TEST(LogEventDataTest, GroupMembersAreJoinedWithUnderscores) {
  std::string two = LogEventData::compileIdGroup(7, {1, 2}).description();
  EXPECT_TRUE(two == "compileIdGroup(groupId: 7, members: 1_2)" ||
              two == "compileIdGroup(groupId: 7, members: 2_1)")
      << two;
  EXPECT_EQ(LogEventData::compileIdGroup(7, {}).description(), "compileIdGroup(groupId: 7, members: )");
}

TEST(LogEventDataTest, LenientReadsFollowTheOneMemberRule) {
  struct Row {
    const char *json;
    LogEventData expected;
  };
  const std::vector<Row> rows = {
      // Unrecognised members of the enumeration object are neither read nor counted.
      {R"({"empty":{},"kind":{"info":{}}})", LogEventData::empty()},
      // Unknown members of the case's inner object are ignored.
      {R"({"interval":{"duration":5,"unit":"ns"}})", LogEventData::interval(5)},
      // The inner object of a case without fields may hold anything.
      {R"({"empty":{"duration":1}})", LogEventData::empty()},
      // Repeated group members collapse.
      {R"({"compileIdGroup":{"groupId":1,"members":[3,3,5]}})", LogEventData::compileIdGroup(1, {3, 5})},
      // Integral numbers written with a fraction or an exponent are integers.
      {R"({"intervalMarker":{"intervalId":1e3}})", LogEventData::intervalMarker(1000)},
      {R"({"interval":{"duration":4.0}})", LogEventData::interval(4)},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.json);
    EXPECT_TRUE(LogEventData::fromJSON(parsed(row.json)).storage() == row.expected.storage());
  }
}

TEST(LogEventDataTest, BadPayloadsFailWithTheirErrorAndPath) {
  using Kind = DecodingError::Kind;
  struct Row {
    const char *json;
    Kind kind;
    const char *message;
    const char *path;
  };
  const std::vector<Row> rows = {
      {R"({"interval":{"duration":1},"empty":{}})", Kind::typeMismatch,
       "Invalid number of keys found, expected one.", ""},
      {R"({})", Kind::typeMismatch, "Invalid number of keys found, expected one.", ""},
      {R"({"unknownCase":{}})", Kind::typeMismatch, "Invalid number of keys found, expected one.", ""},
      {R"({"empty":5})", Kind::typeMismatch, "Expected to decode an object but found a number instead.", "empty"},
      {R"(["empty"])", Kind::typeMismatch, "Expected to decode an object but found an array instead.", ""},
      {R"({"interval":{}})", Kind::keyNotFound, "No value associated with key \"duration\".", "interval"},
      {R"({"interval":{"duration":null}})", Kind::valueNotFound,
       "Expected an unsigned 64-bit integer but found null instead.", "interval.duration"},
      {R"({"interval":{"duration":"5"}})", Kind::typeMismatch,
       "Expected to decode an unsigned 64-bit integer but found a string instead.", "interval.duration"},
      {R"({"interval":{"duration":-1}})", Kind::dataCorrupted,
       "Number -1 does not fit in an unsigned 64-bit integer.", "interval.duration"},
      {R"({"interval":{"duration":18446744073709551616}})", Kind::dataCorrupted,
       "Number 1.8446744073709552e+19 does not fit in an unsigned 64-bit integer.", "interval.duration"},
      {R"({"intervalMarker":{"intervalId":1.5}})", Kind::dataCorrupted, "Number 1.5 is not an integer.",
       "intervalMarker.intervalId"},
      {R"({"counters":{"signed":{"a":9223372036854775808},"unsigned":{}}})", Kind::dataCorrupted,
       "Number 9223372036854775808 does not fit in a signed 64-bit integer.", "counters.signed.a"},
      {R"({"counters":{"signed":{}}})", Kind::keyNotFound, "No value associated with key \"unsigned\".",
       "counters"},
      {R"({"memory":{"memoryUsage":[1]}})", Kind::typeMismatch,
       "Expected to decode an object but found an array instead.", "memory.memoryUsage"},
      {R"({"activityCodes":{"codes":{"Function Setup":4294967296}}})", Kind::dataCorrupted,
       "Number 4294967296 does not fit in an unsigned 32-bit integer.", "activityCodes.codes.Function Setup"},
      {R"({"activityParentChild":{"parent":{"code":1,"instanceId":2},"child":{"code":1}}})", Kind::keyNotFound,
       "No value associated with key \"instanceId\".", "activityParentChild.child"},
      {R"({"compileIdGroup":{"groupId":1,"members":[1,"2"]}})", Kind::typeMismatch,
       "Expected to decode an unsigned 64-bit integer but found a string instead.", "compileIdGroup.members.1"},
      {R"({"compileIdGroup":{"groupId":1,"members":{}}})", Kind::typeMismatch,
       "Expected to decode an array but found an object instead.", "compileIdGroup.members"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.json);
    try {
      LogEventData::fromJSON(parsed(row.json));
      ADD_FAILURE() << "read succeeded";
    } catch (const DecodingError &error) {
      EXPECT_EQ(error.kind(), row.kind);
      EXPECT_STREQ(error.what(), row.message);
      EXPECT_EQ(error.codingPathText(), row.path);
    }
  }
}

TEST(LogEventDataTest, ReadingInsideADocumentReportsTheFullPath) {
  llvm::json::Value document = parsed(R"({"events":[{"empty":{}},{"interval":{"duration":-2}}]})");
  const llvm::json::Array &events = *document.getAsObject()->getArray("events");
  CodingPath root;
  CodingPath eventsPath = root.appending("events");
  EXPECT_EQ(LogEventData::fromJSON(events[0], eventsPath.appending(size_t(0))).dataCase(), LogEventData::Case::empty);
  try {
    LogEventData::fromJSON(events[1], eventsPath.appending(size_t(1)));
    ADD_FAILURE() << "read succeeded";
  } catch (const DecodingError &error) {
    EXPECT_EQ(error.codingPath(), (std::vector<std::string>{"events", "1", "interval", "duration"}));
  }
}

} // namespace
