#include "TarselAsset/AIModelAsset.h"

#include "TarselAsset/AssetError.h"
#include "TarselAsset/PackageFileRules.h"
#include "TarselAsset/PackageFileSystem.h"

#include <llvm/ADT/StringRef.h>
#include <llvm/Support/FileSystem.h>
#include <llvm/Support/Path.h>
#include <llvm/Support/raw_ostream.h>

#include <algorithm>
#include <set>
#include <system_error>

namespace TarselAsset {

namespace {

namespace fs = llvm::sys::fs;

/// The text after the last full stop of a file name, empty when it has none.
llvm::StringRef extensionOf(llvm::StringRef fileName) {
  size_t dot = fileName.rfind('.');
  return dot == llvm::StringRef::npos ? llvm::StringRef() : fileName.substr(dot + 1);
}

/// The file name without its last full stop and extension.
llvm::StringRef baseNameOf(llvm::StringRef fileName) {
  size_t dot = fileName.rfind('.');
  return dot == llvm::StringRef::npos ? fileName : fileName.substr(0, dot);
}

/// The pieces of `text` between the hyphens, empty pieces included.
llvm::SmallVector<llvm::StringRef, 4> hyphenPieces(llvm::StringRef text) {
  llvm::SmallVector<llvm::StringRef, 4> pieces;
  text.split(pieces, '-', /*MaxSplit=*/-1, /*KeepEmpty=*/true);
  return pieces;
}

std::vector<std::string> fileNamesIn(const std::string &directory) {
  std::vector<std::string> names;
  for (const std::string &file : regularFileURLs(directory))
    names.push_back(llvm::sys::path::filename(file).str());
  return names;
}

std::vector<std::string> derivedArtifactNamesIn(const std::string &directory) {
  std::vector<std::string> names;
  for (const std::string &fileName : fileNamesIn(directory)) {
    if (extensionOf(fileName) != "zulk")
      continue;
    auto pieces = hyphenPieces(baseNameOf(fileName));
    if (pieces.size() == 2 && pieces[0] == "main")
      names.push_back(pieces[1].str());
  }
  return names;
}

std::vector<std::string> partialCompilationNamesIn(const std::string &directory) {
  std::vector<std::string> names;
  for (const std::string &fileName : fileNamesIn(directory)) {
    llvm::StringRef name(fileName);
    if (!name.starts_with("main-") || extensionOf(name) != "mlirb")
      continue;
    llvm::StringRef artifact = name.drop_front(5).split('.').first;
    if (!artifact.empty() && artifact != "aggregate")
      names.push_back(artifact.str());
  }
  return names;
}

} // namespace

std::string AIModelAsset::entryURL(std::string_view name) const { return joinPath(url_, name); }

bool AIModelAsset::isValid(const std::string &url) {
  try {
    if (url.empty())
      return false;
    llvm::StringRef path(url);
    while (path.size() > 1 && llvm::sys::path::is_separator(path.back()))
      path = path.drop_back();
    llvm::StringRef extension = extensionOf(llvm::sys::path::filename(path));
    if (extension != "aiasset" && extension != "aimodel" && extension != "aimodelc" && extension != "aimodelx")
      return false;

    std::string metadataPath = joinPath(url, metadataFileName);
    if (pathExists(metadataPath))
      (void)Metadata::contentsOf(metadataPath);

    bool hasProgram = pathExists(joinPath(url, programBytecodeFileName));
    if (extension == "aimodel")
      return hasProgram;
    if (extension == "aimodelc")
      return !partialCompilationNamesIn(url).empty();
    if (extension == "aimodelx")
      return !derivedArtifactNamesIn(url).empty();
    return hasProgram || !derivedArtifactNamesIn(url).empty() || !partialCompilationNamesIn(url).empty();
  } catch (...) {
    // Anything unreadable or malformed makes the package invalid.
    return false;
  }
}

AIModelAsset AIModelAsset::contentsOf(std::string url) {
  std::string metadataPath = joinPath(url, metadataFileName);
  Metadata metadata = pathExists(metadataPath) ? Metadata::contentsOf(metadataPath) : Metadata();
  return AIModelAsset(std::move(url), std::move(metadata));
}

AIModelAsset AIModelAsset::create(std::string url, Metadata metadata) {
  if (std::error_code error = fs::create_directories(url, /*IgnoreExisting=*/true))
    throw std::system_error(error, "Cannot create the directory \"" + url + "\"");
  // Creating ignores an existing entry of any kind; only a directory will do.
  if (!fs::is_directory(url))
    throw std::system_error(std::make_error_code(std::errc::not_a_directory),
                            "Cannot create the directory \"" + url + "\"");
  metadata.write(joinPath(url, metadataFileName));
  return AIModelAsset(std::move(url), std::move(metadata));
}

std::string AIModelAsset::programBytecodeURL() const { return entryURL(programBytecodeFileName); }
std::string AIModelAsset::programHashURL() const { return entryURL(programHashFileName); }
bool AIModelAsset::hasSource() const { return pathExists(programBytecodeURL()); }

std::unique_ptr<llvm::MemoryBuffer> AIModelAsset::programBytecode() const {
  std::string path = programBytecodeURL();
  return pathExists(path) ? readWholeFile(path, /*mapped=*/true) : nullptr;
}

std::unique_ptr<llvm::MemoryBuffer> AIModelAsset::programHash() const {
  std::string path = programHashURL();
  return pathExists(path) ? readWholeFile(path, /*mapped=*/false) : nullptr;
}

std::unique_ptr<llvm::MemoryBuffer> AIModelAsset::compiledProgramBytecode() const {
  std::vector<std::string> names = partialCompilationArtifactNames();
  if (names.empty())
    return nullptr;
  std::string path = bytecodeURL(entryURL("main-" + names.front()));
  return pathExists(path) ? readWholeFile(path, /*mapped=*/true) : nullptr;
}

void AIModelAsset::updateProgramBytecode(std::span<const std::byte> bytes) const {
  writeFileAtomically(programBytecodeURL(), bytes);
}

void AIModelAsset::writeProgramHashFromCompiledBytecode() const {
  llvm::outs() << "Hashing is not supported on this platform.\n";
  llvm::outs().flush();
}

std::vector<std::string> AIModelAsset::derivedArtifactNames() const { return derivedArtifactNamesIn(url_); }

std::vector<std::string> AIModelAsset::partialCompilationArtifactNames() const {
  return partialCompilationNamesIn(url_);
}

std::vector<std::string> AIModelAsset::programNames() const {
  std::set<std::string> names;
  for (const std::string &fileName : fileNamesIn(url_)) {
    llvm::StringRef extension = extensionOf(fileName);
    if (extension == "mlirb") {
      names.insert(baseNameOf(fileName).str());
    } else if (extension == "zulk") {
      auto pieces = hyphenPieces(baseNameOf(fileName));
      if (pieces.size() == 2)
        names.insert(pieces[0].str());
    }
  }
  // std::set orders std::string by bytes, which is code-point order for
  // UTF-8.
  return {names.begin(), names.end()};
}

std::vector<std::string> AIModelAsset::debugInfoURLs() const {
  std::vector<std::string> found;
  std::error_code error;
  // Links are not followed, so a link cannot lead the walk out of the
  // package or into a cycle.
  fs::recursive_directory_iterator entry(url_, error, /*follow_symlinks=*/false);
  for (fs::recursive_directory_iterator end; !error && entry != end; entry.increment(error)) {
    llvm::StringRef fileName = llvm::sys::path::filename(entry->path());
    if (fileName.starts_with(".")) {
      entry.no_push();
      continue;
    }
    fs::file_type type = entryTypeWithoutFollowingLinks(*entry);
    if (type == fs::file_type::regular_file && extensionOf(fileName) == "debuginfo")
      found.push_back(entry->path());
  }
  std::stable_sort(found.begin(), found.end(), [](const std::string &left, const std::string &right) {
    return llvm::sys::path::filename(left) < llvm::sys::path::filename(right);
  });
  return found;
}

std::string AIModelAsset::bytecodeURL(const std::string &base) {
  std::string mlirb = base + ".mlirb";
  if (pathExists(mlirb))
    return mlirb;
  std::string mlirBC = base + ".mlir.bc";
  return pathExists(mlirBC) ? mlirBC : mlirb;
}

void AIModelAsset::checkEntryName(std::string_view name) {
  bool reachesOut = name.find('\0') != std::string_view::npos || name.find("..") != std::string_view::npos ||
                    std::any_of(name.begin(), name.end(), [](char c) { return llvm::sys::path::is_separator(c); });
  if (reachesOut)
    throw AssetError::invalidName("Artifact name \"" + std::string(name) + "\" is not a valid identifier.");
}

} // namespace TarselAsset
