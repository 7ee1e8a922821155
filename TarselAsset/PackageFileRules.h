#pragma once
// Two rules that the package operations share: which texts name a part of a
// package, and which files lie directly inside a package directory.

#include <llvm/Support/FileSystem.h>

#include <string>
#include <string_view>
#include <vector>

namespace TarselAsset {

/// Whether `name` (UTF-8) is an acceptable component name: not empty, the
/// first code point has the Unicode property ID_Start and every further one
/// ID_Continue. Text that is not valid UTF-8 is not a name.
bool isValidComponentName(std::string_view name);

/// The paths of the regular files directly inside `directory`, in the order
/// the directory lists them. Hidden entries (names beginning with ".") and
/// everything that is not a regular file (folders, symbolic links, devices)
/// are left out; a directory that cannot be listed gives the empty list.
std::vector<std::string> regularFileURLs(const std::string &directory);

/// What a directory entry is itself (a link stays a link); type_unknown
/// when its status cannot be read.
llvm::sys::fs::file_type entryTypeWithoutFollowingLinks(const llvm::sys::fs::directory_entry &entry);

} // namespace TarselAsset
