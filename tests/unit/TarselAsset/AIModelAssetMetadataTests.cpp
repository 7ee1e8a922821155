#include "TarselAsset/AIModelAssetMetadata.h"
#include "TarselAsset/AssetError.h"
#include "TarselAsset/EncodingError.h"
#include "TarselCommon/DecodingError.h"

#include "AssetTestSupport.h"

#include <llvm/Support/JSON.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using TarselAsset::AIModelAssetMetadata;
using TarselAsset::AssetError;
using TarselAsset::CreatorDefinedValue;
using Metadata = AIModelAssetMetadata;

llvm::json::Value parsed(const std::string &text) {
  llvm::Expected<llvm::json::Value> value = llvm::json::parse(text);
  if (!value) {
    ADD_FAILURE() << "not JSON: " << llvm::toString(value.takeError()) << "\n" << text;
    return nullptr;
  }
  return std::move(*value);
}

/// The file `metadata` writes, as a JSON value.
llvm::json::Value written(const Metadata &metadata) { return parsed(metadata.encode()); }

AssetError readFailure(const std::string &text) {
  try {
    (void)Metadata::fromData(text);
  } catch (const AssetError &error) {
    return error;
  }
  ADD_FAILURE() << "no AssetError for " << text;
  return AssetError::corruptedMetadata("none");
}

TEST(AssetMetadata, DefaultRecordWritesOnlyTheVersion) {
  Metadata metadata;
  EXPECT_EQ(metadata.author(), "");
  EXPECT_FALSE(metadata.sourceHash().has_value());
  EXPECT_FALSE(metadata.creationDate().has_value());
  EXPECT_EQ(written(metadata), parsed(R"({"assetVersion":"2.0"})"));
}

TEST(AssetMetadata, VersionOnlyFileReadsAsDefaultsAndWritesBackOneMember) {
  Metadata metadata = Metadata::fromData(R"({"assetVersion": "2"})");
  EXPECT_EQ(metadata.author(), "");
  EXPECT_TRUE(metadata.functionDescriptionOverrides().empty());
  EXPECT_TRUE(metadata.creatorDefinedMetadata().empty());
  EXPECT_EQ(written(metadata), parsed(R"({"assetVersion":"2"})"));
}

TEST(AssetMetadata, AcceptedVersionsAreWrittenBackUnchanged) {
  for (const char *version : {"2.0", "2", "2.9.9", "2.7.1", "2."}) {
    std::string text = std::string(R"({"assetVersion":")") + version + "\"}";
    EXPECT_EQ(written(Metadata::fromData(text)), parsed(text)) << version;
  }
}

TEST(AssetMetadata, OtherVersionsAreUnsupported) {
  for (const char *version : {"3.0", "20.0", " 2.0", "", "2a", ".2", "1.2"}) {
    AssetError error = readFailure(std::string(R"({"assetVersion":")") + version + "\"}");
    EXPECT_EQ(error.kind(), AssetError::Kind::unsupportedVersion) << version;
    EXPECT_EQ(error.value(), version);
    EXPECT_FALSE(error.debugMessage().has_value());
    EXPECT_EQ(error.errorDescription(), std::string("Asset version \"") + version + "\" is not supported");
  }
}

TEST(AssetMetadata, MissingOrNonTextVersionIsCorrupted) {
  for (const char *text : {R"({"assetVersion": 2})", R"({})", R"({"author": "a"})", R"({"assetVersion": null})",
                           R"({"assetVersion": ["2"]})"}) {
    AssetError error = readFailure(text);
    EXPECT_EQ(error.kind(), AssetError::Kind::corruptedMetadata) << text;
    EXPECT_EQ(error.errorDescription(), "Metadata missing asset version.") << text;
  }
}

