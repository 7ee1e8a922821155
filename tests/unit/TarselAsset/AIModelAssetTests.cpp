#include "TarselAsset/AIModelAsset.h"
#include "TarselAsset/AssetError.h"
#include "TarselCommon/DecodingError.h"

#include "AssetTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using TarselAsset::AIModelAsset;
using TarselAsset::AssetError;
using TarselAssetTests::fileNames;
using TarselAssetTests::ScratchDirectory;
using TarselAssetTests::sorted;
using Names = std::vector<std::string>;

struct ValidityCase {
  const char *package;
  std::initializer_list<std::string> entries;
  bool valid;
};

TEST(AssetPackage, ValidityFollowsTheExtension) {
  const ValidityCase cases[] = {
      {"m.aimodel", {"main.mlirb"}, true},
      {"m.aimodel", {}, false},
      {"m.aimodel", {"main-gpu.mlirb", "main-gpu.zulk"}, false},
      {"m.aimodel", {"main.mlirb/"}, true},
      {"m.AIMODEL", {"main.mlirb"}, false},
      {"m.model", {"main.mlirb"}, false},
      {"aimodel", {"main.mlirb"}, false},
      {"m.aimodelc", {"main-aggregate.mlirb"}, false},
      {"m.aimodelc", {"main-gpu.mlirb"}, true},
      {"m.aimodelc", {"main-gpu.mlir.bc"}, false},
      {"m.aimodelc", {"main.mlirb"}, false},
      {"m.aimodelc", {"main-gpu.mlirb/"}, false},
      {"m.aimodelx", {"main-gpu.zulk"}, true},
      {"m.aimodelx", {"main-gpu-large.zulk"}, false},
      {"m.aimodelx", {"main.zulk"}, false},
      {"m.aimodelx", {"main-gpu.zulk", "main-gpu-large.zulk"}, true},
      {"m.aimodelx", {"main-gpu.zulk/"}, false},
      {"m.aimodelx", {".main-gpu.zulk"}, false},
      {"m.aimodelx", {"sub/main-gpu.zulk"}, false},
      {"m.aiasset", {"metadata.json"}, false},
      {"m.aiasset", {"main.mlirb"}, true},
      {"m.aiasset", {"main-cpu.zulk"}, true},
      {"m.aiasset", {"main-cpu.mlirb"}, true},
      {"m.aiasset", {"main-aggregate.mlirb", "main-x.mlir.bc"}, false},
  };
  for (const ValidityCase &testCase : cases) {
    ScratchDirectory scratch;
    std::string root = scratch.makePackage(testCase.package, testCase.entries);
    if (llvm::is_contained(testCase.entries, "metadata.json"))
      scratch.writeFile(std::string(testCase.package) + "/metadata.json", R"({"assetVersion":"2.0"})");
    EXPECT_EQ(AIModelAsset::isValid(root), testCase.valid) << testCase.package << " " << testCase.entries.size();
  }
}

TEST(AssetPackage, ValidityNeedsReadableMetadata) {
  const std::pair<const char *, bool> cases[] = {
      {R"({"assetVersion":"2.0"})", true},
      {R"({"assetVersion":"3.0"})", false},
      {"not json", false},
      {R"([1])", false},
      {R"({"assetVersion":"2.0","creatorDefinedMetadata":{"x":null}})", false},
  };
  for (const auto &[metadata, valid] : cases) {
    ScratchDirectory scratch;
    std::string root = scratch.makePackage("m.aimodel", {"main.mlirb"});
    scratch.writeFile("m.aimodel/metadata.json", metadata);
    EXPECT_EQ(AIModelAsset::isValid(root), valid) << metadata;
  }
  ScratchDirectory scratch;
  std::string root = scratch.makePackage("m.aimodel", {"main.mlirb", "metadata.json/"});
  EXPECT_FALSE(AIModelAsset::isValid(root));
}

TEST(AssetPackage, ValidityOfLocationsWithoutAPackage) {
  ScratchDirectory scratch;
  EXPECT_FALSE(AIModelAsset::isValid(""));
  EXPECT_FALSE(AIModelAsset::isValid(scratch.path("absent.aimodel")));
  std::string root = scratch.makePackage("m.aimodel", {"main.mlirb"});
  EXPECT_TRUE(AIModelAsset::isValid(root + "/"));
  // A file with a package extension is no directory of program files.
  EXPECT_FALSE(AIModelAsset::isValid(scratch.writeFile("f.aimodel")));
}

