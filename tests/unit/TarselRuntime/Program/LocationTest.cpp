#include "TarselRuntime/Program/Location.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TarselRuntime;
using TarselCommon::DecodingError;
using TarselCommon::parseJSONText;

namespace {

using Value = Metadata::Value;

Location fileAt(std::string name, int64_t line, int64_t column, std::vector<Metadata> metadata = {}) {
  return Location::file(FileLocation{std::move(name), line, column, std::nullopt, std::nullopt},
                        std::move(metadata));
}

Metadata entry(std::string key, Value value) { return Metadata{std::move(key), std::move(value)}; }

// --- Text and JSON forms of every case -----------------------------------------

struct LocationRow {
  const char *name;
  Location location;
  const char *text;
  const char *json;
};

std::vector<LocationRow> locationRows() {
  return {
      {"file", fileAt("model.py", 3, 7), "file(model.py:3:7)",
       R"({"file":{"_0":{"fileName":"model.py","line":3,"column":7},"_1":[]}})"},
      {"file with range", Location::file(FileLocation{"model.py", 3, 7, 4, 2}), "file(model.py:3:7-4:2)",
       R"({"file":{"_0":{"fileName":"model.py","line":3,"column":7,"endLine":4,"endColumn":2},"_1":[]}})"},
      {"file with end line only", Location::file(FileLocation{"a.py", 1, 2, 9, std::nullopt}),
       "file(a.py:1:2)", R"({"file":{"_0":{"fileName":"a.py","line":1,"column":2,"endLine":9},"_1":[]}})"},
      {"file with negative numbers", fileAt("", -1, -9223372036854775807 - 1),
       "file(:-1:-9223372036854775808)",
       R"({"file":{"_0":{"fileName":"","line":-1,"column":-9223372036854775808},"_1":[]}})"},
      {"file with metadata",
       fileAt("a.py", 1, 2, {entry("stage", Value::integer(3)), entry("fusedInto", Value::unit())}),
       "file(a.py:1:2) [stage=integer(3), fusedInto]",
       R"({"file":{"_0":{"fileName":"a.py","line":1,"column":2},
           "_1":[{"key":"stage","value":{"integer":{"_0":3}}},{"key":"fusedInto","value":{"unit":{}}}]}})"},
      {"call with metadata at every level",
       Location::call(CallSiteLocation{fileAt("a.py", 1, 2, {entry("k1", Value::unit())}),
                                       fileAt("b.py", 3, 4, {entry("k2", Value::integer(5))})},
                      {entry("own", Value::string("x"))}),
       "call(file(a.py:1:2) [k1] \xE2\x86\x92 file(b.py:3:4) [k2=integer(5)]) [own=string(\"x\")]",
       R"({"call":{"_0":{
             "caller":{"file":{"_0":{"fileName":"a.py","line":1,"column":2},"_1":[{"key":"k1","value":{"unit":{}}}]}},
             "callee":{"file":{"_0":{"fileName":"b.py","line":3,"column":4},
                               "_1":[{"key":"k2","value":{"integer":{"_0":5}}}]}}},
           "_1":[{"key":"own","value":{"string":{"_0":"x"}}}]}})"},
      {"empty fused", Location::fused(FusedLocation{}), "fused[]",
       R"({"fused":{"_0":{"subLocations":[]},"_1":[]}})"},
      {"fused",
       Location::fused(FusedLocation{{fileAt("a.py", 1, 2), Location::opID(OpIDLocation{3}), Location()}}),
       "fused[file(a.py:1:2), op_id(3), unknown]",
       R"({"fused":{"_0":{"subLocations":[{"file":{"_0":{"fileName":"a.py","line":1,"column":2},"_1":[]}},
                                          {"opID":{"_0":{"opID":3},"_1":[]}},{"unknown":{}}]},"_1":[]}})"},
      {"named without child", Location::named(NamedLocation{"x", std::nullopt}), "named('x')",
       R"({"named":{"_0":{"name":"x"},"_1":[]}})"},
      {"named with child", Location::named(NamedLocation{"it's", fileAt("a.py", 1, 2)}),
       "named('it's': file(a.py:1:2))",
       R"({"named":{"_0":{"name":"it's","subLocation":{"file":{"_0":{"fileName":"a.py","line":1,"column":2},
                                                                    "_1":[]}}},"_1":[]}})"},
      {"op id", Location::opID(OpIDLocation{-5}), "op_id(-5)", R"({"opID":{"_0":{"opID":-5},"_1":[]}})"},
      {"unknown", Location(), "unknown", R"({"unknown":{}})"},
  };
}