TEST(AssetMetadata, TopLevelArrayIsCorrupted) {
  AssetError error = readFailure(R"([{"assetVersion": "2.0"}])");
  EXPECT_EQ(error.kind(), AssetError::Kind::corruptedMetadata);
  EXPECT_FALSE(error.debugMessage().has_value());
  EXPECT_STREQ(error.what(), "Asset metadata is corrupted");
}

TEST(AssetMetadata, TextThatIsNotJSONRaisesTheParserError) {
  for (const char *text : {"", "{", "not json", "\"2.0\"", "2", "null", "{\"assetVersion\":\"2\"} x"}) {
    EXPECT_THROW((void)Metadata::fromData(text), TarselCommon::DecodingError) << text;
  }
  std::string deep(200, '[');
  EXPECT_THROW((void)Metadata::fromData(deep + std::string(200, ']')), TarselCommon::DecodingError);
}

TEST(AssetMetadata, TextFieldsOfAnotherKindAreDropped) {
  Metadata metadata = Metadata::fromData(
      R"({"assetVersion":"2.0","author":7,"license":"MIT","description":null,"producer":["p"],"sourceHash":{"a":1}})");
  EXPECT_EQ(metadata.author(), "");
  EXPECT_EQ(metadata.license(), "MIT");
  EXPECT_FALSE(metadata.sourceHash().has_value());
  EXPECT_EQ(written(metadata), parsed(R"({"assetVersion":"2.0","license":"MIT"})"));
}

TEST(AssetMetadata, EmptyAuthorIsPresentAndWritten) {
  Metadata metadata;
  metadata.setAuthor("");
  llvm::json::Value file = written(metadata);
  EXPECT_EQ(file, parsed(R"({"assetVersion":"2.0","author":""})"));
  Metadata back = Metadata::fromData(metadata.encode());
  EXPECT_EQ(back.author(), "");
  EXPECT_EQ(written(back), file);
}

TEST(AssetMetadata, AllFieldsRoundTrip) {
  Metadata metadata;
  metadata.setAuthor("Ann");
  metadata.setLicense("BSD");
  metadata.setDescription("A model \"quoted\"\n");
  metadata.setProducer("tool 1.0");
  metadata.setSourceHash("abc123");
  metadata.setCreationDate(1704164645.0);
  metadata.setFunctionDescriptionOverrides({{"main", {{"inputs", {{"x", "the input"}}}, {"other", {{"y", "kept"}}}}}});
  metadata.setCreatorDefinedMetadata({{"s", "text"},
                                      {"i", int64_t(-3)},
                                      {"n", 2.5},
                                      {"b", false},
                                      {"a", CreatorDefinedValue::Array{1, "two", CreatorDefinedValue::Array{}}},
                                      {"d", CreatorDefinedValue::Dictionary{{"k", CreatorDefinedValue::Dictionary{}}}}});
  Metadata back = Metadata::fromData(metadata.encode());
  EXPECT_EQ(back.author(), "Ann");
  EXPECT_EQ(back.license(), "BSD");
  EXPECT_EQ(back.description(), "A model \"quoted\"\n");
  EXPECT_EQ(back.producer(), "tool 1.0");
  EXPECT_EQ(back.sourceHash(), "abc123");
  EXPECT_EQ(back.creationDate(), 1704164645.0);
  EXPECT_EQ(back.functionDescriptionOverrides(), metadata.functionDescriptionOverrides());
  EXPECT_EQ(back.creatorDefinedMetadata(), metadata.creatorDefinedMetadata());
  EXPECT_EQ(parsed(metadata.encode()).getAsObject()->getString("creationDate"), "20240102T030405Z");
}

