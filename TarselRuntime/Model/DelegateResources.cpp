#include "TarselRuntime/Model/DelegateResources.h"

#include "TarselRuntime/Support/Log.h"

#include <llvm/ADT/SmallString.h>
#include <llvm/Support/FileSystem.h>
#include <llvm/Support/Path.h>

namespace TarselRuntime {

namespace {

bool isPlainComponent(std::string_view name) {
  if (name.empty() || name == "." || name == "..")
    return false;
  return name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::optional<std::string> lookUp(const std::string &programFile, std::string_view delegateName) {
  const llvm::StringRef directory = llvm::sys::path::parent_path(programFile);
  llvm::SmallString<256> delegateDirectory(directory);
  llvm::sys::path::append(delegateDirectory,
                          llvm::sys::path::stem(programFile) + llvm::Twine("-delegates"));
  if (!llvm::sys::fs::is_directory(delegateDirectory))
    delegateDirectory = directory;

  if (isPlainComponent(delegateName)) {
    llvm::SmallString<256> resource(delegateDirectory);
    llvm::sys::path::append(resource, llvm::StringRef(delegateName.data(), delegateName.size()));
    if (llvm::sys::fs::exists(resource)) {
      Log::emit("Found delegate resources for " + std::string(delegateName) + " at " +
                    std::string(resource.str()),
                Log::Severity::info);
      return std::string(resource.str());
    }
  }
  Log::emit("Could not find  resources for " + std::string(delegateName) + " within " +
                std::string(delegateDirectory.str()),
            Log::Severity::info);
  return std::nullopt;
}

} // namespace

std::optional<std::string> delegateResources(const Zulk::Program &program,
                                              std::string_view delegateName) noexcept {
  const std::optional<std::string> &programFile = program.zulkURL();
  if (!programFile)
    return std::nullopt;
  try {
    return lookUp(*programFile, delegateName);
  } catch (...) {
    // Only an allocation can fail here; a lookup that cannot be made finds
    // nothing.
    return std::nullopt;
  }
}

} // namespace TarselRuntime