TEST(LocationTest, EveryCaseHasItsTextAndJSONForm) {
  for (const LocationRow &row : locationRows()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.location.description(), row.text);
    EXPECT_EQ(toJSON(row.location), parseJSONText(row.json));
  }
}

TEST(LocationTest, EveryCaseReadsBackFromItsJSONText) {
  for (const LocationRow &row : locationRows()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Location::fromJSON(parseJSONText(row.json)), row.location);
    EXPECT_EQ(Location::fromJSON(parseJSONText(TarselCommon::formatJSON(toJSON(row.location)))),
              row.location);
  }
}

TEST(LocationTest, CaseAndPayloadAccessorsAgree) {
  const std::vector<std::pair<Location, Location::Case>> rows = {
      {fileAt("a", 1, 1), Location::Case::file},
      {Location::call(CallSiteLocation{}), Location::Case::call},
      {Location::fused(FusedLocation{}), Location::Case::fused},
      {Location::named(NamedLocation{"n", std::nullopt}), Location::Case::named},
      {Location::opID(OpIDLocation{1}), Location::Case::opID},
      {Location(), Location::Case::unknown},
  };
  for (const auto &[location, expected] : rows) {
    SCOPED_TRACE(location.description());
    EXPECT_EQ(location.locationCase(), expected);
    EXPECT_EQ(location.getIf<FileLocation>() != nullptr, expected == Location::Case::file);
    EXPECT_EQ(location.getIf<OpIDLocation>() != nullptr, expected == Location::Case::opID);
  }
  EXPECT_EQ(Location::opID(OpIDLocation{42}).getIf<OpIDLocation>()->opID, 42);
}

// --- Metadata --------------------------------------------------------------------

struct MetadataRow {
  const char *name;
  Metadata metadata;
  const char *text;
  const char *valueJSON;
};

std::vector<MetadataRow> metadataRows() {
  return {
      {"integer", entry("stage", Value::integer(18446744073709551615u)),
       "stage=integer(18446744073709551615)", R"({"integer":{"_0":18446744073709551615}})"},
      {"string with escapes", entry("s", Value::string("a\"b\\c\nd\te\x01")),
       R"(s=string("a\"b\\c\nd\te\u{1}"))", R"({"string":{"_0":"a\"b\\c\nd\te\u0001"}})"},
      {"unit", entry("fusedInto", Value::unit()), "fusedInto", R"({"unit":{}})"},
      {"array of integers", entry("dims", Value::array({Value::integer(2), Value::integer(4)})),
       "dims=array([StaticTarselRuntime.Metadata.Value.integer(2), "
       "StaticTarselRuntime.Metadata.Value.integer(4)])",
       R"({"array":{"_0":[{"integer":{"_0":2}},{"integer":{"_0":4}}]}})"},
      {"empty array", entry("a", Value::array({})), "a=array([])", R"({"array":{"_0":[]}})"},
      {"empty dictionary", entry("d", Value::dictionary({})), "d=dictionary([:])",
       R"({"dictionary":{"_0":{}}})"},
      {"nested elements",
       entry("d", Value::dictionary({{"k\"", Value::array({Value::unit(), Value::string("v")})},
                                     {"n", Value::dictionary({})}})),
       "d=dictionary([\"k\\\"\": "
       "StaticTarselRuntime.Metadata.Value.array([StaticTarselRuntime.Metadata.Value.unit, "
       "StaticTarselRuntime.Metadata.Value.string(\"v\")]), \"n\": "
       "StaticTarselRuntime.Metadata.Value.dictionary([:])])",
       R"({"dictionary":{"_0":{"k\"":{"array":{"_0":[{"unit":{}},{"string":{"_0":"v"}}]}},
                                "n":{"dictionary":{"_0":{}}}}}})"},
  };
}

TEST(LocationTest, MetadataHasItsTextAndJSONForm) {
  for (const MetadataRow &row : metadataRows()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.metadata.description(), row.text);
    llvm::json::Value expectedValue = parseJSONText(row.valueJSON);
    EXPECT_EQ(toJSON(row.metadata.value), expectedValue);
    EXPECT_EQ(toJSON(row.metadata),
              llvm::json::Value(llvm::json::Object{{"key", row.metadata.key}, {"value", expectedValue}}));
    EXPECT_EQ(Metadata::fromJSON(toJSON(row.metadata)), row.metadata);
    EXPECT_EQ(Value::fromJSON(parseJSONText(TarselCommon::formatJSON(expectedValue))), row.metadata.value);
  }
}

// --- Tree operations -------------------------------------------------------------

