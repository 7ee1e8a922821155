#include "TarselAsset/PackageFileSystem.h"

#include <llvm/ADT/SmallString.h>
#include <llvm/Support/FileSystem.h>
#include <llvm/Support/Path.h>
#include <llvm/Support/raw_ostream.h>

#include <system_error>

namespace TarselAsset {

namespace fs = llvm::sys::fs;

std::string joinPath(std::string_view directory, std::string_view name) {
  llvm::SmallString<256> path(llvm::StringRef(directory.data(), directory.size()));
  llvm::sys::path::append(path, llvm::StringRef(name.data(), name.size()));
  return std::string(path.str());
}

bool pathExists(const std::string &path) { return fs::exists(path); }

std::unique_ptr<llvm::MemoryBuffer> readWholeFile(const std::string &path, bool mapped) {
  llvm::ErrorOr<std::unique_ptr<llvm::MemoryBuffer>> buffer =
      llvm::MemoryBuffer::getFile(path, /*IsText=*/false, /*RequiresNullTerminator=*/false,
                                  /*IsVolatile=*/!mapped);
  if (!buffer)
    throw std::system_error(buffer.getError(), "Cannot read \"" + path + "\"");
  return std::move(*buffer);
}

namespace {

/// Removes the temporary file unless the write completed.
class TemporaryFileGuard {
public:
  explicit TemporaryFileGuard(std::string path) : path_(std::move(path)) {}
  ~TemporaryFileGuard() {
    if (!path_.empty())
      (void)fs::remove(path_);
  }
  void release() { path_.clear(); }

private:
  std::string path_;
};

[[noreturn]] void failWrite(std::error_code error, const std::string &path) {
  throw std::system_error(error, "Cannot write \"" + path + "\"");
}

} // namespace

void writeFileAtomically(const std::string &path, std::string_view bytes) {
  llvm::SmallString<256> model(llvm::sys::path::parent_path(path));
  // Hidden, so that a temporary file left behind by a crash is never listed
  // as one of the package's files.
  llvm::sys::path::append(model, "." + llvm::sys::path::filename(path) + ".tmp-%%%%%%%%");

  int descriptor = -1;
  llvm::SmallString<256> temporaryPath;
  if (std::error_code error = fs::createUniqueFile(model, descriptor, temporaryPath))
    failWrite(error, path);
  TemporaryFileGuard guard{std::string(temporaryPath.str())};

  fs::file_status existing;
  if (!fs::status(path, existing) && existing.type() == fs::file_type::regular_file)
    (void)fs::setPermissions(descriptor, existing.permissions());

  {
    llvm::raw_fd_ostream stream(descriptor, /*shouldClose=*/true);
    stream.write(bytes.data(), bytes.size());
    stream.close();
    if (std::error_code error = stream.error()) {
      stream.clear_error();
      failWrite(error, path);
    }
  }
  if (std::error_code error = fs::rename(temporaryPath, path))
    failWrite(error, path);
  guard.release();
}

void writeFileAtomically(const std::string &path, std::span<const std::byte> bytes) {
  writeFileAtomically(path, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

} // namespace TarselAsset
