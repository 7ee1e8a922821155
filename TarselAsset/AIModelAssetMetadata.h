#pragma once
// The metadata of a model asset package and its file form, metadata.json: a
// JSON object with the package format version, optional descriptive texts,
// a creation date, description texts for the values of the package's
// functions, free creator-defined values, and any further top-level keys,
// which are kept and written back as read.

#include "TarselAsset/CreatorDefinedValue.h"

#include <llvm/Support/JSON.h>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace TarselAsset {

/// Function name -> kind word ("inputs", "states", "outputs") -> value name
/// -> description text.
using FunctionDescriptionOverrides =
    std::map<std::string, std::map<std::string, std::map<std::string, std::string>>>;

/// The fields of the metadata record.
struct MetadataStorage {
  std::string assetVersion = "2.0";
  std::optional<std::string> author;
  std::optional<std::string> license;
  std::optional<std::string> description;
  std::optional<std::string> producer;
  std::optional<std::string> sourceHash;
  /// Seconds since 1970-01-01T00:00:00Z; the file keeps whole seconds.
  std::optional<double> creationDate;
  FunctionDescriptionOverrides functionDescriptionOverrides;
  std::map<std::string, CreatorDefinedValue> creatorDefinedMetadata;
  /// Top-level members of a read file that are not among the known keys.
  std::map<std::string, llvm::json::Value> unknownKeys;
};

class AIModelAssetMetadata {
public:
  using CreatorDefinedValue = TarselAsset::CreatorDefinedValue;

  /// The default record: format version "2.0", everything else absent or
  /// empty.
  AIModelAssetMetadata() = default;

  /// Reads the file at `path` and decodes it as `fromData` does. Throws
  /// std::system_error when the file cannot be read.
  static AIModelAssetMetadata contentsOf(const std::string &path);
  /// Decodes the bytes of metadata.json. Throws TarselCommon::DecodingError
  /// when they are not JSON (or the top-level value is a scalar), and
  /// AssetError (`corruptedMetadata`, `unsupportedVersion`) when the JSON is
  /// not usable metadata.
  static AIModelAssetMetadata fromData(std::string_view bytes);

  /// The bytes of metadata.json (pretty-printed JSON). Throws EncodingError
  /// when a value has no JSON form.
  std::string encode() const;
  /// Writes `encode()` to `path`, replacing an existing file atomically.
  /// Throws EncodingError (nothing written) or std::system_error (the
  /// earlier file stays).
  void write(const std::string &path) const;

  /// The texts, or the empty text when absent. Setting stores the text as
  /// present, the empty text included.
  std::string author() const { return storage_.author.value_or(""); }
  void setAuthor(std::string text) { storage_.author = std::move(text); }
  std::string license() const { return storage_.license.value_or(""); }
  void setLicense(std::string text) { storage_.license = std::move(text); }
  std::string description() const { return storage_.description.value_or(""); }
  void setDescription(std::string text) { storage_.description = std::move(text); }
  std::string producer() const { return storage_.producer.value_or(""); }
  void setProducer(std::string text) { storage_.producer = std::move(text); }

  const std::optional<std::string> &sourceHash() const { return storage_.sourceHash; }
  void setSourceHash(std::optional<std::string> hash) { storage_.sourceHash = std::move(hash); }
  const std::optional<double> &creationDate() const { return storage_.creationDate; }
  void setCreationDate(std::optional<double> seconds) { storage_.creationDate = seconds; }

  const FunctionDescriptionOverrides &functionDescriptionOverrides() const {
    return storage_.functionDescriptionOverrides;
  }
  void setFunctionDescriptionOverrides(FunctionDescriptionOverrides overrides) {
    storage_.functionDescriptionOverrides = std::move(overrides);
  }
  const std::map<std::string, CreatorDefinedValue> &creatorDefinedMetadata() const {
    return storage_.creatorDefinedMetadata;
  }
  void setCreatorDefinedMetadata(std::map<std::string, CreatorDefinedValue> values) {
    storage_.creatorDefinedMetadata = std::move(values);
  }

  /// Keyed access to the creator-defined values, one pair per case. Reading
  /// gives the payload only when the key holds exactly that case; writing a
  /// value stores it as that case, writing nothing removes the key.
  std::optional<std::string> creatorDefinedString(const std::string &key) const;
  void setCreatorDefinedString(const std::string &key, std::optional<std::string> value);
  std::optional<int64_t> creatorDefinedInteger(const std::string &key) const;
  void setCreatorDefinedInteger(const std::string &key, std::optional<int64_t> value);
  std::optional<double> creatorDefinedNumber(const std::string &key) const;
  void setCreatorDefinedNumber(const std::string &key, std::optional<double> value);
  std::optional<bool> creatorDefinedBool(const std::string &key) const;
  void setCreatorDefinedBool(const std::string &key, std::optional<bool> value);
  std::optional<CreatorDefinedValue::Array> creatorDefinedArray(const std::string &key) const;
  void setCreatorDefinedArray(const std::string &key, std::optional<CreatorDefinedValue::Array> value);
  std::optional<CreatorDefinedValue::Dictionary> creatorDefinedDictionary(const std::string &key) const;
  void setCreatorDefinedDictionary(const std::string &key,
                                   std::optional<CreatorDefinedValue::Dictionary> value);

private:
  MetadataStorage storage_;
};

} // namespace TarselAsset