TEST(LocationTest, FlattenedLocationsAreBreadthFirst) {
  const Location a = fileAt("a", 1, 1), b = fileAt("b", 2, 2), c = fileAt("c", 3, 3), d = fileAt("d", 4, 4);
  const Location tree = Location::fused(FusedLocation{{
      Location::call(CallSiteLocation{a, b}),
      c,
      Location::named(NamedLocation{"n", Location::fused(FusedLocation{{d}})}),
      Location::opID(OpIDLocation{1}),
  }});
  std::vector<std::string> names;
  for (const FileLocation &file : tree.flattenedLocations())
    names.push_back(file.fileName);
  EXPECT_EQ(names, (std::vector<std::string>{"c", "a", "b", "d"}));
  EXPECT_TRUE(Location::opID(OpIDLocation{1}).flattenedLocations().empty());
  EXPECT_TRUE(Location().flattenedLocations().empty());
}

TEST(LocationTest, CollectNestedPutsTheCalleeBeforeTheCaller) {
  auto keyed = [](const char *key) { return std::vector<Metadata>{entry(key, Value::unit())}; };
  const Location call = Location::call(
      CallSiteLocation{fileAt("a", 1, 1, keyed("k1")), fileAt("b", 1, 1, keyed("k2"))}, keyed("k0"));
  auto keys = [](const std::vector<Metadata> &metadata) {
    std::vector<std::string> result;
    for (const Metadata &m : metadata)
      result.push_back(m.key);
    return result;
  };
  EXPECT_EQ(keys(call.collectNested()), (std::vector<std::string>{"k0", "k2", "k1"}));

  const Location tree = Location::fused(
      FusedLocation{{call, Location::named(NamedLocation{"n", Location::opID(OpIDLocation{1}, keyed("k4"))},
                                           keyed("k3"))}},
      keyed("f"));
  EXPECT_EQ(keys(tree.collectNested()), (std::vector<std::string>{"f", "k0", "k2", "k1", "k3", "k4"}));
  EXPECT_TRUE(Location().collectNested().empty());
}

TEST(LocationTest, WithMetadataReplacesTheOwnListOnly) {
  const Location inner = fileAt("a", 1, 1, {entry("inner", Value::unit())});
  const Location named = Location::named(NamedLocation{"n", inner}, {entry("old", Value::unit())});
  const Location replaced = named.withMetadata({entry("new", Value::integer(1))});
  EXPECT_EQ(replaced.description(), "named('n': file(a:1:1) [inner]) [new=integer(1)]");
  EXPECT_EQ(named.description(), "named('n': file(a:1:1) [inner]) [old]");
  EXPECT_EQ(named.withMetadata({}).description(), "named('n': file(a:1:1) [inner])");
  EXPECT_EQ(Location().withMetadata({entry("k", Value::unit())}), Location());
  EXPECT_TRUE(Location().withMetadata({entry("k", Value::unit())}).metadata().empty());
}

TEST(LocationTest, EqualityAndHashingFollowCasePayloadAndMetadata) {
  const Location plain = fileAt("a", 1, 2);
  const Location tagged = fileAt("a", 1, 2, {entry("k", Value::unit())});
  EXPECT_NE(plain, tagged);
  EXPECT_NE(plain, Location());
  EXPECT_NE(Location::opID(OpIDLocation{1}), Location::opID(OpIDLocation{2}));
  EXPECT_NE(Location::named(NamedLocation{"n", std::nullopt}),
            Location::named(NamedLocation{"n", Location()}));
  EXPECT_NE(Location::file(FileLocation{"a", 1, 2, 3, std::nullopt}), plain);

  // Separately built equal trees are equal and hash alike.
  auto build = [] {
    return Location::call(
        CallSiteLocation{fileAt("a", 1, 2),
                         Location::fused(FusedLocation{{Location::opID(OpIDLocation{7})}})},
        {entry("d", Value::dictionary({{"x", Value::integer(1)}, {"y", Value::string("z")}}))});
  };
  EXPECT_EQ(build(), build());
  EXPECT_EQ(std::hash<Location>{}(build()), std::hash<Location>{}(build()));

  Value::Dictionary forward, backward;
  forward.emplace("a", Value::integer(1));
  forward.emplace("b", Value::unit());
  backward.emplace("b", Value::unit());
  backward.emplace("a", Value::integer(1));
  EXPECT_EQ(Value::dictionary(forward), Value::dictionary(backward));
  EXPECT_EQ(Value::dictionary(forward).hashValue(), Value::dictionary(backward).hashValue());
  EXPECT_NE(Value::integer(0), Value::unit());
  EXPECT_NE(Value::string(""), Value::unit());
}

