#pragma once
// A scratch package directory for the asset tests, with helpers that lay
// out files and folders inside it and read them back.

#include "tests/support/BuiltFile.h"

#include <llvm/Support/FileSystem.h>
#include <llvm/Support/MemoryBuffer.h>
#include <llvm/Support/Path.h>
#include <llvm/Support/raw_ostream.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace TarselAssetTests {

class ScratchDirectory {
public:
  /// The path of `relative` inside the scratch directory.
  std::string path(const std::string &relative = "") const {
    return relative.empty() ? directory_.path() : directory_.pathOf(relative);
  }

  /// Creates `relative` (and its parents) as a folder; returns its path.
  std::string makeFolder(const std::string &relative) const {
    std::string full = path(relative);
    if (llvm::sys::fs::create_directories(full))
      ADD_FAILURE() << "cannot create " << full;
    return full;
  }

  /// Writes `content` to `relative`, creating parent folders; returns its
  /// path.
  std::string writeFile(const std::string &relative, const std::string &content = "x") const {
    std::string full = path(relative);
    llvm::sys::fs::create_directories(llvm::sys::path::parent_path(full));
    std::error_code error;
    llvm::raw_fd_ostream stream(full, error);
    if (error) {
      ADD_FAILURE() << "cannot write " << full << ": " << error.message();
      return full;
    }
    stream << content;
    return full;
  }

  /// Creates a folder `relative` holding the given files (names relative to
  /// it, a trailing "/" makes a folder); returns its path.
  std::string makePackage(const std::string &relative, std::initializer_list<std::string> entries) const {
    std::string root = makeFolder(relative);
    for (const std::string &entry : entries) {
      if (!entry.empty() && entry.back() == '/')
        makeFolder(relative + "/" + entry.substr(0, entry.size() - 1));
      else
        writeFile(relative + "/" + entry, "bytes of " + entry);
    }
    return root;
  }

  static std::string readFile(const std::string &full) {
    auto buffer = llvm::MemoryBuffer::getFile(full, false, false);
    if (!buffer) {
      ADD_FAILURE() << "cannot read " << full;
      return {};
    }
    return (*buffer)->getBuffer().str();
  }

  /// The names of the entries of `relative`, sorted.
  std::vector<std::string> entries(const std::string &relative = "") const {
    std::vector<std::string> names;
    std::error_code error;
    for (llvm::sys::fs::directory_iterator entry(path(relative), error), end; !error && entry != end;
         entry.increment(error))
      names.push_back(llvm::sys::path::filename(entry->path()).str());
    std::sort(names.begin(), names.end());
    return names;
  }

private:
  TarselTestSupport::TemporaryDirectory directory_;
};

/// The file names of paths, in the same order.
inline std::vector<std::string> fileNames(const std::vector<std::string> &paths) {
  std::vector<std::string> names;
  for (const std::string &path : paths)
    names.push_back(llvm::sys::path::filename(path).str());
  return names;
}

inline std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace TarselAssetTests