TEST(AssetPackage, OpeningReadsMetadataOrTakesTheDefault) {
  ScratchDirectory scratch;
  std::string root = scratch.makePackage("m.aimodel", {"main.mlirb"});
  AIModelAsset package = AIModelAsset::contentsOf(root);
  EXPECT_EQ(package.url(), root);
  EXPECT_EQ(package.metadata().encode(), AIModelAsset::Metadata().encode());

  scratch.writeFile("m.aimodel/metadata.json", R"({"assetVersion":"2.1","author":"Ann"})");
  AIModelAsset opened = AIModelAsset::contentsOf(root);
  EXPECT_EQ(opened.metadata().author(), "Ann");

  // Nothing but metadata.json is looked at.
  AIModelAsset absent = AIModelAsset::contentsOf(scratch.path("nowhere.txt"));
  EXPECT_EQ(absent.url(), scratch.path("nowhere.txt"));
}

TEST(AssetPackage, OpeningPassesMetadataErrorsOn) {
  ScratchDirectory scratch;
  std::string root = scratch.makePackage("m.aimodel", {"main.mlirb"});
  scratch.writeFile("m.aimodel/metadata.json", R"({"assetVersion":"3.0"})");
  try {
    (void)AIModelAsset::contentsOf(root);
    FAIL() << "opened a package of version 3.0";
  } catch (const AssetError &error) {
    EXPECT_EQ(error.kind(), AssetError::Kind::unsupportedVersion);
    EXPECT_STREQ(error.what(), "Asset version \"3.0\" is not supported");
  }
  scratch.writeFile("m.aimodel/metadata.json", "{ not json");
  EXPECT_THROW((void)AIModelAsset::contentsOf(root), TarselCommon::DecodingError);
  scratch.makePackage("d.aimodel", {"metadata.json/"});
  EXPECT_THROW((void)AIModelAsset::contentsOf(scratch.path("d.aimodel")), std::system_error);
}

TEST(AssetPackage, CreateMakesParentsAndWritesMetadata) {
  ScratchDirectory scratch;
  AIModelAsset::Metadata metadata;
  metadata.setAuthor("Ann");
  std::string root = scratch.path("a/b/m.aimodel");
  AIModelAsset package = AIModelAsset::create(root, metadata);
  EXPECT_EQ(package.url(), root);
  EXPECT_EQ(package.metadata().author(), "Ann");
  EXPECT_EQ(ScratchDirectory::readFile(root + "/metadata.json"), metadata.encode());
  EXPECT_EQ(scratch.entries("a/b/m.aimodel"), Names{"metadata.json"});
  // Without a program the aimodel package is not valid yet.
  EXPECT_FALSE(AIModelAsset::isValid(root));
  const std::string program = "program bytes";
  package.updateProgramBytecode(std::as_bytes(std::span(program)));
  EXPECT_TRUE(AIModelAsset::isValid(root));
}

TEST(AssetPackage, CreateOverAnExistingPackageKeepsItsFiles) {
  ScratchDirectory scratch;
  std::string root = scratch.makePackage("m.aiasset", {"main.mlirb", "main-gpu.zulk", "main-gpu-delegates/x"});
  scratch.writeFile("m.aiasset/metadata.json", R"({"assetVersion":"2.0","author":"old","keep":1})");
  AIModelAsset::Metadata metadata;
  metadata.setAuthor("new");
  (void)AIModelAsset::create(root, metadata);
  EXPECT_EQ(scratch.entries("m.aiasset"), (Names{"main-gpu-delegates", "main-gpu.zulk", "main.mlirb", "metadata.json"}));
  EXPECT_EQ(ScratchDirectory::readFile(root + "/main.mlirb"), "bytes of main.mlirb");
  EXPECT_EQ(ScratchDirectory::readFile(root + "/metadata.json"), metadata.encode());
}