// --- Decoding errors ---------------------------------------------------------------

struct ErrorRow {
  const char *name;
  const char *json;
  DecodingError::Kind kind;
  const char *path;
  const char *message;
};

TEST(LocationTest, LocationDecodingErrorsNameTheFaultAndItsPath) {
  using Kind = DecodingError::Kind;
  const std::vector<ErrorRow> rows = {
      {"two cases", R"({"file":{},"call":{}})", Kind::typeMismatch, "",
       "Invalid number of keys found, expected one."},
      {"no case", R"({})", Kind::typeMismatch, "", "Invalid number of keys found, expected one."},
      {"only other members", R"({"File":{},"x":1})", Kind::typeMismatch, "",
       "Invalid number of keys found, expected one."},
      {"not an object", R"([])", Kind::typeMismatch, "",
       "Expected to decode an object but found an array instead."},
      {"case not an object", R"({"unknown":1})", Kind::typeMismatch, "unknown",
       "Expected to decode an object but found a number instead."},
      {"missing metadata list", R"({"opID":{"_0":{"opID":1}}})", Kind::keyNotFound, "opID",
       "No value associated with key \"_1\"."},
      {"missing payload", R"({"named":{"_1":[]}})", Kind::keyNotFound, "named",
       "No value associated with key \"_0\"."},
      {"missing column", R"({"file":{"_0":{"fileName":"a","line":1},"_1":[]}})", Kind::keyNotFound, "file._0",
       "No value associated with key \"column\"."},
      {"line out of range",
       R"({"file":{"_0":{"fileName":"a","line":9223372036854775808,"column":1},"_1":[]}})",
       Kind::dataCorrupted, "file._0.line",
       "Number 9223372036854775808 does not fit in a signed 64-bit integer."},
      {"fractional op id", R"({"opID":{"_0":{"opID":1.5},"_1":[]}})", Kind::dataCorrupted, "opID._0.opID",
       "Number 1.5 is not an integer."},
      {"null name", R"({"named":{"_0":{"name":null},"_1":[]}})", Kind::valueNotFound, "named._0.name",
       "Expected a string but found null instead."},
      {"bad nested location", R"({"fused":{"_0":{"subLocations":[{"unknown":{}},{}]},"_1":[]}})",
       Kind::typeMismatch, "fused._0.subLocations.1", "Invalid number of keys found, expected one."},
      {"bad caller",
       R"({"call":{"_0":{"caller":{"opID":{"_0":{"opID":"1"},"_1":[]}},"callee":{"unknown":{}}},"_1":[]}})",
       Kind::typeMismatch, "call._0.caller.opID._0.opID",
       "Expected to decode a signed 64-bit integer but found a string instead."},
      {"bad metadata entry", R"({"opID":{"_0":{"opID":1},"_1":[{"key":"k","value":{"integer":{"_0":-1}}}]}})",
       Kind::dataCorrupted, "opID._1.0.value.integer._0",
       "Number -1 does not fit in an unsigned 64-bit integer."},
      {"metadata list not an array", R"({"opID":{"_0":{"opID":1},"_1":{}}})", Kind::typeMismatch, "opID._1",
       "Expected to decode an array but found an object instead."},
  };
  for (const ErrorRow &row : rows) {
    SCOPED_TRACE(row.name);
    try {
      Location decoded = Location::fromJSON(parseJSONText(row.json));
      ADD_FAILURE() << "decoded " << decoded.description();
    } catch (const DecodingError &error) {
      EXPECT_EQ(error.kind(), row.kind);
      EXPECT_EQ(error.codingPathText(), row.path);
      EXPECT_EQ(error.message(), row.message);
    }
  }
}

