#pragma once
// File system access shared by the package operations: whole-file reads,
// writes that replace a file atomically, and existence tests. Failures are
// thrown as std::system_error carrying the file system's error code.

#include <llvm/Support/MemoryBuffer.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace TarselAsset {

/// `directory` joined with `name`.
std::string joinPath(std::string_view directory, std::string_view name);

/// Whether anything (file, folder, link) exists at `path`.
bool pathExists(const std::string &path);

/// All bytes of the file at `path`. With `mapped` the file is memory-mapped
/// where the platform deems that safe; otherwise it is read into memory.
/// Throws std::system_error when the file cannot be read.
std::unique_ptr<llvm::MemoryBuffer> readWholeFile(const std::string &path, bool mapped);

/// Replaces the file at `path` with `bytes` so that a reader sees either the
/// old or the new content: the bytes go to a hidden temporary file in the
/// same directory, which is closed (errors checked) and then renamed over
/// `path`. A replaced file keeps its permissions. On failure the temporary
/// file is removed, the earlier file is left as it was, and
/// std::system_error is thrown.
void writeFileAtomically(const std::string &path, std::span<const std::byte> bytes);
void writeFileAtomically(const std::string &path, std::string_view bytes);

} // namespace TarselAsset
