#include "TarselAsset/AssetError.h"

namespace TarselAsset {

AssetError::AssetError(Kind kind, std::string value, std::optional<std::string> debugMessage)
    : kind_(kind), value_(std::move(value)), debugMessage_(std::move(debugMessage)) {
  describe();
}

void AssetError::setKind(Kind kind, std::string value) {
  kind_ = kind;
  value_ = std::move(value);
  describe();
}

void AssetError::setDebugMessage(std::optional<std::string> debugMessage) {
  debugMessage_ = std::move(debugMessage);
  describe();
}

void AssetError::describe() {
  if (debugMessage_) {
    description_ = *debugMessage_;
    return;
  }
  switch (kind_) {
  case Kind::unsupportedVersion:
    description_ = "Asset version \"" + value_ + "\" is not supported";
    return;
  case Kind::invalidFeatureType:
    description_ = "Feature type \"" + value_ + "\" uses an invalid scalar name";
    return;
  case Kind::corruptedMetadata:
    description_ = "Asset metadata is corrupted";
    return;
  case Kind::invalidName:
    description_ = "Invalid component name";
    return;
  case Kind::duplicateName:
    description_ = "Duplicate component name";
    return;
  }
  description_ = "Unknown asset error";
}

} // namespace TarselAsset
