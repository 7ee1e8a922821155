// A write that fails midway must leave the earlier file as it was and no
// temporary file behind.

#include "TarselAsset/AIModelAsset.h"
#include "TarselAsset/PackageFileSystem.h"

#include "AssetTestSupport.h"

#include <llvm/Support/FileSystem.h>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using TarselAsset::AIModelAsset;
using TarselAssetTests::ScratchDirectory;

/// Lowers the largest file size this process may write, for the lifetime of
/// the guard. Unlike permissions, the limit also binds the superuser. Writes
/// past it fail with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit lowered = previous_;
    lowered.rlim_cur = bytes;
    active_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  bool active() const { return active_; }

private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
  bool active_ = false;
};

std::string longText() { return std::string(8192, 'd'); }

TEST(AtomicWrite, MetadataWriteFailingMidwayKeepsThePreviousFile) {
  ScratchDirectory scratch;
  AIModelAsset::Metadata previous;
  previous.setAuthor("first");
  AIModelAsset package = AIModelAsset::create(scratch.path("m.aimodel"), previous);
  std::string metadataPath = scratch.path("m.aimodel/metadata.json");
  const std::string before = ScratchDirectory::readFile(metadataPath);

  AIModelAsset::Metadata larger;
  larger.setDescription(longText());
  bool threw = false;
  {
    FileSizeLimit limit(1024);
    ASSERT_TRUE(limit.active());
    try {
      larger.write(metadataPath);
    } catch (const std::system_error &error) {
      threw = error.code() == std::errc::file_too_large;
    }
  }
  EXPECT_TRUE(threw);
  EXPECT_EQ(ScratchDirectory::readFile(metadataPath), before);
  EXPECT_EQ(scratch.entries("m.aimodel"), std::vector<std::string>{"metadata.json"});
  EXPECT_EQ(AIModelAsset::contentsOf(package.url()).metadata().author(), "first");
}

TEST(AtomicWrite, CreateOverAnExistingPackageFailingMidwayKeepsItsMetadata) {
  ScratchDirectory scratch;
  std::string root = scratch.makePackage("m.aiasset", {"main.mlirb"});
  scratch.writeFile("m.aiasset/metadata.json", R"({"assetVersion":"2.0","producer":"old"})");

  AIModelAsset::Metadata larger;
  larger.setDescription(longText());
  {
    FileSizeLimit limit(1024);
    ASSERT_TRUE(limit.active());
    EXPECT_THROW(AIModelAsset::create(root, larger), std::system_error);
  }
  EXPECT_EQ(ScratchDirectory::readFile(scratch.path("m.aiasset/metadata.json")),
            R"({"assetVersion":"2.0","producer":"old"})");
  EXPECT_EQ(scratch.entries("m.aiasset"), (std::vector<std::string>{"main.mlirb", "metadata.json"}));
}

TEST(AtomicWrite, ProgramBytecodeWriteFailingMidwayKeepsTheEarlierProgram) {
  ScratchDirectory scratch;
  std::string root = scratch.makeFolder("m.aimodel");
  AIModelAsset package = AIModelAsset::contentsOf(root);
  const std::string first = "first program";
  package.updateProgramBytecode(std::as_bytes(std::span(first)));

  const std::string second(8192, 'p');
  {
    FileSizeLimit limit(1024);
    ASSERT_TRUE(limit.active());
    EXPECT_THROW(package.updateProgramBytecode(std::as_bytes(std::span(second))), std::system_error);
  }
  EXPECT_EQ(package.programBytecode()->getBuffer(), first);
  EXPECT_EQ(scratch.entries("m.aimodel"), std::vector<std::string>{"main.mlirb"});
}

TEST(AtomicWrite, ReadOnlyDirectoryKeepsThePreviousFile) {
  if (geteuid() == 0)
    GTEST_SKIP() << "permissions do not stop the superuser; the file-size-limit tests cover this";
  ScratchDirectory scratch;
  std::string root = scratch.makeFolder("m.aimodel");
  std::string metadataPath = scratch.writeFile("m.aimodel/metadata.json", R"({"assetVersion":"2"})");
  ASSERT_FALSE(llvm::sys::fs::setPermissions(root, llvm::sys::fs::perms(0555)));
  AIModelAsset::Metadata metadata;
  metadata.setAuthor("new");
  EXPECT_THROW(metadata.write(metadataPath), std::system_error);
  (void)llvm::sys::fs::setPermissions(root, llvm::sys::fs::perms(0755));
  EXPECT_EQ(ScratchDirectory::readFile(metadataPath), R"({"assetVersion":"2"})");
}

TEST(AtomicWrite, TargetThatIsAFolderIsNotReplaced) {
  ScratchDirectory scratch;
  scratch.writeFile("m.aimodel/metadata.json/inside", "kept");
  AIModelAsset::Metadata metadata;
  EXPECT_THROW(metadata.write(scratch.path("m.aimodel/metadata.json")), std::system_error);
  EXPECT_THROW(AIModelAsset::create(scratch.path("m.aimodel"), metadata), std::system_error);
  EXPECT_EQ(ScratchDirectory::readFile(scratch.path("m.aimodel/metadata.json/inside")), "kept");
  EXPECT_EQ(scratch.entries("m.aimodel"), std::vector<std::string>{"metadata.json"});
}

TEST(AtomicWrite, ReplacedFileKeepsItsPermissionsAndTakesTheNewBytes) {
  ScratchDirectory scratch;
  std::string path = scratch.writeFile("data.bin", "old");
  ASSERT_FALSE(llvm::sys::fs::setPermissions(path, llvm::sys::fs::perms(0640)));
  TarselAsset::writeFileAtomically(path, std::string_view("new bytes"));
  EXPECT_EQ(ScratchDirectory::readFile(path), "new bytes");
  llvm::ErrorOr<llvm::sys::fs::perms> permissions = llvm::sys::fs::getPermissions(path);
  ASSERT_TRUE(bool(permissions));
  EXPECT_EQ(*permissions, llvm::sys::fs::perms(0640));
  EXPECT_EQ(scratch.entries(), std::vector<std::string>{"data.bin"});
}

} // namespace
