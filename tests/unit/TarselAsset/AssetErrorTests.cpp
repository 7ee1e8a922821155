#include "TarselAsset/AssetError.h"

#include <gtest/gtest.h>

namespace {

using TarselAsset::AssetError;

struct DescriptionCase {
  AssetError error;
  const char *description;
};

TEST(AssetError, DescriptionIsTheKindTextWithoutADebugMessage) {
  const DescriptionCase cases[] = {
      {AssetError::unsupportedVersion("3.0"), "Asset version \"3.0\" is not supported"},
      {AssetError::invalidFeatureType("f13"), "Feature type \"f13\" uses an invalid scalar name"},
      {AssetError::corruptedMetadata(), "Asset metadata is corrupted"},
      {AssetError(AssetError::Kind::invalidName, {}, std::nullopt), "Invalid component name"},
      {AssetError(AssetError::Kind::duplicateName, {}, std::nullopt), "Duplicate component name"},
  };
  for (const DescriptionCase &testCase : cases) {
    EXPECT_EQ(testCase.error.errorDescription(), testCase.description);
    EXPECT_STREQ(testCase.error.what(), testCase.description);
    EXPECT_FALSE(testCase.error.debugMessage().has_value());
  }
}

TEST(AssetError, DebugMessageReplacesTheKindText) {
  AssetError error = AssetError::corruptedMetadata("Metadata missing asset version.");
  EXPECT_EQ(error.kind(), AssetError::Kind::corruptedMetadata);
  EXPECT_STREQ(error.what(), "Metadata missing asset version.");

  AssetError version = AssetError::unsupportedVersion("20.0");
  version.setDebugMessage("custom");
  EXPECT_EQ(version.errorDescription(), "custom");
  EXPECT_EQ(version.value(), "20.0");
  version.setDebugMessage(std::nullopt);
  EXPECT_EQ(version.errorDescription(), "Asset version \"20.0\" is not supported");
  version.setKind(AssetError::Kind::duplicateName);
  EXPECT_EQ(version.errorDescription(), "Duplicate component name");
}

} // namespace
