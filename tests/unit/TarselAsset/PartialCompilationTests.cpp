#include "TarselAsset/AIModelAsset.h"
#include "TarselAsset/AssetError.h"
#include "TarselAsset/EncodingError.h"
#include "TarselCommon/DecodingError.h"

#include "AssetTestSupport.h"

#include <llvm/Support/JSON.h>

#include <gtest/gtest.h>

namespace {

using TarselAsset::AIModelAsset;
using TarselAsset::AssetError;
using TarselAssetTests::ScratchDirectory;
using Names = std::vector<std::string>;
using Target = AIModelAsset::PartialCompilationTarget;

class PartialCompilation : public testing::Test {
protected:
  AIModelAsset package(std::initializer_list<std::string> entries, const char *manifest = nullptr) {
    std::string root = scratch.makePackage("m.aimodelc", entries);
    if (manifest)
      scratch.writeFile("m.aimodelc/aggregatedSoC.json", manifest);
    return AIModelAsset::contentsOf(root);
  }

  std::string targetFailure(const AIModelAsset &asset, const std::string &target) {
    try {
      asset.validateAggregateTarget(target);
    } catch (const AssetError &error) {
      EXPECT_EQ(error.kind(), AssetError::Kind::invalidName);
      return error.errorDescription();
    }
    ADD_FAILURE() << "target " << target << " passed";
    return {};
  }