TEST(AssetMetadata, CreationDateReadsOnlyTheBasicForm) {
  const std::pair<const char *, double> readable[] = {
      {"20240102T030405Z", 1704164645.0},
      {"19700101T000000Z", 0.0},
      {"19691231T235959Z", -1.0},
      {"20000229T120000Z", 951825600.0},
      {"00000101T000000Z", -62167219200.0},
      {"99991231T235959Z", 253402300799.0},
  };
  for (const auto &[text, seconds] : readable) {
    Metadata metadata = Metadata::fromData(std::string(R"({"assetVersion":"2.0","creationDate":")") + text + "\"}");
    EXPECT_EQ(metadata.creationDate(), seconds) << text;
    EXPECT_EQ(parsed(metadata.encode()).getAsObject()->getString("creationDate"), text);
  }
  for (const char *text : {"\"2024-01-02T03:04:05Z\"", "\"20240102T030405\"", "\"20241302T000000Z\"",
                           "\"20230229T000000Z\"", "\"20240102T240000Z\"", "\"20240102T036005Z\"",
                           "\"2024010aT030405Z\"", "\"20240102T030405.5Z\"", "\"yesterday\"", "1704164645"}) {
    Metadata metadata =
        Metadata::fromData(std::string(R"({"assetVersion":"2.0","creationDate":)") + text + "}");
    EXPECT_FALSE(metadata.creationDate().has_value()) << text;
    EXPECT_EQ(written(metadata), parsed(R"({"assetVersion":"2.0"})")) << text;
  }
}

TEST(AssetMetadata, CreationDateIsWrittenInWholeSeconds) {
  const std::pair<double, const char *> cases[] = {
      {1704164645.75, "20240102T030405Z"},
      {-0.5, "19691231T235959Z"},
  };
  for (const auto &[seconds, text] : cases) {
    Metadata metadata;
    metadata.setCreationDate(seconds);
    EXPECT_EQ(parsed(metadata.encode()).getAsObject()->getString("creationDate"), text) << seconds;
  }
}

TEST(AssetMetadata, CreationDateWithoutAFourDigitYearIsNotWritten) {
  for (double seconds : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         253402300800.0, -62167219201.0}) {
    Metadata metadata;
    metadata.setCreationDate(seconds);
    EXPECT_THROW((void)metadata.encode(), TarselAsset::EncodingError) << seconds;
  }
}

TEST(AssetMetadata, OverridesOfAnotherShapeAreIgnoredAsAWhole) {
  for (const char *overrides : {R"({"main":{"inputs":{"x":"a","y":1}}})", R"({"main":{"inputs":"x"}})",
                                R"({"main":[]})", R"("text")", R"({"f":{"inputs":{"x":"a"}},"g":{"inputs":{"x":null}}})"}) {
    Metadata metadata = Metadata::fromData(std::string(R"({"assetVersion":"2.0","functionDescriptionOverrides":)") +
                                           overrides + "}");
    EXPECT_TRUE(metadata.functionDescriptionOverrides().empty()) << overrides;
    EXPECT_EQ(written(metadata), parsed(R"({"assetVersion":"2.0"})")) << overrides;
  }
}

TEST(AssetMetadata, OverridesKeepEveryKindWord) {
  const char *text = R"({"assetVersion":"2.0","functionDescriptionOverrides":
      {"main":{"inputs":{"x":"X"},"outputs":{"y":"Y"},"notes":{"z":"Z"}},"aux":{}}})";
  Metadata metadata = Metadata::fromData(text);
  TarselAsset::FunctionDescriptionOverrides expected = {
      {"main", {{"inputs", {{"x", "X"}}}, {"outputs", {{"y", "Y"}}}, {"notes", {{"z", "Z"}}}}}, {"aux", {}}};
  EXPECT_EQ(metadata.functionDescriptionOverrides(), expected);
  EXPECT_EQ(written(metadata), parsed(text));
}

