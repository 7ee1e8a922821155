// The partial compilations of a package and its aggregate manifest.

#include "TarselAsset/AIModelAsset.h"

#include "TarselAsset/AssetError.h"
#include "TarselAsset/EncodingError.h"
#include "TarselAsset/PackageFileSystem.h"
#include "TarselCommon/DecodingError.h"
#include "TarselCommon/JSONCoding.h"

#include <llvm/Support/JSON.h>

namespace TarselAsset {

namespace json = llvm::json;

std::string AIModelAsset::partialCompilationURL(std::string_view artifactName) const {
  checkEntryName(artifactName);
  return bytecodeURL(entryURL("main-" + std::string(artifactName)));
}

std::string AIModelAsset::aggregatePartialCompilationURL() const { return bytecodeURL(entryURL("main-aggregate")); }

std::string AIModelAsset::aggregateDelegatesFolderURL() const { return entryURL(aggregateDelegatesFolderName); }

std::optional<std::vector<std::string>> AIModelAsset::aggregatedManifest() const {
  std::string path = entryURL(aggregatedManifestFileName);
  if (!pathExists(path))
    return std::nullopt;
  std::unique_ptr<llvm::MemoryBuffer> bytes = readWholeFile(path, /*mapped=*/false);
  json::Value document =
      TarselCommon::parseJSONText(std::string_view(bytes->getBufferStart(), bytes->getBufferSize()));
  if (document.kind() != json::Value::Object && document.kind() != json::Value::Array)
    throw TarselCommon::DecodingError(TarselCommon::DecodingError::Kind::dataCorrupted, {},
                                      "The given data was not valid JSON: the top-level value is "
                                      "neither an object nor an array.");
  const json::Object *object = document.getAsObject();
  if (!object)
    return std::nullopt;
  const json::Array *socs = object->getArray("aggregatedSoC");
  if (!socs)
    return std::nullopt;
  std::vector<std::string> names;
  for (const json::Value &soc : *socs) {
    std::optional<llvm::StringRef> name = soc.getAsString();
    if (!name)
      return std::nullopt;
    names.push_back(name->str());
  }
  return names;
}

std::optional<AIModelAsset::PartialCompilationTarget> AIModelAsset::partialCompilationTarget() const {
  std::vector<std::string> artifacts = partialCompilationArtifactNames();
  if (artifacts.empty())
    return std::nullopt;
  std::optional<std::vector<std::string>> manifest = aggregatedManifest();
  return PartialCompilationTarget{manifest ? std::move(*manifest) : std::move(artifacts), {}};
}

void AIModelAsset::validateAggregateTarget(std::string_view target) const {
  std::optional<std::vector<std::string>> manifest = aggregatedManifest();
  std::string_view name = target.starts_with("this-") ? target.substr(5) : target;
  if (manifest && std::find(manifest->begin(), manifest->end(), name) != manifest->end())
    return;
  std::string listed = "missing";
  if (manifest) {
    listed.clear();
    for (const std::string &soc : *manifest) {
      if (!listed.empty())
        listed += ", ";
      listed += soc;
    }
  }
  throw AssetError::invalidName("Target '" + std::string(target) + "' is not in the aggregate manifest (" +
                                listed + ").");
}

void AIModelAsset::writeAggregatedManifest(const std::vector<std::string> &socs,
                                           const std::vector<std::string> &platforms) const {
  auto textArray = [](const std::vector<std::string> &texts) {
    json::Array array;
    for (const std::string &text : texts) {
      if (!json::isUTF8(text))
        throw EncodingError("Unable to encode text that is not valid UTF-8 as JSON.");
      array.push_back(text);
    }
    return array;
  };
  json::Object manifest{{"aggregatedSoC", textArray(socs)}, {"platforms", textArray(platforms)}};
  writeFileAtomically(entryURL(aggregatedManifestFileName), TarselCommon::formatJSON(json::Value(std::move(manifest))));
}

} // namespace TarselAsset
