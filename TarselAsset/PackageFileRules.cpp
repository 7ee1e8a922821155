#include "TarselAsset/PackageFileRules.h"

#include <llvm/Support/ConvertUTF.h>
#include <llvm/Support/FileSystem.h>
#include <llvm/Support/Path.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace TarselAsset {

namespace {

struct CodePointRange {
  uint32_t first;
  uint32_t last;
};

#include "TarselAsset/UnicodeIdentifierRanges.inc"

bool inRanges(const CodePointRange *begin, const CodePointRange *end, uint32_t codePoint) {
  const CodePointRange *candidate =
      std::upper_bound(begin, end, codePoint, [](uint32_t value, const CodePointRange &range) {
        return value < range.first;
      });
  return candidate != begin && codePoint <= std::prev(candidate)->last;
}

bool hasIdentifierStart(uint32_t codePoint) {
  return inRanges(std::begin(identifierStartRanges), std::end(identifierStartRanges), codePoint);
}

bool hasIdentifierContinue(uint32_t codePoint) {
  return inRanges(std::begin(identifierContinueRanges), std::end(identifierContinueRanges), codePoint);
}

} // namespace

bool isValidComponentName(std::string_view name) {
  if (name.empty())
    return false;
  const auto *cursor = reinterpret_cast<const llvm::UTF8 *>(name.data());
  const auto *end = cursor + name.size();
  bool first = true;
  while (cursor < end) {
    llvm::UTF32 codePoint = 0;
    if (llvm::convertUTF8Sequence(&cursor, end, &codePoint, llvm::strictConversion) != llvm::conversionOK)
      return false;
    if (first ? !hasIdentifierStart(codePoint) : !hasIdentifierContinue(codePoint))
      return false;
    first = false;
  }
  return true;
}

llvm::sys::fs::file_type entryTypeWithoutFollowingLinks(const llvm::sys::fs::directory_entry &entry) {
  namespace fs = llvm::sys::fs;
  fs::file_type type = entry.type();
  if (type != fs::file_type::type_unknown)
    return type;
  llvm::ErrorOr<fs::basic_file_status> status = entry.status();
  return status ? status->type() : fs::file_type::type_unknown;
}

std::vector<std::string> regularFileURLs(const std::string &directory) {
  namespace fs = llvm::sys::fs;
  std::vector<std::string> files;
  std::error_code error;
  // Links are not followed: an entry counts by what it is itself.
  fs::directory_iterator entry(directory, error, /*follow_symlinks=*/false);
  for (fs::directory_iterator end; !error && entry != end; entry.increment(error)) {
    llvm::StringRef name = llvm::sys::path::filename(entry->path());
    if (name.starts_with("."))
      continue;
    fs::file_type type = entryTypeWithoutFollowingLinks(*entry);
    if (type == fs::file_type::regular_file)
      files.push_back(entry->path());
  }
  return files;
}

} // namespace TarselAsset
