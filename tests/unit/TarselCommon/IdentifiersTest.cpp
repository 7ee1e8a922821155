#include "TarselCommon/ActivityIdentifier.h"
#include "TarselCommon/CompileIdentifiers.h"
#include "TarselCommon/LogEventKind.h"
#include "TarselCommon/LogEventPhase.h"

#include <gtest/gtest.h>

#include <unordered_set>
#include <vector>

using namespace TarselCommon;

namespace {

template <class F> DecodingError decodingErrorOf(F &&decode) {
  try {
    decode();
  } catch (const DecodingError &error) {
    return error;
  }
  ADD_FAILURE() << "read succeeded";
  return DecodingError(DecodingError::Kind::dataCorrupted, {}, "");
}

TEST(ActivityIdentifierTest, TextFormIsCodeUnderscoreInstance) {
  EXPECT_EQ(ActivityIdentifier(5, 12).description(), "5_12");
  EXPECT_EQ(ActivityIdentifier::noActivity().description(), "4294967295_18446744073709551615");
}

TEST(ActivityIdentifierTest, EqualValuesAreOneKeyAndDifferentFieldsAreNot) {
  std::unordered_set<ActivityIdentifier> set = {ActivityIdentifier(1, 2)};
  EXPECT_TRUE(set.contains(ActivityIdentifier(1, 2)));
  EXPECT_FALSE(set.contains(ActivityIdentifier(2, 1)));
  EXPECT_FALSE(set.contains(ActivityIdentifier(1, 3)));
  EXPECT_EQ(std::hash<ActivityIdentifier>()(ActivityIdentifier(7, 8)), std::hash<ActivityIdentifier>()(ActivityIdentifier(7, 8)));
}

TEST(ActivityIdentifierTest, JSONFormKeepsFullWidthValues) {
  ActivityIdentifier identifier = ActivityIdentifier::noActivity();
  llvm::json::Value json = toJSON(identifier);
  EXPECT_EQ(formatJSON(json), R"({"code":4294967295,"instanceId":18446744073709551615})");
  EXPECT_EQ(ActivityIdentifier::fromJSON(parseJSONText(formatJSON(json))), identifier);
}

TEST(ActivityIdentifierTest, CodeWiderThan32BitsFails) {
  DecodingError error = decodingErrorOf(
      [] { ActivityIdentifier::fromJSON(parseJSONText(R"({"code":4294967296,"instanceId":1})")); });
  EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
  EXPECT_EQ(error.codingPath(), std::vector<std::string>{"code"});
}

TEST(CompileIdentifiersTest, EqualityAndHashUseBothFields) {
  std::unordered_set<CompileIdentifiers> set = {CompileIdentifiers(1, 18446744073709551615u)};
  EXPECT_TRUE(set.contains(CompileIdentifiers(1, 18446744073709551615u)));
  EXPECT_FALSE(set.contains(CompileIdentifiers(1, 0)));
  EXPECT_FALSE(set.contains(CompileIdentifiers(18446744073709551615u, 1)));
}

TEST(CompileIdentifiersTest, FullWidthDelegateIdSurvivesWritingAndReading) {
  CompileIdentifiers identifiers(0, 18446744073709551615u);
  std::string text = formatJSON(toJSON(identifiers));
  EXPECT_EQ(parseJSONText(text), parseJSONText(R"({"id":0,"delegateId":18446744073709551615})"));
  EXPECT_EQ(CompileIdentifiers::fromJSON(parseJSONText(text)), identifiers);
}

TEST(CompileIdentifiersTest, MissingMemberFails) {
  DecodingError error = decodingErrorOf([] { CompileIdentifiers::fromJSON(parseJSONText(R"({"id":3})")); });
  EXPECT_EQ(error.kind(), DecodingError::Kind::keyNotFound);
  EXPECT_STREQ(error.what(), "No value associated with key \"delegateId\".");
}

TEST(LogEventPhaseTest, CasesHaveTheirOrdinalTextAndJSONForm) {
  struct Row {
    LogEventPhase phase;
    int ordinal;
    const char *text;
    const char *json;
  };
  const std::vector<Row> rows = {
      {LogEventPhase::load, 0, "load", R"({"load":{}})"},
      {LogEventPhase::compile, 1, "compile", R"({"compile":{}})"},
      {LogEventPhase::inference, 2, "inference", R"({"inference":{}})"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(static_cast<int>(row.phase), row.ordinal);
    EXPECT_EQ(allLogEventPhases[row.ordinal], row.phase);
    EXPECT_EQ(description(row.phase), row.text);
    EXPECT_EQ(formatJSON(toJSON(row.phase)), row.json);
    EXPECT_EQ(logEventPhaseFromJSON(parseJSONText(row.json)), row.phase);
  }
}

TEST(LogEventKindTest, CasesHaveTheirOrdinalTextAndJSONForm) {
  struct Row {
    LogEventKind kind;
    int ordinal;
    const char *text;
    const char *json;
  };
  const std::vector<Row> rows = {
      {LogEventKind::runtime, 0, "runtime", R"({"runtime":{}})"},
      {LogEventKind::memory, 1, "memory", R"({"memory":{}})"},
      {LogEventKind::info, 2, "info", R"({"info":{}})"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(static_cast<int>(row.kind), row.ordinal);
    EXPECT_EQ(allLogEventKinds[row.ordinal], row.kind);
    EXPECT_EQ(description(row.kind), row.text);
    EXPECT_EQ(formatJSON(toJSON(row.kind)), row.json);
    EXPECT_EQ(logEventKindFromJSON(parseJSONText(row.json)), row.kind);
  }
}

TEST(EnumerationJSONTest, OnlyRecognisedMemberNamesCount) {
  struct Row {
    const char *json;
    bool readsAsPhase; // else fails with the one-member error
    LogEventPhase phase;
  };
  const std::vector<Row> rows = {
      {R"({"load":{},"runtime":{}})", true, LogEventPhase::load},
      {R"({"Load":{},"inference":{"x":1}})", true, LogEventPhase::inference},
      {R"({"load":{},"compile":{}})", false, {}},
      {R"({"runtime":{}})", false, {}},
      {R"({})", false, {}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.json);
    if (row.readsAsPhase) {
      EXPECT_EQ(logEventPhaseFromJSON(parseJSONText(row.json)), row.phase);
      continue;
    }
    DecodingError error = decodingErrorOf([&] { logEventPhaseFromJSON(parseJSONText(row.json)); });
    EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
    EXPECT_STREQ(error.what(), "Invalid number of keys found, expected one.");
  }
}

TEST(EnumerationJSONTest, CaseValueMustBeAnObject) {
  for (const char *json : {R"({"info":null})", R"({"info":[]})", R"({"info":"x"})"}) {
    SCOPED_TRACE(json);
    DecodingError error = decodingErrorOf([&] { logEventKindFromJSON(parseJSONText(json)); });
    EXPECT_EQ(error.codingPath(), std::vector<std::string>{"info"});
  }
}

TEST(LogEventKindSetTest, BehavesAsASetListedInCaseOrder) {
  LogEventKindSet kinds = {LogEventKind::info, LogEventKind::runtime, LogEventKind::info};
  EXPECT_TRUE(kinds.contains(LogEventKind::runtime));
  EXPECT_TRUE(kinds.contains(LogEventKind::info));
  EXPECT_FALSE(kinds.contains(LogEventKind::memory));
  EXPECT_EQ(kinds.elements(), (std::vector<LogEventKind>{LogEventKind::runtime, LogEventKind::info}));
  kinds.erase(LogEventKind::runtime);
  kinds.insert(LogEventKind::memory);
  EXPECT_EQ(kinds, (LogEventKindSet{LogEventKind::memory, LogEventKind::info}));
  EXPECT_NE(kinds, LogEventKindSet::all());
  EXPECT_TRUE(LogEventKindSet().empty());
  EXPECT_EQ(LogEventKindSet::all().elements(),
            std::vector<LogEventKind>(allLogEventKinds.begin(), allLogEventKinds.end()));
}

} // namespace