TEST(AssetMetadata, CreatorValuesConvertByJSONKind) {
  Metadata metadata = Metadata::fromData(R"({"assetVersion":"2.0","creatorDefinedMetadata":{
      "s":"t","t":true,"i":3,"f":3.0,"n":3.5,"big":9223372036854775808,"min":-9223372036854775808,
      "huge":1e19,"a":[1,"x",[false]],"d":{"k":{"n":0.25}},"e":{},"l":[]}})");
  using Array = CreatorDefinedValue::Array;
  using Dictionary = CreatorDefinedValue::Dictionary;
  std::map<std::string, CreatorDefinedValue> expected = {
      {"s", "t"},
      {"t", true},
      {"i", int64_t(3)},
      {"f", int64_t(3)},
      {"n", 3.5},
      {"big", 9223372036854775808.0},
      {"min", std::numeric_limits<int64_t>::min()},
      {"huge", 1e19},
      {"a", Array{1, "x", Array{false}}},
      {"d", Dictionary{{"k", Dictionary{{"n", 0.25}}}}},
      {"e", Dictionary{}},
      {"l", Array{}},
  };
  EXPECT_EQ(metadata.creatorDefinedMetadata(), expected);
  EXPECT_EQ(Metadata::fromData(metadata.encode()).creatorDefinedMetadata(), expected);
}

TEST(AssetMetadata, CreatorValueThatDoesNotConvertFailsTheRead) {
  const std::pair<const char *, const char *> cases[] = {
      {R"({"v":null})", "Invalid custom metadata value null."},
      {R"({"v":[1,null]})", "Invalid custom metadata value [1,null]."},
      {R"({"v":{"k":[true,{"n":null}]}})", "Invalid custom metadata value {\"k\":[true,{\"n\":null}]}."},
  };
  for (const auto &[values, message] : cases) {
    AssetError error = readFailure(std::string(R"({"assetVersion":"2.0","creatorDefinedMetadata":)") + values + "}");
    EXPECT_EQ(error.kind(), AssetError::Kind::corruptedMetadata) << values;
    EXPECT_EQ(error.errorDescription(), message);
  }
}

TEST(AssetMetadata, CreatorValuesThatAreNotAnObjectAreDropped) {
  Metadata metadata = Metadata::fromData(R"({"assetVersion":"2.0","creatorDefinedMetadata":[1,null]})");
  EXPECT_TRUE(metadata.creatorDefinedMetadata().empty());
  EXPECT_EQ(written(metadata), parsed(R"({"assetVersion":"2.0"})"));
}

TEST(AssetMetadata, UnknownKeysSurviveARoundTripExactly) {
  const char *text = R"({"assetVersion":"2.0","author":"A",
      "extra":{"list":[true,null],"n":1.5,"big":18446744073709551615,"neg":-7,"s":"\u00e9"},
      "nothing":null,"flags":[[],{}],"count":0})";
  Metadata metadata = Metadata::fromData(text);
  EXPECT_EQ(written(metadata), parsed(text));
  EXPECT_EQ(written(Metadata::fromData(metadata.encode())), parsed(text));
}

TEST(AssetMetadata, UnusableKnownKeysAreNotWrittenBack) {
  Metadata metadata = Metadata::fromData(
      R"({"assetVersion":"2.0","author":1,"creationDate":"soon","functionDescriptionOverrides":3,"creatorDefinedMetadata":"x","z":1})");
  EXPECT_EQ(written(metadata), parsed(R"({"assetVersion":"2.0","z":1})"));
}