  ScratchDirectory scratch;
};

TEST_F(PartialCompilation, TargetFromArtifactNamesWithoutAManifest) {
  AIModelAsset asset = package({"main-gpu.mlirb", "main-cpu.mlirb"});
  std::optional<Target> target = asset.partialCompilationTarget();
  ASSERT_TRUE(target.has_value());
  // Listing order is the directory's; it matches partialCompilationArtifactNames.
  EXPECT_EQ(target->socs, asset.partialCompilationArtifactNames());
  EXPECT_EQ(TarselAssetTests::sorted(target->socs), (Names{"cpu", "gpu"}));
  EXPECT_TRUE(target->platforms.empty());
}

TEST_F(PartialCompilation, ManifestListReplacesTheArtifactNames) {
  AIModelAsset asset = package({"main-gpu.mlirb", "main-cpu.mlirb"}, R"({"aggregatedSoC":["a","b"],"platforms":["p"]})");
  EXPECT_EQ(asset.aggregatedManifest(), (Names{"a", "b"}));
  EXPECT_EQ(asset.partialCompilationTarget(), (Target{{"a", "b"}, {}}));
}

TEST_F(PartialCompilation, ManifestOfAnotherShapeIsNoManifest) {
  for (const char *manifest : {R"({"aggregatedSoC":3})", R"(["a","b"])", R"({})", R"({"platforms":["a"]})",
                               R"({"aggregatedSoC":["a",1]})", R"({"aggregatedSoC":{"a":"b"}})"}) {
    ScratchDirectory local;
    std::string root = local.makePackage("m.aimodelc", {"main-gpu.mlirb"});
    local.writeFile("m.aimodelc/aggregatedSoC.json", manifest);
    AIModelAsset asset = AIModelAsset::contentsOf(root);
    EXPECT_FALSE(asset.aggregatedManifest().has_value()) << manifest;
    EXPECT_EQ(asset.partialCompilationTarget(), (Target{{"gpu"}, {}})) << manifest;
  }
}

TEST_F(PartialCompilation, NoTargetWithoutAPartialCompilation) {
  AIModelAsset asset = package({"main.mlirb", "main-aggregate.mlirb", "main-gpu.mlir.bc"}, "not json at all");
  // The manifest is not read, so its bad text raises nothing.
  EXPECT_FALSE(asset.partialCompilationTarget().has_value());
}

TEST_F(PartialCompilation, ManifestThatIsNotJSONRaisesTheParserError) {
  for (const char *manifest : {"not json", "\"text\"", "12"}) {
    ScratchDirectory local;
    std::string root = local.makePackage("m.aimodelc", {"main-gpu.mlirb"});
    local.writeFile("m.aimodelc/aggregatedSoC.json", manifest);
    AIModelAsset asset = AIModelAsset::contentsOf(root);
    EXPECT_THROW((void)asset.aggregatedManifest(), TarselCommon::DecodingError) << manifest;
    EXPECT_THROW(asset.validateAggregateTarget("gpu"), TarselCommon::DecodingError) << manifest;
    EXPECT_THROW((void)asset.partialCompilationTarget(), TarselCommon::DecodingError) << manifest;
  }
  AIModelAsset folder = package({"main-gpu.mlirb", "aggregatedSoC.json/"});
  EXPECT_THROW((void)folder.aggregatedManifest(), std::system_error);
}

TEST_F(PartialCompilation, TargetsAreCheckedAgainstTheManifest) {
  AIModelAsset asset = package({}, R"({"aggregatedSoC":["gpu","npu"]})");
  EXPECT_NO_THROW(asset.validateAggregateTarget("gpu"));
  EXPECT_NO_THROW(asset.validateAggregateTarget("this-gpu"));
  EXPECT_NO_THROW(asset.validateAggregateTarget("npu"));
  EXPECT_EQ(targetFailure(asset, "cpu"), "Target 'cpu' is not in the aggregate manifest (gpu, npu).");
  EXPECT_EQ(targetFailure(asset, "this-cpu"), "Target 'this-cpu' is not in the aggregate manifest (gpu, npu).");
  // The prefix is removed once only.
  EXPECT_EQ(targetFailure(asset, "this-this-gpu"), "Target 'this-this-gpu' is not in the aggregate manifest (gpu, npu).");
  EXPECT_EQ(targetFailure(asset, ""), "Target '' is not in the aggregate manifest (gpu, npu).");
}

TEST_F(PartialCompilation, TargetsWithoutAManifestOrWithAnEmptyOne) {
  AIModelAsset missing = package({"main-gpu.mlirb"});
  EXPECT_EQ(targetFailure(missing, "gpu"), "Target 'gpu' is not in the aggregate manifest (missing).");
  scratch.writeFile("m.aimodelc/aggregatedSoC.json", R"({"aggregatedSoC":[]})");
  EXPECT_EQ(targetFailure(missing, "gpu"), "Target 'gpu' is not in the aggregate manifest ().");
}

TEST_F(PartialCompilation, WrittenManifestReadsBack) {
  AIModelAsset asset = package({"main-gpu.mlirb"});
  asset.writeAggregatedManifest({}, {});
  std::string path = scratch.path("m.aimodelc/aggregatedSoC.json");
  std::string text = ScratchDirectory::readFile(path);
  EXPECT_EQ(text.find_first_of(" \n\t"), std::string::npos) << text;
  EXPECT_EQ(llvm::json::parse(text).get(), llvm::json::parse(R"({"aggregatedSoC":[],"platforms":[]})").get());
  EXPECT_EQ(asset.aggregatedManifest(), Names{});
  EXPECT_EQ(asset.partialCompilationTarget(), (Target{{}, {}}));

  asset.writeAggregatedManifest({"b", "a"}, {"phone", "tablet"});
  text = ScratchDirectory::readFile(path);
  EXPECT_EQ(llvm::json::parse(text).get(),
            llvm::json::parse(R"({"aggregatedSoC":["b","a"],"platforms":["phone","tablet"]})").get());
  EXPECT_EQ(asset.aggregatedManifest(), (Names{"b", "a"}));
  EXPECT_EQ(TarselAssetTests::sorted(scratch.entries("m.aimodelc")), (Names{"aggregatedSoC.json", "main-gpu.mlirb"}));

  EXPECT_THROW(asset.writeAggregatedManifest({"\xff"}, {}), TarselAsset::EncodingError);
  EXPECT_EQ(asset.aggregatedManifest(), (Names{"b", "a"}));
}

TEST_F(PartialCompilation, Locations) {
  AIModelAsset asset = package({"main-gpu.mlir.bc", "main-aggregate.mlir.bc"});
  std::string root = asset.url();
  EXPECT_EQ(asset.partialCompilationURL("gpu"), root + "/main-gpu.mlir.bc");
  EXPECT_EQ(asset.partialCompilationURL("cpu"), root + "/main-cpu.mlirb");
  EXPECT_EQ(asset.partialCompilationURL("gpu-large"), root + "/main-gpu-large.mlirb");
  EXPECT_EQ(asset.aggregatePartialCompilationURL(), root + "/main-aggregate.mlir.bc");
  scratch.writeFile("m.aimodelc/main-aggregate.mlirb");
  EXPECT_EQ(asset.aggregatePartialCompilationURL(), root + "/main-aggregate.mlirb");
  EXPECT_EQ(asset.aggregateDelegatesFolderURL(), root + "/main-aggregate-delegates");
}

TEST_F(PartialCompilation, NamesThatReachOutsideThePackageAreRefused) {
  AIModelAsset asset = package({});
  scratch.writeFile("main-x.mlirb", "outside");
  for (const char *name : {"/../../main-x", "x/../../../main-x", ".."}) {
    try {
      (void)asset.partialCompilationURL(name);
      ADD_FAILURE() << "accepted " << name;
    } catch (const AssetError &error) {
      EXPECT_EQ(error.kind(), AssetError::Kind::invalidName);
      EXPECT_EQ(error.errorDescription(), std::string("Artifact name \"") + name + "\" is not a valid identifier.");
    }
  }
}

} // namespace