TEST(LocationTest, MetadataValueDecodingErrorsNameTheFault) {
  using Kind = DecodingError::Kind;
  const std::vector<ErrorRow> rows = {
      {"no case", R"({"str":{"_0":"x"}})", Kind::typeMismatch, "",
       "Invalid number of keys found, expected one."},
      {"two cases", R"({"unit":{},"integer":{"_0":1}})", Kind::typeMismatch, "",
       "Invalid number of keys found, expected one."},
      {"missing payload", R"({"string":{}})", Kind::keyNotFound, "string",
       "No value associated with key \"_0\"."},
      {"integer too large", R"({"integer":{"_0":18446744073709551616}})", Kind::dataCorrupted, "integer._0",
       "Number 1.8446744073709552e+19 does not fit in an unsigned 64-bit integer."},
      {"bad array element", R"({"array":{"_0":[{"unit":{}},{"integer":{"_0":"1"}}]}})", Kind::typeMismatch,
       "array._0.1.integer._0", "Expected to decode an unsigned 64-bit integer but found a string instead."},
      {"bad dictionary element", R"({"dictionary":{"_0":{"k":[]}}})", Kind::typeMismatch, "dictionary._0.k",
       "Expected to decode an object but found an array instead."},
  };
  for (const ErrorRow &row : rows) {
    SCOPED_TRACE(row.name);
    try {
      Value decoded = Value::fromJSON(parseJSONText(row.json));
      ADD_FAILURE() << "decoded " << decoded.rendering();
    } catch (const DecodingError &error) {
      EXPECT_EQ(error.kind(), row.kind);
      EXPECT_EQ(error.codingPathText(), row.path);
      EXPECT_EQ(error.message(), row.message);
    }
  }
  try {
    Metadata::fromJSON(parseJSONText(R"({"value":{"unit":{}}})"));
    ADD_FAILURE() << "decoded metadata without a key";
  } catch (const DecodingError &error) {
    EXPECT_EQ(error.kind(), Kind::keyNotFound);
    EXPECT_EQ(error.message(), "No value associated with key \"key\".");
  }
}

TEST(LocationTest, DecodingIgnoresMembersThatAreNotCasesOrFields) {
  EXPECT_EQ(
      Location::fromJSON(parseJSONText(R"({"opID":{"_0":{"opID":5,"x":1},"_1":[],"_2":0},"other":{}})")),
      Location::opID(OpIDLocation{5}));
  EXPECT_EQ(Location::fromJSON(parseJSONText(R"({"unknown":{"_0":1},"x":[]})")), Location());
  EXPECT_EQ(Value::fromJSON(parseJSONText(R"({"unit":{"_0":1},"x":1})")), Value::unit());
  // Optional members may also be null.
  EXPECT_EQ(
      Location::fromJSON(parseJSONText(
          R"({"file":{"_0":{"fileName":"a","line":1,"column":2,"endLine":null,"endColumn":null},"_1":[]}})")),
      fileAt("a", 1, 2));
  EXPECT_EQ(Location::fromJSON(parseJSONText(R"({"named":{"_0":{"name":"n","subLocation":null},"_1":[]}})")),
            Location::named(NamedLocation{"n", std::nullopt}));
}

// --- Nesting bounds ------------------------------------------------------------------

/// A named location nested `levels` deep (the innermost without a child), in
/// JSON, built in memory so that no text parser bound applies.
llvm::json::Value nestedNamedJSON(unsigned levels) {
  llvm::json::Object named{{"name", "n"}};
  llvm::json::Value location = llvm::json::Object{
      {"named", llvm::json::Object{{"_0", std::move(named)}, {"_1", llvm::json::Array{}}}}};
  for (unsigned level = 1; level < levels; ++level) {
    llvm::json::Object outer{{"name", "n"}, {"subLocation", std::move(location)}};
    location = llvm::json::Object{
        {"named", llvm::json::Object{{"_0", std::move(outer)}, {"_1", llvm::json::Array{}}}}};
  }
  return location;
}

llvm::json::Value nestedArrayJSON(unsigned levels) {
  llvm::json::Value value = llvm::json::Object{{"unit", llvm::json::Object{}}};
  for (unsigned level = 1; level < levels; ++level)
    value = llvm::json::Object{{"array", llvm::json::Object{{"_0", llvm::json::Array{std::move(value)}}}}};
  return value;
}

TEST(LocationTest, DecodingRefusesNestingBeyondTheBound) {
  Location deepest = Location::fromJSON(nestedNamedJSON(maximumLocationNestingDepth));
  unsigned depth = 0;
  for (const Location *level = &deepest; level; ++depth) {
    const NamedLocation *named = level->getIf<NamedLocation>();
    level = named && named->subLocation ? &*named->subLocation : nullptr;
  }
  EXPECT_EQ(depth, maximumLocationNestingDepth);

  try {
    Location::fromJSON(nestedNamedJSON(maximumLocationNestingDepth + 1));
    ADD_FAILURE() << "decoded a location nested beyond the bound";
  } catch (const DecodingError &error) {
    EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(error.message(), "Locations nest deeper than 128 levels.");
  }

  EXPECT_NO_THROW(Value::fromJSON(nestedArrayJSON(maximumMetadataNestingDepth)));
  try {
    Value::fromJSON(nestedArrayJSON(maximumMetadataNestingDepth + 1));
    ADD_FAILURE() << "decoded a metadata value nested beyond the bound";
  } catch (const DecodingError &error) {
    EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(error.message(), "Metadata values nest deeper than 128 levels.");
  }
}

} // namespace