TEST(AssetPackage, CreateOnAFileFailsWithoutWriting) {
  ScratchDirectory scratch;
  std::string file = scratch.writeFile("m.aimodel", "a file");
  try {
    (void)AIModelAsset::create(file, AIModelAsset::Metadata());
    FAIL() << "created a package over a file";
  } catch (const std::system_error &error) {
    EXPECT_EQ(error.code(), std::errc::not_a_directory);
  }
  EXPECT_EQ(ScratchDirectory::readFile(file), "a file");
  EXPECT_THROW((void)AIModelAsset::create(file + "/inner.aimodel", AIModelAsset::Metadata()), std::system_error);
}

TEST(AssetPackage, ProgramFiles) {
  ScratchDirectory scratch;
  std::string root = scratch.makeFolder("m.aimodel");
  AIModelAsset package = AIModelAsset::contentsOf(root);
  EXPECT_EQ(package.programBytecodeURL(), root + "/main.mlirb");
  EXPECT_EQ(package.programHashURL(), root + "/main.hash");
  EXPECT_FALSE(package.hasSource());
  EXPECT_EQ(package.programBytecode(), nullptr);
  EXPECT_EQ(package.programHash(), nullptr);

  const std::string program("\0mlirb\xff bytes", 13);
  package.updateProgramBytecode(std::as_bytes(std::span(program)));
  EXPECT_TRUE(package.hasSource());
  ASSERT_NE(package.programBytecode(), nullptr);
  EXPECT_EQ(package.programBytecode()->getBuffer(), program);
  const std::string replaced = "second";
  package.updateProgramBytecode(std::as_bytes(std::span(replaced)));
  EXPECT_EQ(package.programBytecode()->getBuffer(), replaced);

  scratch.writeFile("m.aimodel/main.hash", "hash bytes");
  ASSERT_NE(package.programHash(), nullptr);
  EXPECT_EQ(package.programHash()->getBuffer(), "hash bytes");

  scratch.makeFolder("d.aimodel/main.hash");
  EXPECT_THROW((void)AIModelAsset::contentsOf(scratch.path("d.aimodel")).programHash(), std::system_error);
}

TEST(AssetPackage, HashingWritesOnlyANotice) {
  ScratchDirectory scratch;
  AIModelAsset package = AIModelAsset::contentsOf(scratch.makePackage("m.aimodel", {"main.mlirb"}));
  testing::internal::CaptureStdout();
  package.writeProgramHashFromCompiledBytecode();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Hashing is not supported on this platform.\n");
  EXPECT_EQ(package.programHash(), nullptr);
  EXPECT_EQ(scratch.entries("m.aimodel"), Names{"main.mlirb"});
}

TEST(AssetPackage, RecognisesArtifactsAndPrograms) {
  ScratchDirectory scratch;
  AIModelAsset package = AIModelAsset::contentsOf(scratch.makePackage(
      "m.aiasset", {"main.mlirb", "main-gpu.mlirb", "main-cpu.zulk", "extra-x.zulk", "main.zulk", "main-a-b.zulk",
                    "main-npu.zulk/", ".main-hidden.zulk", "main-gpu.large.mlirb", "main-aggregate.mlirb",
                    "main-dsp.mlir.bc", "main-.mlirb", "sub/main-deep.zulk"}));
  EXPECT_EQ(package.derivedArtifactNames(), Names{"cpu"});
  EXPECT_EQ(sorted(package.partialCompilationArtifactNames()), (Names{"gpu", "gpu"}));
  EXPECT_EQ(package.programNames(),
            (Names{"extra", "main", "main-", "main-aggregate", "main-gpu", "main-gpu.large"}));
  EXPECT_TRUE(package.hasDerivedArtifact());
  EXPECT_TRUE(package.isPartiallyCompiled());
}

TEST(AssetPackage, DerivedArtifactBesideALongerName) {
  ScratchDirectory scratch;
  AIModelAsset package =
      AIModelAsset::contentsOf(scratch.makePackage("m.aimodelx", {"main-gpu.zulk", "main-gpu-large.zulk"}));
  EXPECT_EQ(package.derivedArtifactNames(), Names{"gpu"});
  EXPECT_EQ(package.programNames(), Names{"main"});
}

TEST(AssetPackage, ProgramNamesOfTheExamplePackage) {
  ScratchDirectory scratch;
  AIModelAsset package = AIModelAsset::contentsOf(
      scratch.makePackage("m.aiasset", {"main.mlirb", "main-gpu.mlirb", "main-cpu.zulk", "extra-x.zulk", "main.zulk"}));
  EXPECT_EQ(package.programNames(), (Names{"extra", "main", "main-gpu"}));
}

