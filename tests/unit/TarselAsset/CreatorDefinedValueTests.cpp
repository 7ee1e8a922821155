#include "TarselAsset/CreatorDefinedValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using TarselAsset::CreatorDefinedValue;
using Array = CreatorDefinedValue::Array;
using Dictionary = CreatorDefinedValue::Dictionary;

TEST(CreatorDefinedValue, DescriptionOfEachCase) {
  const std::vector<std::pair<CreatorDefinedValue, std::string>> cases = {
      {CreatorDefinedValue("plain text"), "plain text"},
      {CreatorDefinedValue(int64_t(-42)), "-42"},
      {CreatorDefinedValue(0.1), "0.1"},
      {CreatorDefinedValue(1e300), "1e+300"},
      {CreatorDefinedValue(true), "true"},
      {CreatorDefinedValue(false), "false"},
      {CreatorDefinedValue(Array{}), "[]"},
      {CreatorDefinedValue(Array{1, "a", Array{true}}), "[1, a, [true]]"},
      {CreatorDefinedValue(Dictionary{}), "[:]"},
      {CreatorDefinedValue(Dictionary{{"k", 1}}), "[\"k\": 1]"},
      {CreatorDefinedValue(Dictionary{{"say \"hi\"\n", "x"}}), "[\"say \\\"hi\\\"\\n\": x]"},
  };
  for (const auto &[value, text] : cases)
    EXPECT_EQ(value.description(), text);
}

TEST(CreatorDefinedValue, DictionaryDescriptionJoinsEntries) {
  std::string text = CreatorDefinedValue(Dictionary{{"a", 1}, {"b", Array{2.5}}}).description();
  // Entry order is not fixed; both entries appear, separated by ", ".
  EXPECT_TRUE(text == "[\"a\": 1, \"b\": [2.5]]" || text == "[\"b\": [2.5], \"a\": 1]") << text;
}

TEST(CreatorDefinedValue, EqualityNeedsTheSameCase) {
  EXPECT_NE(CreatorDefinedValue(1), CreatorDefinedValue(1.0));
  EXPECT_NE(CreatorDefinedValue("1"), CreatorDefinedValue(1));
  EXPECT_NE(CreatorDefinedValue(true), CreatorDefinedValue(1));
  EXPECT_NE(CreatorDefinedValue(Array{1}), CreatorDefinedValue(Array{1.0}));
  EXPECT_EQ(CreatorDefinedValue(Array{1, "x"}), CreatorDefinedValue(Array{1, "x"}));
  EXPECT_NE(CreatorDefinedValue(Array{1, "x"}), CreatorDefinedValue(Array{"x", 1}));
}

void expectEqualWithEqualHashes(const CreatorDefinedValue &left, const CreatorDefinedValue &right) {
  EXPECT_EQ(left, right) << left.description() << " vs " << right.description();
  EXPECT_EQ(std::hash<CreatorDefinedValue>()(left), std::hash<CreatorDefinedValue>()(right)) << left.description();
}

TEST(CreatorDefinedValue, EqualValuesHashAlike) {
  expectEqualWithEqualHashes(CreatorDefinedValue(0.0), CreatorDefinedValue(-0.0));
  // The same entries inserted in either order.
  Dictionary inOrder, reversed;
  inOrder.emplace("a", int64_t(1));
  inOrder.emplace("b", int64_t(2));
  reversed.emplace("b", int64_t(2));
  reversed.emplace("a", int64_t(1));
  expectEqualWithEqualHashes(CreatorDefinedValue(inOrder), CreatorDefinedValue(reversed));
  expectEqualWithEqualHashes(CreatorDefinedValue(Array{CreatorDefinedValue(inOrder), "x"}),
                             CreatorDefinedValue(Array{CreatorDefinedValue(reversed), "x"}));
}

TEST(CreatorDefinedValue, ExposesOnlyTheHeldCase) {
  CreatorDefinedValue value(int64_t(7));
  EXPECT_EQ(value.valueCase(), CreatorDefinedValue::Case::integer);
  ASSERT_NE(value.asInteger(), nullptr);
  EXPECT_EQ(*value.asInteger(), 7);
  EXPECT_EQ(value.asNumber(), nullptr);
  EXPECT_EQ(value.asString(), nullptr);
  EXPECT_EQ(CreatorDefinedValue::dictionary({{"k", true}}).valueCase(), CreatorDefinedValue::Case::dictionary);
  EXPECT_EQ(*CreatorDefinedValue::array({1, 2}).asArray(), (Array{1, 2}));
}

} // namespace
