#pragma once
// The error of the asset package layer. A debug message, when present,
// replaces the standard text of the kind.

#include <exception>
#include <optional>
#include <string>

namespace TarselAsset {

class AssetError : public std::exception {
public:
  enum class Kind {
    /// The package format version is not one this layer reads; `value()` is
    /// the version text.
    unsupportedVersion,
    /// A feature type names no known scalar type; `value()` is the type text.
    invalidFeatureType,
    corruptedMetadata,
    invalidName,
    duplicateName,
  };

  AssetError(Kind kind, std::string value, std::optional<std::string> debugMessage);

  static AssetError unsupportedVersion(std::string version) {
    return AssetError(Kind::unsupportedVersion, std::move(version), std::nullopt);
  }
  static AssetError invalidFeatureType(std::string typeName) {
    return AssetError(Kind::invalidFeatureType, std::move(typeName), std::nullopt);
  }
  static AssetError corruptedMetadata(std::optional<std::string> debugMessage = std::nullopt) {
    return AssetError(Kind::corruptedMetadata, {}, std::move(debugMessage));
  }
  static AssetError invalidName(std::string debugMessage) {
    return AssetError(Kind::invalidName, {}, std::move(debugMessage));
  }
  static AssetError duplicateName(std::string debugMessage) {
    return AssetError(Kind::duplicateName, {}, std::move(debugMessage));
  }

  Kind kind() const noexcept { return kind_; }
  /// The version text of `unsupportedVersion` or the type text of
  /// `invalidFeatureType`; empty for the other kinds.
  const std::string &value() const noexcept { return value_; }
  const std::optional<std::string> &debugMessage() const noexcept { return debugMessage_; }

  /// Changes the kind and its text; the description follows.
  void setKind(Kind kind, std::string value = {});
  void setDebugMessage(std::optional<std::string> debugMessage);

  /// The debug message when present, else the standard text of the kind.
  const std::string &errorDescription() const noexcept { return description_; }
  const char *what() const noexcept override { return description_.c_str(); }

private:
  void describe();

  Kind kind_;
  std::string value_;
  std::optional<std::string> debugMessage_;
  std::string description_;
};

} // namespace TarselAsset