TEST(AssetPackage, EmptyOrMissingPackageHasNoFiles) {
  ScratchDirectory scratch;
  for (const std::string &root : {scratch.makeFolder("e.aiasset"), scratch.path("absent.aiasset")}) {
    AIModelAsset package = AIModelAsset::contentsOf(root);
    EXPECT_TRUE(package.derivedArtifactNames().empty());
    EXPECT_TRUE(package.partialCompilationArtifactNames().empty());
    EXPECT_TRUE(package.programNames().empty());
    EXPECT_TRUE(package.debugInfoURLs().empty());
    EXPECT_FALSE(package.hasDerivedArtifact());
    EXPECT_FALSE(package.isPartiallyCompiled());
    EXPECT_EQ(package.compiledProgramBytecode(), nullptr);
  }
}

TEST(AssetPackage, BytecodeLocationPrefersMlirb) {
  ScratchDirectory scratch;
  std::string root = scratch.makeFolder("m.aimodelc");
  std::string base = root + "/main-gpu";
  EXPECT_EQ(AIModelAsset::bytecodeURL(base), base + ".mlirb");
  scratch.writeFile("m.aimodelc/main-gpu.mlir.bc", "bc");
  EXPECT_EQ(AIModelAsset::bytecodeURL(base), base + ".mlir.bc");
  scratch.writeFile("m.aimodelc/main-gpu.mlirb", "mlirb");
  EXPECT_EQ(AIModelAsset::bytecodeURL(base), base + ".mlirb");
  AIModelAsset package = AIModelAsset::contentsOf(root);
  ASSERT_NE(package.compiledProgramBytecode(), nullptr);
  EXPECT_EQ(package.compiledProgramBytecode()->getBuffer(), "mlirb");
}

TEST(AssetPackage, CompiledBytecodeOfTheFirstPartialCompilation) {
  ScratchDirectory scratch;
  std::string root = scratch.makePackage("m.aimodelc", {"main-gpu.large.mlirb"});
  AIModelAsset package = AIModelAsset::contentsOf(root);
  EXPECT_EQ(package.partialCompilationArtifactNames(), Names{"gpu"});
  // main-gpu.large.mlirb names the artifact gpu, whose own bytecode files do
  // not exist.
  EXPECT_EQ(package.compiledProgramBytecode(), nullptr);
  scratch.writeFile("m.aimodelc/main-gpu.mlir.bc", "bc bytes");
  ASSERT_NE(package.compiledProgramBytecode(), nullptr);
  EXPECT_EQ(package.compiledProgramBytecode()->getBuffer(), "bc bytes");
}

TEST(AssetPackage, DebugInfoFilesAtAnyDepthSortedByFileName) {
  ScratchDirectory scratch;
  AIModelAsset package = AIModelAsset::contentsOf(scratch.makePackage(
      "m.aimodelx", {"b.debuginfo", "a.txt", "main-gpu-delegates/a.debuginfo", "deep/er/c.debuginfo",
                     ".hidden/z.debuginfo", ".y.debuginfo", "folder.debuginfo/"}));
  std::vector<std::string> found = package.debugInfoURLs();
  EXPECT_EQ(found, (Names{scratch.path("m.aimodelx/main-gpu-delegates/a.debuginfo"),
                          scratch.path("m.aimodelx/b.debuginfo"), scratch.path("m.aimodelx/deep/er/c.debuginfo")}));
}

TEST(AssetPackage, EntryNamesThatReachOutsideAreRefused) {
  for (const char *name : {"../x", "a/b", "/abs", "..", "a..b"}) {
    try {
      AIModelAsset::checkEntryName(name);
      ADD_FAILURE() << "accepted " << name;
    } catch (const AssetError &error) {
      EXPECT_EQ(error.kind(), AssetError::Kind::invalidName);
      EXPECT_EQ(error.errorDescription(), std::string("Artifact name \"") + name + "\" is not a valid identifier.");
    }
  }
  EXPECT_THROW(AIModelAsset::checkEntryName(std::string_view("gpu\0/", 5)), AssetError);
  for (const char *name : {"gpu", "gpu-large", "", "a.b"})
    EXPECT_NO_THROW(AIModelAsset::checkEntryName(name)) << name;
}

} // namespace
