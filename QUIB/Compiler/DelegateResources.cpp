#include "QUIB/Compiler/DelegateResources.h"

#include "QUIB/Compiler/EngineLog.h"

#include <llvm/ADT/SmallString.h>
#include <llvm/Support/FileSystem.h>
#include <llvm/Support/Path.h>

namespace QUIB {

std::string delegateResourcesURL(const std::string &programURL) {
  llvm::StringRef directory = llvm::sys::path::parent_path(programURL);
  llvm::SmallString<256> delegates(directory);
  llvm::sys::path::append(delegates, llvm::sys::path::stem(programURL) + "-delegates");
  if (llvm::sys::fs::is_directory(delegates))
    return std::string(delegates);
  return directory.str();
}

std::optional<std::string> findDelegateResources(const std::string &generatorIdentifier,
                                                 const std::string &baseDirectory) {
  llvm::SmallString<256> candidate(baseDirectory);
  llvm::sys::path::append(candidate, generatorIdentifier);
  std::string path(candidate);
  if (llvm::sys::fs::exists(path)) {
    Log::compiler().log(Log::Severity::info, "Found delegate resources for " + generatorIdentifier + " at " + path);
    return path;
  }
  Log::compiler().log(Log::Severity::info,
                      "Failed to find delegate resources for " + generatorIdentifier + " at " + path);
  return std::nullopt;
}

} // namespace QUIB
