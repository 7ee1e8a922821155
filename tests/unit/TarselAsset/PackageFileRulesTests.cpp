#include "TarselAsset/PackageFileRules.h"

#include "AssetTestSupport.h"

#include <llvm/Support/FileSystem.h>

#include <gtest/gtest.h>

namespace {

using TarselAsset::isValidComponentName;
using TarselAsset::regularFileURLs;
using TarselAssetTests::ScratchDirectory;

TEST(ComponentName, AcceptsIdentifierStartThenIdentifierContinue) {
  for (const char *name : {"model", "Model2", "encoder_v1", "a", "\u03bc\u03bf\u03bd\u03c4\u03ad\u03bb\u03bf",
                           "e\u0301", "\u6a21\u578b", "x\u00b7y", "\u2118x"}) {
    EXPECT_TRUE(isValidComponentName(name)) << name;
  }
}

TEST(ComponentName, RejectsEverythingElse) {
  for (const char *name : {"", "2model", "_model", "my-model", "my.model", "my model", "a/b", "..", "\u0301e",
                           "x\u2e2f", "\u2e2f", "caf\xc3", "a\xed\xa0\x80"}) {
    EXPECT_FALSE(isValidComponentName(name)) << name;
  }
  EXPECT_FALSE(isValidComponentName(std::string_view("a\0b", 3)));
}

TEST(RegularFileListing, ListsOnlyVisibleRegularFilesAtTheTopLevel) {
  ScratchDirectory scratch;
  std::string root = scratch.makePackage("dir", {"file.txt", ".hidden", "sub/", "sub/inner.txt", ".hid/", "second"});
  ASSERT_FALSE(llvm::sys::fs::create_link(scratch.path("dir/file.txt"), scratch.path("dir/link.txt")));
  EXPECT_EQ(TarselAssetTests::sorted(TarselAssetTests::fileNames(regularFileURLs(root))),
            (std::vector<std::string>{"file.txt", "second"}));
  for (const std::string &path : regularFileURLs(root))
    EXPECT_EQ(llvm::sys::path::parent_path(path), root);
}

TEST(RegularFileListing, MissingLocationOrFileGivesNothing) {
  ScratchDirectory scratch;
  std::string file = scratch.writeFile("plain.txt");
  EXPECT_TRUE(regularFileURLs(scratch.path("absent")).empty());
  EXPECT_TRUE(regularFileURLs(file).empty());
  EXPECT_TRUE(regularFileURLs(scratch.makeFolder("empty")).empty());
}

} // namespace