TEST(AssetMetadata, KeyedAccessorsSeeOnlyTheirCase) {
  Metadata metadata = Metadata::fromData(R"({"assetVersion":"2.0","creatorDefinedMetadata":{"x":3.0,"y":3.5}})");
  // 3.0 in the file is an integer; 3.5 is a number.
  EXPECT_EQ(metadata.creatorDefinedInteger("x"), 3);
  EXPECT_FALSE(metadata.creatorDefinedNumber("x").has_value());
  EXPECT_FALSE(metadata.creatorDefinedInteger("y").has_value());
  EXPECT_EQ(metadata.creatorDefinedNumber("y"), 3.5);

  metadata.setCreatorDefinedNumber("n", 3.0);
  EXPECT_FALSE(metadata.creatorDefinedInteger("n").has_value());
  EXPECT_EQ(metadata.creatorDefinedNumber("n"), 3.0);

  metadata.setCreatorDefinedString("n", "now text");
  EXPECT_FALSE(metadata.creatorDefinedNumber("n").has_value());
  EXPECT_EQ(metadata.creatorDefinedString("n"), "now text");

  metadata.setCreatorDefinedBool("b", true);
  metadata.setCreatorDefinedArray("a", CreatorDefinedValue::Array{1});
  metadata.setCreatorDefinedDictionary("d", CreatorDefinedValue::Dictionary{{"k", "v"}});
  EXPECT_EQ(metadata.creatorDefinedBool("b"), true);
  EXPECT_EQ(metadata.creatorDefinedArray("a"), CreatorDefinedValue::Array{1});
  EXPECT_EQ(metadata.creatorDefinedDictionary("d"), (CreatorDefinedValue::Dictionary{{"k", "v"}}));
  EXPECT_FALSE(metadata.creatorDefinedString("missing").has_value());

  // Writing nothing through any accessor removes the key whatever its case.
  metadata.setCreatorDefinedBool("n", std::nullopt);
  metadata.setCreatorDefinedString("b", std::nullopt);
  metadata.setCreatorDefinedInteger("a", std::nullopt);
  metadata.setCreatorDefinedArray("d", std::nullopt);
  metadata.setCreatorDefinedDictionary("x", std::nullopt);
  metadata.setCreatorDefinedNumber("y", std::nullopt);
  EXPECT_TRUE(metadata.creatorDefinedMetadata().empty());
  EXPECT_EQ(written(metadata), parsed(R"({"assetVersion":"2.0"})"));
}

TEST(AssetMetadata, ValuesWithoutAJSONFormAreNotWritten) {
  TarselAssetTests::ScratchDirectory scratch;
  std::string path = scratch.writeFile("metadata.json", "previous");

  Metadata notFinite;
  notFinite.setCreatorDefinedMetadata(
      {{"v", CreatorDefinedValue::Array{std::numeric_limits<double>::infinity()}}});
  Metadata badText;
  badText.setAuthor("\xff\xfe");
  Metadata badKey;
  badKey.setCreatorDefinedString("\xc3", "v");
  CreatorDefinedValue deep(1);
  for (int level = 0; level < 80; ++level)
    deep = CreatorDefinedValue(CreatorDefinedValue::Array{deep});
  Metadata tooDeep;
  tooDeep.setCreatorDefinedMetadata({{"deep", deep}});

  for (const Metadata *metadata : {&notFinite, &badText, &badKey, &tooDeep}) {
    EXPECT_THROW((void)metadata->encode(), TarselAsset::EncodingError);
    EXPECT_THROW(metadata->write(path), TarselAsset::EncodingError);
    EXPECT_EQ(TarselAssetTests::ScratchDirectory::readFile(path), "previous");
  }
  EXPECT_EQ(scratch.entries(), std::vector<std::string>{"metadata.json"});
}

TEST(AssetMetadata, ReadsAndWritesFiles) {
  TarselAssetTests::ScratchDirectory scratch;
  std::string path = scratch.path("metadata.json");
  Metadata metadata;
  metadata.setProducer("p");
  metadata.write(path);
  EXPECT_EQ(TarselAssetTests::ScratchDirectory::readFile(path), metadata.encode());
  EXPECT_EQ(Metadata::contentsOf(path).producer(), "p");
  metadata.setProducer("q");
  metadata.write(path);
  EXPECT_EQ(Metadata::contentsOf(path).producer(), "q");
  EXPECT_EQ(scratch.entries(), std::vector<std::string>{"metadata.json"});

  try {
    (void)Metadata::contentsOf(scratch.path("absent.json"));
    FAIL() << "reading a missing file succeeded";
  } catch (const std::system_error &error) {
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
  }
}

} // namespace
