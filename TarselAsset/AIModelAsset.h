#pragma once
// A model asset package: a directory (extension aimodel, aimodelc, aimodelx
// or aiasset) holding metadata.json, the program as MLIR bytecode
// (main.mlirb), an optional content hash (main.hash), derived artifacts
// main-NAME.zulk with their main-NAME-delegates folders, partial
// compilations main-NAME.mlirb (or .mlir.bc), and the aggregate partial
// compilation with its manifest aggregatedSoC.json.
//
// Every operation works directly on the file system on the caller's thread;
// nothing is cached. File system failures are thrown as std::system_error,
// JSON text that does not parse as TarselCommon::DecodingError, values
// without a JSON form as EncodingError, and the package's own failures as
// AssetError.

#include "TarselAsset/AIModelAssetMetadata.h"
#include "TarselAsset/AIModelAssetSummary.h"

#include <llvm/Support/MemoryBuffer.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TarselAsset {

class AIModelAsset {
public:
  using Metadata = AIModelAssetMetadata;
  using Summary = TarselAsset::Summary;
  using CompatibilityVersion = TarselAsset::CompatibilityVersion;
  using FunctionDescriptor = TarselAsset::FunctionDescriptor;
  using ValueDescriptor = TarselAsset::ValueDescriptor;

  /// What a package was partially compiled for.
  struct PartialCompilationTarget {
    std::vector<std::string> socs;
    std::vector<std::string> platforms;

    friend bool operator==(const PartialCompilationTarget &, const PartialCompilationTarget &) = default;
  };

  // Entry names inside a package.
  static constexpr std::string_view metadataFileName = "metadata.json";
  static constexpr std::string_view programBytecodeFileName = "main.mlirb";
  static constexpr std::string_view programHashFileName = "main.hash";
  static constexpr std::string_view aggregatedManifestFileName = "aggregatedSoC.json";
  static constexpr std::string_view aggregateDelegatesFolderName = "main-aggregate-delegates";

  /// Whether `url` names a valid package: an extension of the four, a
  /// readable metadata.json when there is one, and the program files its
  /// extension requires. Never throws.
  static bool isValid(const std::string &url);

  /// Opens the package at `url`: reads its metadata.json, or takes the
  /// default metadata when there is none. Nothing else is checked.
  static AIModelAsset contentsOf(std::string url);

  /// Creates the directory at `url` (with missing parents; an existing one
  /// keeps its content) and writes `metadata` to its metadata.json.
  static AIModelAsset create(std::string url, Metadata metadata);

  const std::string &url() const { return url_; }
  const Metadata &metadata() const { return metadata_; }

  std::string programBytecodeURL() const;
  std::string programHashURL() const;
  /// Whether main.mlirb exists.
  bool hasSource() const;

  /// The bytes of main.mlirb (mapped where the platform deems it safe), or
  /// null when the file does not exist.
  std::unique_ptr<llvm::MemoryBuffer> programBytecode() const;
  /// The bytes of main.hash, or null when the file does not exist.
  std::unique_ptr<llvm::MemoryBuffer> programHash() const;
  /// The bytes of the first partial compilation (in listing order), or null
  /// when there is none.
  std::unique_ptr<llvm::MemoryBuffer> compiledProgramBytecode() const;

  /// Replaces main.mlirb atomically.
  void updateProgramBytecode(std::span<const std::byte> bytes) const;
  /// Prints that hashing is not supported here; writes no file.
  void writeProgramHashFromCompiledBytecode() const;

  /// Names of the derived artifacts main-NAME.zulk, in listing order.
  std::vector<std::string> derivedArtifactNames() const;
  /// Names of the partial compilations main-NAME.mlirb (the aggregate
  /// excluded), in listing order.
  std::vector<std::string> partialCompilationArtifactNames() const;
  /// Base names of the program files, sorted, each once.
  std::vector<std::string> programNames() const;
  bool hasDerivedArtifact() const { return !derivedArtifactNames().empty(); }
  bool isPartiallyCompiled() const { return !partialCompilationArtifactNames().empty(); }
  /// Every regular *.debuginfo file below the package, hidden entries
  /// skipped, sorted by file name.
  std::vector<std::string> debugInfoURLs() const;

  /// `base` with ".mlirb" when that exists, else with ".mlir.bc" when that
  /// exists, else with ".mlirb".
  static std::string bytecodeURL(const std::string &base);

  /// Throws AssetError (`invalidName`) when `name`, placed into an entry
  /// name of the package, could reach outside it: a name holding a path
  /// separator, a NUL character or "..".
  static void checkEntryName(std::string_view name);

  // Partial compilations and the aggregate manifest.

  /// The bytecode location of main-NAME; `name` is checked by
  /// checkEntryName.
  std::string partialCompilationURL(std::string_view artifactName) const;
  std::string aggregatePartialCompilationURL() const;
  std::string aggregateDelegatesFolderURL() const;
  /// The "aggregatedSoC" list of aggregatedSoC.json; nothing when the file
  /// does not exist or does not have that shape.
  std::optional<std::vector<std::string>> aggregatedManifest() const;
  /// The manifest's list, else the partial-compilation names; nothing when
  /// the package has no partial compilation.
  std::optional<PartialCompilationTarget> partialCompilationTarget() const;
  /// Throws AssetError (`invalidName`) unless `target` (with a leading
  /// "this-" removed once) is listed in the manifest.
  void validateAggregateTarget(std::string_view target) const;
  /// Replaces aggregatedSoC.json (compact JSON) atomically.
  void writeAggregatedManifest(const std::vector<std::string> &socs,
                               const std::vector<std::string> &platforms) const;

  // Derived artifacts, the summary and metadata updates.

  /// Locations of main-NAME.zulk and main-NAME-delegates; `artifactName` is
  /// checked by checkEntryName.
  std::string derivedArtifactURL(std::string_view artifactName) const;
  std::string delegatesFolderURL(std::string_view artifactName) const;
  /// Throws AssetError (`invalidName`) unless `name` is a component name.
  static void validateArtifactName(std::string_view name);
  /// Stores `binary` as main-NAME.zulk and creates main-NAME-delegates.
  /// Throws AssetError (`invalidName`, `duplicateName`) before writing.
  void addDerivedArtifact(std::string_view artifactName, std::span<const std::byte> binary) const;
  /// The same with the content of the file at `binaryURL`.
  void addDerivedArtifact(std::string_view artifactName, const std::string &binaryURL) const;
  /// Removes main-NAME.zulk and main-NAME-delegates (with its content) where
  /// they exist; `artifactName` is checked by checkEntryName first.
  void removeDerivedArtifact(std::string_view artifactName) const;
  /// removeDerivedArtifact for every name of derivedArtifactNames().
  void removeDerivedArtifacts() const;

  /// The summary of main.mlirb, else of the first partial compilation, with
  /// the metadata's description overrides applied; nothing when the package
  /// has neither. Errors of the metadata reader pass through.
  std::optional<Summary> summary(bool includingStatistics) const;
  /// Runs `change` on a copy of the metadata, writes the copy to
  /// metadata.json and only then keeps it.
  void updateMetadata(const std::function<void(Metadata &)> &change);
  /// Stores `description` for the input, state or output `argument` of
  /// `function` (inputs first), dropping overrides of values the program no
  /// longer has.
  void updateDescriptionOf(std::string_view function, std::string_view argument, std::string description);

private:
  AIModelAsset(std::string url, Metadata metadata) : url_(std::move(url)), metadata_(std::move(metadata)) {}

  std::string entryURL(std::string_view name) const;

  std::string url_;
  Metadata metadata_;
};

} // namespace TarselAsset
