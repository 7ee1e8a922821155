#include "TarselAsset/AIModelAsset.h"

#include "TarselAsset/AssetError.h"
#include "TarselAsset/PackageFileRules.h"
#include "TarselAsset/PackageFileSystem.h"

#include <llvm/Support/FileSystem.h>

#include <system_error>

namespace TarselAsset {

namespace {

void throwIfFailed(std::error_code error, const std::string &what) {
  if (error)
    throw std::system_error(error, what);
}

/// Removes `path` with all its content when anything exists there; a link is
/// removed, not followed.
void removeEntry(const std::string &path) {
  llvm::sys::fs::file_status status;
  if (llvm::sys::fs::status(path, status, /*Follow=*/false))
    return;
  if (status.type() == llvm::sys::fs::file_type::directory_file)
    throwIfFailed(llvm::sys::fs::remove_directories(path, /*IgnoreErrors=*/false), "cannot remove " + path);
  else
    throwIfFailed(llvm::sys::fs::remove(path), "cannot remove " + path);
}

} // namespace

std::string AIModelAsset::derivedArtifactURL(std::string_view artifactName) const {
  checkEntryName(artifactName);
  return entryURL("main-" + std::string(artifactName) + ".zulk");
}

std::string AIModelAsset::delegatesFolderURL(std::string_view artifactName) const {
  checkEntryName(artifactName);
  return entryURL("main-" + std::string(artifactName) + "-delegates");
}

void AIModelAsset::validateArtifactName(std::string_view name) {
  if (!isValidComponentName(name))
    throw AssetError::invalidName("Artifact name \"" + std::string(name) + "\" is not a valid identifier.");
}

namespace {

template <class Store>
void addArtifact(const AIModelAsset &asset, std::string_view artifactName, Store &&store) {
  AIModelAsset::validateArtifactName(artifactName);
  std::string file = asset.derivedArtifactURL(artifactName);
  if (pathExists(file))
    throw AssetError::duplicateName("Artifact " + std::string(artifactName) + " already exists.");
  store(file);
  std::string folder = asset.delegatesFolderURL(artifactName);
  throwIfFailed(llvm::sys::fs::create_directories(folder), "cannot create " + folder);
}

} // namespace

void AIModelAsset::addDerivedArtifact(std::string_view artifactName, std::span<const std::byte> binary) const {
  addArtifact(*this, artifactName, [&](const std::string &file) { writeFileAtomically(file, binary); });
}

void AIModelAsset::addDerivedArtifact(std::string_view artifactName, const std::string &binaryURL) const {
  addArtifact(*this, artifactName, [&](const std::string &file) {
    throwIfFailed(llvm::sys::fs::copy_file(binaryURL, file), "cannot copy " + binaryURL + " to " + file);
  });
}

void AIModelAsset::removeDerivedArtifact(std::string_view artifactName) const {
  std::string file = derivedArtifactURL(artifactName);
  std::string folder = delegatesFolderURL(artifactName);
  removeEntry(file);
  removeEntry(folder);
}

void AIModelAsset::removeDerivedArtifacts() const {
  for (const std::string &name : derivedArtifactNames())
    removeDerivedArtifact(name);
}

std::optional<AIModelAsset::Summary> AIModelAsset::summary(bool includingStatistics) const {
  std::unique_ptr<llvm::MemoryBuffer> program = programBytecode();
  if (!program)
    program = compiledProgramBytecode();
  if (!program)
    return std::nullopt;
  llvm::StringRef bytes = program->getBuffer();
  Summary result = makeSummary(std::as_bytes(std::span<const char>(bytes.data(), bytes.size())), includingStatistics);
  applyDescriptionOverrides(result, metadata_.functionDescriptionOverrides());
  return result;
}

void AIModelAsset::updateMetadata(const std::function<void(Metadata &)> &change) {
  Metadata changed = metadata_;
  change(changed);
  changed.write(entryURL(metadataFileName));
  metadata_ = std::move(changed);
}

void AIModelAsset::updateDescriptionOf(std::string_view function, std::string_view argument, std::string description) {
  std::optional<Summary> current = summary(/*includingStatistics=*/false);
  const FunctionDescriptor *found = nullptr;
  if (current)
    for (const FunctionDescriptor &candidate : current->functions)
      if (candidate.name == function) {
        found = &candidate;
        break;
      }
  if (!found)
    throw AssetError::invalidName("No function named '" + std::string(function) + "'.");

  auto has = [&](const std::vector<ValueDescriptor> &values) {
    return std::any_of(values.begin(), values.end(), [&](const ValueDescriptor &v) { return v.name == argument; });
  };
  std::optional<ValueKind> kind = has(found->inputs)   ? std::optional(ValueKind::inputs)
                                  : has(found->states)  ? std::optional(ValueKind::states)
                                  : has(found->outputs) ? std::optional(ValueKind::outputs)
                                                        : std::nullopt;
  if (!kind)
    throw AssetError::invalidName("Function '" + std::string(function) + "' has no input, state, or output named '" +
                                  std::string(argument) + "'.");

  updateMetadata([&](Metadata &metadata) {
    FunctionDescriptionOverrides kept;
    for (const auto &[functionName, kinds] : metadata.functionDescriptionOverrides())
      for (const auto &[word, values] : kinds)
        for (const auto &[valueName, text] : values)
          if (containsValue(current->functions, valueName, functionName))
            kept[functionName][word][valueName] = text;
    kept[std::string(function)][std::string(valueKindWord(*kind))][std::string(argument)] = std::move(description);
    metadata.setFunctionDescriptionOverrides(std::move(kept));
  });
}

} // namespace TarselAsset
